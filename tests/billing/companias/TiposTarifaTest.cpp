// The tariff-type editor of the certificate-centre mode driven as a person uses it: the menu
// entry that opens it, codes shared with the companies, deletion with its tariffs in one
// transaction, two workstations adding at once and the information mode.
#include "core/configuracion/EditoresFixture.h"

#include "billing/ConConfigurarTiposTarifa.h"
#include "billing/VentanasFacturacion.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>

using namespace velmora;
using namespace velmora::test;

namespace {

// Tariff types are rows of Companias, the table the companies use, so tipo stores a type there and
// tarifa gives it a price in TarifasCompanias. Most tests store rows, open the editor with abrir,
// press function keys and compare the database with what the panel says. Opening, key presses and
// the second workstation come from the base fixture. The tests run once for each engine listed at
// the end.
class TiposTarifaTest : public EditoresTest<TConfigurarTiposTarifa>
{
protected:
    // The base may leave datos null, and then nothing more is set up. The mode set here holds for
    // the tests below except the menu test, which switches it itself.
    void SetUp() override
    {
        EditoresTest::SetUp();
        if (!datos)
            return;
        ModoCertificados = QStringLiteral("SI");
    }

    void tipo(qint64 codigo, const QString& nombre)
    {
        addRow(*datos->Companias, {{"COMPANIA", codigo}, {"NOMBRE", nombre}});
    }
    void tarifa(qint64 tipo, qint64 concepto)
    {
        addRow(*datos->TarifasCompanias, {{"COMPANIA", tipo}, {"CODIGO_PRUEBA", concepto}, {"PRECIO", 30.0}});
    }
    // A null name and an empty one both come back as an empty string, so a test that has to tell
    // them apart reads the value with isNull.
    QString nombreDe(qint64 codigo)
    {
        return valor(QStringLiteral("SELECT NOMBRE FROM Companias WHERE COMPANIA = ?"), {codigo}).toString();
    }
    qint64 tarifasDe(qint64 codigo)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM TarifasCompanias WHERE COMPANIA = ?"), {codigo})
            .toLongLong();
    }
};

TEST_P(TiposTarifaTest, Action15OpensTheTariffTypesInTheCertificateModeAndTheCompaniesOtherwise)
{
    registrarVentanasFacturacion();
    struct Caso
    {
        const char* modo;
        const char* clase;
    };
    // The mode is set before the main window is built, and main.reset() at the end of a pass lets
    // the next one start with a new window in the other mode.
    for (const Caso caso : {Caso{"SI", "TConfigurarTiposTarifa"}, Caso{"NO", "TConfigurarCompanias"}}) {
        SCOPED_TRACE(caso.modo);
        ModoCertificados = QString::fromLatin1(caso.modo);
        TMain& principal = crearMain();
        ScriptedDialogs dialogos;
        // The handler runs inside ejecutar(15), while the dialog is open: there actions 15 and 33
        // must be disabled and Companias open. The opposite state is checked once the call
        // returns.
        dialogos.onDialog(QString::fromLatin1(caso.clase), [&](QDialog& d) {
            EXPECT_TRUE(d.isModal());
            EXPECT_FALSE(principal.Action(15)->isEnabled());
            EXPECT_FALSE(principal.Action(33)->isEnabled());
            EXPECT_TRUE(datos->Companias->Active());
            d.close();
            return int(QDialog::Rejected);
        });
        principal.ejecutar(15);
        EXPECT_TRUE(dialogos.allUsed());
        EXPECT_TRUE(principal.Action(15)->isEnabled());
        EXPECT_TRUE(principal.Action(33)->isEnabled());
        EXPECT_FALSE(datos->Companias->Active());
        main.reset();
    }
}

TEST_P(TiposTarifaTest, FirstTypeIsStoredAtOnceWithAnEmptyName)
{
    TConfigurarTiposTarifa& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Configurar Tipos de Tarifa"));
    EXPECT_EQ(v.Panel3->text(), QStringLiteral("Tipos de Tarifa"));
    // The casts give the list one element type; a range-for cannot deduce a braced list of
    // different pointer types.
    for (QWidget* c : {static_cast<QWidget*>(v.GroupBox1), static_cast<QWidget*>(v.BotonBorrar),
                       static_cast<QWidget*>(v.BotonAnterior), static_cast<QWidget*>(v.BotonSiguiente)})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // This editor has no first and last buttons: the pointers stay null and must not be
    // dereferenced.
    EXPECT_EQ(v.BotonInicio, nullptr);
    EXPECT_EQ(v.BotonFinal, nullptr);

    pulsar(Qt::Key_F4);
    EXPECT_EQ(filas(QStringLiteral("Companias")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COMPANIA FROM Companias")).toInt(), 1);
    // F4 stores the row before a name exists, and the name is null rather than an empty string.
    EXPECT_TRUE(valor(QStringLiteral("SELECT NOMBRE FROM Companias")).isNull());
    for (QWidget* c : {static_cast<QWidget*>(v.GroupBox1), static_cast<QWidget*>(v.BotonBorrar),
                       static_cast<QWidget*>(v.BotonAnterior), static_cast<QWidget*>(v.BotonSiguiente)})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Tipo de Tarifa: 1/1 "));
    teclear(v.CampoNombre, QStringLiteral("PERMISO B"));
    pulsar(Qt::Key_Escape);
    EXPECT_EQ(nombreDe(1), QStringLiteral("PERMISO B"));
}

TEST_P(TiposTarifaTest, DeletedTypeAPatientStillCarriesIsNotGivenAgain)
{
    for (int codigo = 1; codigo <= 6; ++codigo)
        tipo(codigo, QStringLiteral("TIPO %1").arg(codigo));
    addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", QStringLiteral("00001")}, {"COMPANIA", 6}});
    TConfigurarTiposTarifa& v = abrir();
    pulsar(Qt::Key_F7);
    // With the press above this makes six, one more than the five steps from row 1 to row 6; the
    // position must not pass 6/6.
    for (int i = 0; i < 5; ++i)
        pulsar(Qt::Key_F7);
    ASSERT_EQ(v.Panel3->text(), QStringLiteral(" Tipo de Tarifa: 6/6 "));
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(40, QDialog::Accepted);
        pulsar(Qt::Key_F9);
        ASSERT_EQ(dialogos.seen().size(), 1) << "no tariffs: one question";
        EXPECT_EQ(dialogos.seen().at(0).text,
                  QStringLiteral("¿Desea borrar el tipo de tarifa seleccionado?"));
    }
    EXPECT_EQ(filas(QStringLiteral("Companias")), 5);
    pulsar(Qt::Key_F4);
    // Types 1 to 5 remain, which alone would give 6 again, but the patient's row still holds 6, so
    // the next code is 7.
    EXPECT_EQ(datos->CompaniasCOMPANIA->AsInteger(), 7) << "the patient keeps type 6 to himself";
}

// The code shown after F4 is provisional until the row is stored. Both workstations arrive at 2;
// the other stores first, so when F6 leaves the record here, this row takes 3 and keeps its typed
// name.
TEST_P(TiposTarifaTest, TypeAddedElsewhereAtTheSameMomentMakesThisOneTakeTheNextCode)
{
    tipo(1, QStringLiteral("PERMISO B"));
    TConfigurarTiposTarifa& v = abrir();
    pulsar(Qt::Key_F4);
    ASSERT_EQ(datos->CompaniasCOMPANIA->AsInteger(), 2);
    teclear(v.CampoNombre, QStringLiteral("DE AQUÍ"));

    auto otro = segundoPuesto();
    otro->Companias->Open();
    addRow(*otro->Companias, {{"COMPANIA", 2}, {"NOMBRE", QStringLiteral("DE ALLÍ")}});

    ScriptedDialogs dialogos; // nothing is said
    pulsar(Qt::Key_F6);
    EXPECT_EQ(nombreDe(2), QStringLiteral("DE ALLÍ"));
    EXPECT_EQ(nombreDe(3), QStringLiteral("DE AQUÍ"));
    EXPECT_TRUE(dialogos.seen().isEmpty());
}

TEST_P(TiposTarifaTest, TypeWithTariffsGoesWithThemWholeOrNotAtAll)
{
    struct Caso
    {
        const char* nombre;
        int segunda;         // the answer to question 41
        bool bloqueadaFuera; // another workstation holds one of the tariffs
        bool borrado;
    };
    // Yes and yes removes the type and both tariffs; the other two cases must leave one type and
    // two tariffs.
    const Caso casos[] = {
        {"yes and yes", QDialog::Accepted, false, true},
        {"yes and no", QDialog::Rejected, false, false},
        {"tariff held elsewhere", QDialog::Accepted, true, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Cases that delete nothing leave their rows behind, and each pass stores type 1 again, so
        // the three tables are emptied first.
        for (const char* tabla : {"Companias", "TarifasCompanias", "ComisionesDoctores"})
            datos->Database1->execWrite(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)), {},
                                        QString::fromLatin1(tabla));
        tipo(1, QStringLiteral("PERMISO B"));
        tarifa(1, 10);
        tarifa(1, 11);
        addRow(*datos->ComisionesDoctores, {{"CODIGO_COMPANIA", 1},
                                            {"CODIGO_CONCEPTO", 10},
                                            {"DOCTOR", QStringLiteral("ANA")},
                                            {"COMISION", 5}});

        std::unique_ptr<TDatos> otro;
        if (caso.bloqueadaFuera) {
            otro = segundoPuesto();
            otro->TarifasCompanias->Open();
            otro->TarifasCompanias->Last();
            // An open edit on one of the two tariffs must block the whole deletion: if the free
            // one went alone, the count below would be 1 instead of 2.
            otro->TarifasCompanias->Edit();
        }
        TConfigurarTiposTarifa& v = abrir();
        {
            ScriptedDialogs dialogos;
            dialogos.onMessageNumber(40, QDialog::Accepted).onMessageNumber(41, caso.segunda);
            if (caso.bloqueadaFuera)
                dialogos.onMessageNumber(53);
            pulsar(Qt::Key_F9);
            EXPECT_TRUE(dialogos.allUsed());
            // A failed EXPECT does not stop the test, so the size is checked before index 1 is
            // read.
            if (dialogos.seen().size() > 1) {
                EXPECT_EQ(dialogos.seen().at(1).text,
                          QStringLiteral("¡Existen Tarifas para el Tipo de Tarifa!. ¿Borrar?"));
            }
        }
        EXPECT_EQ(filas(QStringLiteral("Companias")), caso.borrado ? 0 : 1);
        EXPECT_EQ(tarifasDe(1), caso.borrado ? 0 : 2);
        EXPECT_EQ(filas(QStringLiteral("ComisionesDoctores")), 1) << "commission percentages stay";
        EXPECT_EQ(v.GroupBox1->isEnabled(), !caso.borrado);
        EXPECT_EQ(v.Panel3->text(),
                  caso.borrado ? QStringLiteral("Tipos de Tarifa") : QStringLiteral(" Tipo de Tarifa: 1/1 "));
        EXPECT_FALSE(datos->TarifasCompanias->Active()) << "the tariffs are let go after the deletion";
        // The other workstation gives up its edit and the window is destroyed before another pass
        // empties the tables.
        if (otro)
            otro->TarifasCompanias->Cancel();
        ventana->close();
        ventana.reset();
    }
}

TEST_P(TiposTarifaTest, InformationModeDescribesInsteadOfActing)
{
    tipo(1, QStringLiteral("PERMISO B"));
    TConfigurarTiposTarifa& v = abrir();
    v.BotonAyuda->click();
    ui::Balloon* globo = ui::Balloon::of(&v);
    ScriptedDialogs dialogos;
    // Each key is paired with the description it must show. The checks that follow prove that
    // nothing was acted on: no question from F9, no second type from F4 and no closing by Escape.
    comprobarDescripciones({
        {Qt::Key_F4,
         "Botón utilizado para crear un nuevo tipo de tarifa. La tecla de función asignada es F4"},
        {Qt::Key_F9, "Botón utilizado para borrar el tipo de tarifa que hay en pantalla. La tecla de función "
                     "asignada es F9"},
        {Qt::Key_F6,
         "Botón utilizado para moverse al anterior tipo de tarifa de la base de datos. La tecla de "
         "función asignada es F6"},
        {Qt::Key_F7,
         "Botón utilizado para moverse al siguiente tipo de tarifa de la base de datos. La tecla de "
         "función asignada es F7"},
        {Qt::Key_Escape,
         "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"},
    });
    EXPECT_TRUE(dialogos.seen().isEmpty());
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(filas(QStringLiteral("Companias")), 1);
    entrar(v.CampoNombre);
    // The balloon has already been used for the keys, so being visible is not enough: the test
    // waits until it also points at the name field.
    EXPECT_TRUE(waitFor([&] { return globo->isShowing() && globo->control() == v.CampoNombre; }));
    EXPECT_EQ(globo->text(),
              QStringLiteral("Nombre identificativo del tipo de tarifa. Máximo 30 caracteres."));
}

// Both engines run the same tests, so the held tariff and the code taken elsewhere must end alike
// on both.
INSTANTIATE_TEST_SUITE_P(Motores, TiposTarifaTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL));

} // namespace
