// The vademecum editor: the user's stored path shown, a chosen executable stored at once for
// the logged-in user only, a cancelled choice and a path too long to store; and the menu
// entries that open the configuration editors.
#include "EditoresFixture.h"

#include "core/ConConfigurarVademecum.h"
#include "core/VentanasCore.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QAction>

using namespace velmora;
using namespace velmora::test;

namespace {

// Checks that a chosen executable path is written straight to the logged-in user's row and that a
// cancelled or overlong choice changes nothing. SetUp gives ANA, who is logged in, and LUIS
// different paths, so a write to the wrong row would be noticed. The file dialog and the message
// after it are scripted before F2 is pressed, and each result is compared in the table, in the
// edit and in the dataset's state. The last test starts from the main window's actions and looks
// at each editor while it is open.
class VademecumTest : public EditoresTest<TConfigurarVademecum>
{
protected:
    void SetUp() override
    {
        EditoresTest::SetUp();
        // Without a data module there are no rows to prepare.
        if (!datos)
            return;
        // Another user with a path of his own.
        anadirDoctor(*datos, QStringLiteral("LUIS"), [] {});
        // Has to come before the updates, which change only rows that already exist.
        completarFilasUsuarios(*datos);
        actualizar(QStringLiteral("SistemaCalendario"),
                   QStringLiteral("UPDATE SistemaCalendario SET VADEMECUM = ? WHERE USUARIO = ?"),
                   {QStringLiteral("/opt/luis/viwin32.exe"), QStringLiteral("LUIS")});
        actualizar(QStringLiteral("SistemaCalendario"),
                   QStringLiteral("UPDATE SistemaCalendario SET VADEMECUM = ? WHERE USUARIO = ?"),
                   {kAnterior, QStringLiteral("ANA")});
        // The updates went through SQL, so the table object must read its rows again before the
        // window shows them.
        datos->SistemaCalendario->Refresh();
    }

    QString rutaDe(const QString& usuario)
    {
        return valor(QStringLiteral("SELECT VADEMECUM FROM SistemaCalendario WHERE USUARIO = ?"), {usuario})
            .toString();
    }

    // ANA's path at the start, and the expected one after each refusal. It is initialised with the
    // object, so SetUp can already use it.
    const QString kAnterior = QStringLiteral("/opt/vademecum/viwin32.exe");
};

TEST_P(VademecumTest, ChosenExecutableIsStoredAtOnceForTheUserAndRefusalsKeepTheStoredPath)
{
    TConfigurarVademecum& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Configurar Vademecum"));
    EXPECT_EQ(v.Edit1->text(), kAnterior);
    EXPECT_TRUE(v.Edit1->isReadOnly());

    // One slash, 56 letters and the 4 characters of the ending make 61, one more than can be
    // stored.
    const QString larga = QStringLiteral("/") + QString(56, QLatin1Char('v')) + QStringLiteral(".EXE");
    ASSERT_EQ(larga.size(), 61);
    // Dropping the slash leaves 60, the longest path that is accepted.
    const QString justa = larga.mid(1);
    struct Caso
    {
        const char* nombre;
        QString ruta; // empty: the dialog is cancelled
        // The path expected in both the table and the edit once the choice is over.
        QString guardada;
    };
    // The order matters, as the cases share one window and one row: the two refusals come first
    // and still expect the initial path.
    const Caso casos[] = {
        {"cancelled", {}, kAnterior},
        {"61 characters", larga, kAnterior},
        {"60 characters", justa, justa},
        {"lower-case name", QStringLiteral("/opt/otro/viwin32.exe"), QStringLiteral("/opt/otro/viwin32.exe")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ScriptedDialogs dialogos;
        dialogos.onFile(caso.ruta);
        // Only the 61-character case brings a second dialog, the notice about the length.
        if (caso.ruta.size() > 60)
            dialogos.onMessageBox(QMessageBox::Ok);
        pulsar(Qt::Key_F2);
        EXPECT_TRUE(dialogos.allUsed());
        ASSERT_FALSE(dialogos.seen().isEmpty());
        // The file dialog comes first; the length can be judged only after a choice.
        EXPECT_TRUE(dialogos.seen().at(0).kind == ScriptedDialogs::Kind::OpenFile);
        if (dialogos.seen().size() > 1) {
            EXPECT_EQ(dialogos.seen().at(1).text, TConfigurarVademecum::textoRutaLarga(60));
        }
        EXPECT_EQ(rutaDe(QStringLiteral("ANA")), caso.guardada);
        EXPECT_EQ(v.Edit1->text(), caso.guardada);
        // Browse shows that neither a refusal nor a stored path leaves an edit open.
        EXPECT_EQ(datos->SistemaCalendario->State(), db::DataSetState::Browse);
    }
    // Checked after all the cases, so a write that ignored the user in any of them would show.
    EXPECT_EQ(rutaDe(QStringLiteral("LUIS")), QStringLiteral("/opt/luis/viwin32.exe"));
    pulsar(Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
}

TEST_P(VademecumTest, InformationModeDescribesInsteadOfActing)
{
    TConfigurarVademecum& v = abrir();
    v.BotonAyuda->click();
    ui::Balloon* globo = ui::Balloon::of(&v);
    ScriptedDialogs dialogos; // no file dialog opens
    pulsar(Qt::Key_F2);
    EXPECT_EQ(
        globo->text(),
        QStringLiteral("Botón utilizado para seleccionar el fichero ejecutable del vademecum. La tecla de "
                       "función asignada es F2"));
    EXPECT_TRUE(dialogos.seen().isEmpty());
    entrar(v.Edit1);
    EXPECT_TRUE(waitFor([&] { return globo->isShowing() && globo->control() == v.Edit1; }));
    EXPECT_EQ(globo->text(), QStringLiteral("Directorio y unidad en el que está instalado el Vademecum"));
}

TEST_P(VademecumTest, MenuEntriesOpenTheConfigurationEditors)
{
    // Done before any action runs, so that the editors can be opened from the main window.
    registrarVentanasCore();
    TMain& principal = crearMain();
    struct Caso
    {
        int accion;
        const char* clase;
        // A pointer to member, so the handler can pick the table of the case from the current data
        // module.
        db::Table* TDatos::*tabla;
    };
    const Caso casos[] = {
        {18, "TConfigurarProfesiones", &TDatos::Profesiones},
        {19, "TConfigurarVademecum", &TDatos::SistemaCalendario},
        {21, "TConfigurarDatosEmpresa", &TDatos::Empresas},
        {51, "TConfigurarEComplementarias", &TDatos::ExploracionesC},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.clase);
        ScriptedDialogs dialogos;
        // Runs while the editor is on screen, the only moment at which its table can be seen open;
        // closing it lets ejecutar return.
        dialogos.onDialog(QString::fromLatin1(caso.clase), [&](QDialog& d) {
            EXPECT_TRUE(d.isModal());
            EXPECT_TRUE((datos.get()->*caso.tabla)->Active());
            d.close();
            return int(QDialog::Rejected);
        });
        principal.ejecutar(caso.accion);
        EXPECT_TRUE(dialogos.allUsed());
    }
    // These three tables must be closed again with their editors; SistemaCalendario is not part of
    // this check.
    EXPECT_FALSE(datos->Profesiones->Active());
    EXPECT_FALSE(datos->Empresas->Active());
    EXPECT_FALSE(datos->ExploracionesC->Active());
}

INSTANTIATE_TEST_SUITE_P(Motores, VademecumTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL));

} // namespace
