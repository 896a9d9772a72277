// Report types and the reports of a consultation, driven as a person drives them, on each engine.
#include "../tratamientos/TratamientosFixture.h"

#include "clinical/ConConfigurarInformes.h"
#include "clinical/ConInformePaciente.h"
#include "clinical/ConInformesPacientes.h"
#include "clinical/ConTipoInforme.h"
#include "clinical/Informes.h"
#include "clinical/VentanasClinica.h"
#include "core/EdicionCatalogo.h"
#include "core/PacienteActual.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace velmora::test {
namespace {

// Drives the report types window (TConfigurarInformes) and the window with a consultation's
// reports (TInformesPacientes) by their function keys, then compares the lists, the stored rows,
// the counter and the printouts. SetUp holds the tables under the hub's name and keeps
// InformesPacientes ranged on one patient and one consultation, which the reports window works on.
// Tests lay out rows with tipo and informe, open a window with configurar or lista, and press a
// key. A key that opens an editor or a message returns only after that dialog has ended, so its
// answers are scripted beforehand in ScriptedDialogs, with alAbrir for the editors.
const QDate kFecha(2006, 3, 5);
const QString kPaciente = QStringLiteral("00042");
// The consultation's key in InformesPacientes is its date as day, month and two-digit year:
// 05/03/2006 gives 050306. It must change together with kFecha, because anadirInforme is given the
// date while the range and the queries use this text.
const QString kClave = QStringLiteral("050306");

class InformesTest : public TratamientosTest
{
protected:
    static inline const QString kHub = QStringLiteral("ConsultaDiaria");

    // Without datos nothing is prepared beyond the base class, and TearDown makes the same check
    // before it touches the tables. RutaDatos points into the test's own folder, so the files that
    // a deleted type takes with it are looked for there.
    void SetUp() override
    {
        TratamientosTest::SetUp();
        if (!datos)
            return;
        registrarVentanasClinica();
        InformesModificados = 0;
        RutaDatos = folder.dataDir();
        QDir().mkpath(RutaDatos);
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", kPaciente},
                                   {"NOMBRE", QStringLiteral("Íñigo")},
                                   {"APELLIDOS", QStringLiteral("Muñoz Pérez")},
                                   {"NIF", QStringLiteral("12345678Z")}});
        // The daily consultation holds these, InformesPacientes ranged on the consultation.
        for (db::Table* tabla : {datos->Pacientes, datos->Informes, datos->InformesPacientes})
            datos->AbrirTabla(tabla, kHub);
        // The reports' consultation.
        anadirConsulta(kPaciente, kFecha, QStringLiteral("REVISIÓN"));
        ponerPacienteActual(*datos, kPaciente);
        FechaConsultaActiva = kFecha.toString(QStringLiteral("dd/MM/yyyy"));
        // The range values are patient and consultation, the first two fields of the primary key,
        // so the primary index has to be the one in use before SetRange.
        datos->InformesPacientes->setIndexName({});
        datos->InformesPacientes->SetRange({kPaciente, kClave}, {kPaciente, kClave});
    }

    // The three tables are given back under the same name that claimed them, before the base class
    // ends. The global flags, date and path are reset so that the next test does not inherit them.
    void TearDown() override
    {
        if (datos) {
            for (db::Table* tabla : {datos->Pacientes, datos->Informes, datos->InformesPacientes})
                datos->CerrarTabla(tabla, kHub);
            InformesModificados = 0;
            FechaConsultaActiva.clear();
            RutaDatos.clear();
        }
        TratamientosTest::TearDown();
    }

    void tipo(const QString& nombre, const QString& texto = {})
    {
        addRow(*datos->Informes, {{"NOMBRE_INFORME", nombre}, {"MEMO_INFORME", texto}});
    }
    // Stores the report directly, with the number as given: the counter NUMERO_INFORME is neither
    // read nor advanced, so a test can set both independently.
    void informe(const QString& nombre, const QString& numero, const QString& texto)
    {
        addRow(*datos->InformesPacientes, {{"CODIGO_PACIENTE", kPaciente},
                                           {"CONSULTA", kClave},
                                           {"NOMBRE_INFORME", nombre},
                                           {"NUMERO_INFORME", numero},
                                           {"CARGADO", true},
                                           {"MEMO_INFORME", texto}});
    }
    // The stored text of a report of the consultation, as plain text.
    QString textoGuardado(const QString& nombre)
    {
        // Read with a query of its own and not through the ranged table, so the result does not
        // depend on its cursor or on an edit in progress. A report may be stored as plain text or
        // as HTML; passing both through a document lets a test compare just the words, without the
        // markup the editor adds.
        QTextDocument documento;
        const QString guardado =
            datos->Database1
                ->scalar(QStringLiteral("SELECT MEMO_INFORME FROM InformesPacientes WHERE "
                                        "CODIGO_PACIENTE = ? AND CONSULTA = ? AND "
                                        "NOMBRE_INFORME = ?"),
                         {kPaciente, kClave, nombre})
                .toString();
        if (Qt::mightBeRichText(guardado))
            documento.setHtml(guardado);
        else
            documento.setPlainText(guardado);
        return documento.toPlainText();
    }
    QString textoTipo(const QString& nombre)
    {
        QTextDocument documento;
        // Text without tags, such as "Alta", also comes out unchanged when it is read as HTML, so
        // the types need no check of the format here.
        documento.setHtml(
            datos->Database1
                ->scalar(QStringLiteral("SELECT MEMO_INFORME FROM Informes WHERE NOMBRE_INFORME = ?"),
                         {nombre})
                .toString());
        return documento.toPlainText();
    }

    static QStringList lineas(const QListWidget* lista)
    {
        QStringList textos;
        for (int i = 0; i < lista->count(); ++i)
            textos << lista->item(i)->text();
        return textos;
    }
    // An empty text means that no row is current, which sets it apart from any named report.
    static QString elegida(const QListWidget* lista)
    {
        return lista->currentItem() ? lista->currentItem()->text() : QString();
    }

    // Scripts the next `Editor` window to run `accion` once it is shown, and to close with Esc
    // unless it closed already.
    template <class Editor> static void alAbrir(ScriptedDialogs& guion, std::function<void(Editor&)> accion)
    {
        // The scripts know a dialog by its class name without namespaces: of a qualified name only
        // the part after the last "::" is kept, which for the type editor is "TTipoInforme". The
        // class needs its own meta-object, or the name of its base would be used.
        const QString clase =
            QString::fromLatin1(Editor::staticMetaObject.className()).section(QStringLiteral("::"), -1);
        // The action is copied into the script, but what it captures by reference is not, so those
        // variables must live until the key that opens the editor has been handled. The cast to a
        // reference throws if the dialog is of another class.
        guion.onDialog(clase, [accion](QDialog& d) {
            auto& editor = dynamic_cast<Editor&>(d);
            EXPECT_TRUE(showActive(editor));
            accion(editor);
            // An action may have closed the editor itself, as the test of the new type does; a
            // second Esc would then go to a hidden window. Otherwise Esc is the ordinary way out,
            // and it stores what was typed.
            if (editor.isVisible())
                QTest::keyClick(&editor, Qt::Key_Escape);
            return editor.result();
        });
    }
    // Types `texto` at the end of a text, as a person would.
    static void escribirAlFinal(QTextEdit* texto, const QString& escrito)
    {
        texto->setFocus();
        // Typed keys go in at the cursor, so without this move the new words could land in front
        // of the stored text.
        texto->moveCursor(QTextCursor::End);
        QTest::keyClicks(texto, escrito);
    }

    // The window belongs to the fixture and the caller gets a reference, which is no longer valid
    // after configuracion.reset() or another call. Tests that open it in a loop reset it at the
    // end of each round.
    TConfigurarInformes& configurar()
    {
        configuracion = std::make_unique<TConfigurarInformes>();
        EXPECT_TRUE(showActive(*configuracion));
        return *configuracion;
    }
    TInformesPacientes& lista()
    {
        informes = std::make_unique<TInformesPacientes>();
        EXPECT_TRUE(showActive(*informes));
        return *informes;
    }

    std::unique_ptr<TConfigurarInformes> configuracion;
    std::unique_ptr<TInformesPacientes> informes;
};

// ---- report types --------------------------------------------------------------------------

TEST_P(InformesTest, ANewTypeIsStoredAtOnceAndASecondOneMeanwhileIsRefused)
{
    tipo(QStringLiteral("ALTA MÉDICA"));
    TConfigurarInformes& v = configurar();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Configurar Informes"));
    EXPECT_EQ(elegida(v.ListaInformes), QStringLiteral("ALTA MÉDICA"));
    {
        ScriptedDialogs guion;
        alAbrir<TTipoInforme>(guion, [&](TTipoInforme& editor) {
            EXPECT_EQ(editor.windowTitle(), QStringLiteral(" Crear Informe"));
            // The whole provisional name is selected, so the first key typed replaces it; below, a
            // single Delete empties the field.
            EXPECT_EQ(editor.CampoNombreFichero->selectedText(), QStringLiteral("INFORME SIN NOMBRE"));
            EXPECT_EQ(filas(QStringLiteral("Informes"), QStringLiteral("NOMBRE_INFORME = ?"),
                            {QStringLiteral("INFORME SIN NOMBRE")}),
                      1)
                << "stored as the editor opens";
            QTest::keyClick(editor.CampoNombreFichero, Qt::Key_Delete);
            EXPECT_TRUE(editor.CampoNombreFichero->text().isEmpty());
            // Leaving with an empty name is refused with message 42, yet the window still closes
            // and the row keeps the name it was stored with. That is why the list shows INFORME
            // SIN NOMBRE afterwards.
            QTest::keyClick(&editor, Qt::Key_Escape);
            EXPECT_FALSE(editor.isVisible()) << "the window closes after message 42";
        });
        // Scripted after the editor because it appears while the editor is closing.
        guion.onMessageNumber(42);
        QTest::keyClick(&v, Qt::Key_F4);
        EXPECT_TRUE(guion.allUsed());
    }
    EXPECT_EQ(lineas(v.ListaInformes),
              (QStringList{QStringLiteral("ALTA MÉDICA"), QStringLiteral("INFORME SIN NOMBRE")}));

    // While that type keeps its name, another new one cannot be stored: the error, no editor.
    ScriptedDialogs guion;
    // The second F4 tries to store the same provisional name, which is already taken. The one
    // dialog seen is the error box, so no editor was opened, and the two rows are ALTA MÉDICA and
    // the unnamed type of the first F4.
    guion.onMessageBox(QMessageBox::Ok);
    QTest::keyClick(&v, Qt::Key_F4);
    EXPECT_TRUE(guion.allUsed());
    ASSERT_EQ(guion.seen().size(), 1);
    EXPECT_EQ(filas(QStringLiteral("Informes")), 2);
    EXPECT_EQ(lineas(v.ListaInformes).size(), 2);
}

TEST_P(InformesTest, EscClosesTheListAfterATypeWasCreatedOrViewed)
{
    struct Caso
    {
        const char* nombre;
        Qt::Key tecla; // that opens the editor
    };
    const Caso casos[] = {{"created with F4", Qt::Key_F4}, {"viewed with F2", Qt::Key_F2}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each round starts from the single type ALTA. Otherwise the INFORME SIN NOMBRE left by F4
        // would still be there in the F2 round.
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Informes"), {}, QStringLiteral("Informes"))
            .finish();
        tipo(QStringLiteral("ALTA"));
        TConfigurarInformes& v = configurar();
        {
            // The editor runs its own modal loop and is left with Esc, as a person leaves it.
            ScriptedDialogs guion;
            guion.onDialog(QStringLiteral("TTipoInforme"), [](QDialog& editor) {
                // The timer is set before the editor's loop starts and fires inside it, which is
                // the only point where a key can reach an editor that runs its own loop. It waits
                // until the editor is the active window, since before that the focused control
                // could belong to the list behind it.
                QTimer::singleShot(0, &editor, [&editor] {
                    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &editor; }));
                    QWidget* foco = QApplication::focusWidget();
                    QTest::keyClick(foco ? foco : &editor, Qt::Key_Escape);
                    // If Esc did not close the editor, its loop would never end and the test would
                    // hang; reject ends it, and the checks below still run.
                    if (editor.isVisible())
                        editor.reject();
                });
                return ui::DialogRunner::kRealLoop;
            });
            QTest::keyClick(QApplication::focusWidget(), caso.tecla);
            ASSERT_TRUE(guion.allUsed());
        }
        // Esc goes where a person's key goes: the focused control of the active window.
        EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &v; }))
            << "the list is the active window again, not "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                             : "none");
        // The key goes to the focused control, not straight to the window. If the focus had stayed
        // with the closed editor, or nowhere, a key sent to &v would hide the problem, so the
        // focus is checked first.
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        EXPECT_EQ(foco->window(), &v);
        QTest::keyClick(foco, Qt::Key_Escape);
        EXPECT_FALSE(v.isVisible());
        configuracion.reset();
    }
}

TEST_P(InformesTest, ANameIsTypedInUpperCaseAndARenameToAUsedNameKeepsTheNameAndStoresTheText)
{
    tipo(QStringLiteral("ALTA"), QStringLiteral("Alta"));
    tipo(QStringLiteral("BAJA"), QStringLiteral("Baja"));
    TConfigurarInformes& v = configurar();
    v.ListaInformes->setCurrentRow(0);
    ScriptedDialogs guion;
    // First editor: the text grows to "Alta voluntaria" and the name becomes BAJA, which another
    // type has. The rename and the text are handled apart: message 42 refuses the name, and the
    // text is stored under ALTA all the same.
    alAbrir<TTipoInforme>(guion, [&](TTipoInforme& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Ver/Modificar Informe"));
        EXPECT_EQ(editor.CampoNombreFichero->text(), QStringLiteral("ALTA"));
        escribirAlFinal(editor.Texto, QStringLiteral(" voluntaria"));
        editor.CampoNombreFichero->setFocus();
        editor.CampoNombreFichero->selectAll();
        QTest::keyClicks(editor.CampoNombreFichero, QStringLiteral("baja"));
        EXPECT_EQ(editor.CampoNombreFichero->text(), QStringLiteral("BAJA"));
    });
    guion.onMessageNumber(42);
    // Second editor, opened by the second F2. The name is free this time, and ñ has to become Ñ
    // like the other letters.
    alAbrir<TTipoInforme>(guion, [&](TTipoInforme& editor) {
        editor.CampoNombreFichero->selectAll();
        typeText(editor.CampoNombreFichero, QStringLiteral("alta de señor"));
        EXPECT_EQ(editor.CampoNombreFichero->text(), QStringLiteral("ALTA DE SEÑOR"));
    });
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_EQ(lineas(v.ListaInformes), (QStringList{QStringLiteral("ALTA"), QStringLiteral("BAJA")}));
    EXPECT_EQ(textoTipo(QStringLiteral("ALTA")), QStringLiteral("Alta voluntaria"));
    // The type whose name was asked for keeps its own text; the refused rename must not write over
    // it.
    EXPECT_EQ(textoTipo(QStringLiteral("BAJA")), QStringLiteral("Baja"));

    // Row 0 is still ALTA because the first rename was refused, so this F2 opens the same type
    // with the text stored a moment ago. After the rename that text is found under the new name.
    v.ListaInformes->setCurrentRow(0);
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(lineas(v.ListaInformes),
              (QStringList{QStringLiteral("ALTA DE SEÑOR"), QStringLiteral("BAJA")}));
    EXPECT_EQ(textoTipo(QStringLiteral("ALTA DE SEÑOR")), QStringLiteral("Alta voluntaria"));
}

TEST_P(InformesTest, ADeletedTypeTakesItsFileOnlyWhenTheFileIsNoneOfTheProgramsOwn)
{
    // Each type's name is also the name of a file in the data folder (or above it), written by
    // the test; the store's own files are named in upper case so that the real ones are not
    // touched, as a folder that ignores case would see them.
    const struct
    {
        // Only INFORME X names an ordinary file, so only that file goes with its type. The others
        // are names that lead out of the data folder, belong to the store or to a patient's image,
        // or stand for a folder. In each case the type's row is deleted, whatever happens to the
        // file.
        const char* nombre;
        const char* fichero; // the file that must stay, or go with the type; none: no file
        bool borrado;
    } casos[] = {
        {"INFORME X", "INFORME X", true},
        {"../SISTEMA.INI", "../SISTEMA.INI", false},
        {"VELMORA.SQLITE3-WAL", "VELMORA.SQLITE3-WAL", false},
        {"VELMORA.SQLITE3.LOCKS", "VELMORA.SQLITE3.LOCKS", false},
        {"VELMORA.PGSQL", "VELMORA.PGSQL", false},
        {"FOTO.JPG", "FOTO.JPG", false},
        {".", nullptr, false},
        {"CARPETA", "CARPETA/dentro", false},
    };
    // Whether this file exists depends on the store in use, so the test notes how it was and
    // expects the same at the end, without requiring it to be there.
    const QString wal = QDir(RutaDatos).filePath(QStringLiteral("velmora.sqlite3-wal"));
    const bool walAntes = QFile::exists(wal);
    // The image is recorded as foto.jpg and the type is called FOTO.JPG: the file has to be
    // recognised as the image's although the case differs.
    addRow(*datos->Imagenes2, {{"CODIGO_PACIENTE", kPaciente},
                               {"NUMERO_IMAGEN", 1},
                               {"NOMBRE_IMAGEN", QStringLiteral("foto.jpg")}});
    // A report with the name of the first type that is deleted. It has to survive, because a
    // report keeps its own text and does not need the type any more.
    informe(QStringLiteral("INFORME X"), QStringLiteral("7"), QStringLiteral("Texto"));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QString nombre = QString::fromUtf8(caso.nombre);
        tipo(nombre);
        QString fichero;
        if (caso.fichero) {
            fichero = QDir(RutaDatos).filePath(QString::fromUtf8(caso.fichero));
            // Creates the folder a name may include: for CARPETA/dentro it makes CARPETA, so that
            // the type's name matches a folder with something in it.
            QDir().mkpath(QFileInfo(fichero).absolutePath());
            writeFile(fichero, "contenido");
        }
        TConfigurarInformes& v = configurar();
        const auto fila = v.ListaInformes->findItems(nombre, Qt::MatchExactly);
        ASSERT_EQ(fila.size(), 1);
        v.ListaInformes->setCurrentItem(fila.first());
        {
            // Not confirmed: nothing goes.
            ScriptedDialogs guion;
            // Message 14 asks before deleting. The first F9 is answered no and must leave the row;
            // the second, below, is answered yes with the same row still selected.
            guion.onMessageNumber(14, QDialog::Rejected);
            QTest::keyClick(&v, Qt::Key_F9);
            EXPECT_TRUE(guion.allUsed());
            EXPECT_EQ(filas(QStringLiteral("Informes"), QStringLiteral("NOMBRE_INFORME = ?"), {nombre}), 1);
        }
        ScriptedDialogs guion;
        guion.onMessageNumber(14, QDialog::Accepted);
        QTest::keyClick(&v, Qt::Key_F9);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(filas(QStringLiteral("Informes"), QStringLiteral("NOMBRE_INFORME = ?"), {nombre}), 0);
        EXPECT_FALSE(lineas(v.ListaInformes).contains(nombre));
        if (caso.fichero) {
            // For ../SISTEMA.INI, borrado is false, so the file has to exist after its type is
            // gone; for INFORME X it is true and the file must not.
            EXPECT_EQ(QFile::exists(fichero), !caso.borrado);
        }
        configuracion.reset();
    }
    EXPECT_TRUE(QFile::exists(QDir(RutaDatos).filePath(QStringLiteral("CARPETA"))));
    EXPECT_EQ(filas(QStringLiteral("InformesPacientes")), 1) << "the reports made from a type stay";
    EXPECT_EQ(QFile::exists(wal), walAntes);
}

TEST_P(InformesTest, TheTypePrintsByItsKeyWithTheCompanyOnlyInTheSecondLayout)
{
    // The apostrophe would end a quoted text in a query, so this name prints only if the key is
    // passed on correctly. The second type shows that the printout holds one type and not the
    // whole table.
    tipo(QStringLiteral("INFORME D'ORS"), QStringLiteral("<p>Texto de <b>D'Ors</b></p>"));
    tipo(QStringLiteral("OTRO"), QStringLiteral("No se imprime"));
    TConfigurarInformes& v = configurar();
    v.ListaInformes->setCurrentRow(0);
    ScriptedDialogs guion;
    alAbrir<TTipoInforme>(guion, [&](TTipoInforme& editor) {
        for (const bool sinEmpresa : {true, false}) {
            SCOPED_TRACE(sinEmpresa ? "without the company" : "with the company");
            // The company's row changes while the editor stays open, so the layout has to be
            // chosen again at each F3. With CHECK_EMPRESA true the company's name is left out;
            // with false it is printed.
            ponerEmpresa({{"NOMBRE", QStringLiteral("Clínica Núñez")}, {"CHECK_EMPRESA", sinEmpresa}});
            const QString impreso = textoImpreso(folder.path(QStringLiteral("tipo.pdf")),
                                                 [&] { QTest::keyClick(&editor, Qt::Key_F3); });
            EXPECT_TRUE(impreso.contains(QStringLiteral("Texto de D'Ors"))) << impreso.toStdString();
            EXPECT_FALSE(impreso.contains(QStringLiteral("No se imprime"))) << impreso.toStdString();
            EXPECT_EQ(impreso.contains(QStringLiteral("Clínica Núñez")), !sinEmpresa)
                << impreso.toStdString();
        }
    });
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(lineas(v.ListaInformes),
              (QStringList{QStringLiteral("INFORME D'ORS"), QStringLiteral("OTRO")}));
}

// ---- reports of a consultation -----------------------------------------------------------

TEST_P(InformesTest, AReportIsAddedNumberedAndSelectedAndItsTypeIsOfferedAgainOnceDeleted)
{
    tipo(QStringLiteral("ALTA"), QStringLiteral("Texto de alta"));
    tipo(QStringLiteral("BAJA"), QStringLiteral("Texto de baja"));
    tipo(QStringLiteral("CERTIFICADO"), QStringLiteral("Certifico"));
    // The counter starts empty, so the first report added gets number 1. The 9 of the report
    // stored below does not count: the next number comes from the counter, not from the highest
    // report.
    ponerContador(QStringLiteral("NUMERO_INFORME"), QVariant());
    informe(QStringLiteral("CERTIFICADO"), QStringLiteral("9"), QStringLiteral("Certifico"));
    TInformesPacientes& v = lista();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Informes del paciente "));
    EXPECT_EQ(v.Panel->text(), QStringLiteral("Íñigo Muñoz Pérez"));
    EXPECT_EQ(lineas(v.ListaInformes), QStringList{QStringLiteral("CERTIFICADO")});
    // The lower list offers only the types this consultation does not have yet. CERTIFICADO is
    // already among its reports, so ALTA and BAJA remain.
    EXPECT_EQ(lineas(v.ListaTiposInformes), (QStringList{QStringLiteral("ALTA"), QStringLiteral("BAJA")}));

    v.ListaTiposInformes->setCurrentRow(0);
    QTest::keyClick(&v, Qt::Key_F2);
    // Adding a report raises the flag here although the consultation is not marked as closed;
    // typing in a report raises it only in one closed by me.
    EXPECT_EQ(InformesModificados, 1);
    EXPECT_EQ(contador(QStringLiteral("NUMERO_INFORME")).toInt(), 1);
    EXPECT_EQ(datos->Database1->scalar(
                  QStringLiteral("SELECT NUMERO_INFORME FROM InformesPacientes WHERE NOMBRE_INFORME = ?"),
                  {QStringLiteral("ALTA")}),
              QVariant(QStringLiteral("1")));
    EXPECT_EQ(textoGuardado(QStringLiteral("ALTA")), QStringLiteral("Texto de alta"));
    EXPECT_EQ(lineas(v.ListaInformes), (QStringList{QStringLiteral("ALTA"), QStringLiteral("CERTIFICADO")}));
    EXPECT_EQ(elegida(v.ListaInformes), QStringLiteral("ALTA")) << "the report just added, not the last";
    EXPECT_EQ(busquedaGuardada(*datos, QStringLiteral("BUSCAR_INFORME")).toString(), QStringLiteral("ALTA"));
    EXPECT_EQ(lineas(v.ListaTiposInformes), QStringList{QStringLiteral("BAJA")});

    // Lowered by hand so that the 1 expected below can only come from the deletion.
    InformesModificados = 0;
    ScriptedDialogs guion;
    guion.onMessageNumber(14, QDialog::Accepted);
    // F9 acts on ALTA, which the add left selected. Once it is deleted its type returns to the
    // lower list, in its place before BAJA.
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(InformesModificados, 1);
    EXPECT_EQ(filas(QStringLiteral("InformesPacientes"), QStringLiteral("NOMBRE_INFORME = ?"),
                    {QStringLiteral("ALTA")}),
              0);
    EXPECT_EQ(lineas(v.ListaInformes), QStringList{QStringLiteral("CERTIFICADO")});
    EXPECT_EQ(lineas(v.ListaTiposInformes), (QStringList{QStringLiteral("ALTA"), QStringLiteral("BAJA")}));
}

TEST_P(InformesTest, TwoWorkstationsAddingOneTypeToOneConsultationStoreOneReportAndUseOneNumber)
{
    tipo(QStringLiteral("ALTA"), QStringLiteral("Texto de alta"));
    tipo(QStringLiteral("BAJA"));
    ponerContador(QStringLiteral("NUMERO_INFORME"), 4);
    TInformesPacientes& v = lista();
    // The window has read its types before the other workstation adds ALTA, so its list is out of
    // date: it still offers a type that the consultation is about to have.
    ASSERT_EQ(lineas(v.ListaTiposInformes), (QStringList{QStringLiteral("ALTA"), QStringLiteral("BAJA")}));

    std::unique_ptr<TDatos> otro = segundoPuesto();
    for (db::Table* tabla : {otro->Informes, otro->InformesPacientes, otro->Contadores})
        tabla->Open();
    // The second workstation's table gets the same range that the hub sets in SetUp, so both work
    // on the same consultation.
    otro->InformesPacientes->SetRange({kPaciente, kClave}, {kPaciente, kClave});
    EXPECT_EQ(anadirInforme(*otro, kPaciente, kFecha, QStringLiteral("ALTA")), AltaInforme::Anadido);

    v.ListaTiposInformes->setCurrentRow(0);
    // The add is tried from the old list and gives way without any message. The counter goes from
    // 4 to 5 with the other workstation's report and stays there; 6 would mean that the refused
    // add had used a number. Both lists are read again, so ALTA now appears as a report.
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_EQ(filas(QStringLiteral("InformesPacientes")), 1);
    EXPECT_EQ(contador(QStringLiteral("NUMERO_INFORME")).toInt(), 5) << "no number used by the refused add";
    EXPECT_EQ(InformesModificados, 0);
    EXPECT_EQ(lineas(v.ListaInformes), QStringList{QStringLiteral("ALTA")});
    EXPECT_EQ(lineas(v.ListaTiposInformes), QStringList{QStringLiteral("BAJA")}) << "the types list rebuilt";
    for (db::Table* tabla : {otro->Informes, otro->InformesPacientes, otro->Contadores})
        tabla->Close();
}

TEST_P(InformesTest, WithoutReportsViewingGivesMessage45AndDeletingDoesNothing)
{
    tipo(QStringLiteral("ALTA"));
    TInformesPacientes& v = lista();
    EXPECT_TRUE(lineas(v.ListaInformes).isEmpty());
    ScriptedDialogs guion;
    guion.onMessageNumber(45);
    // Two keys and one message: F5 has no report to show and says so with 45, while F9 neither
    // asks nor deletes. The count of one dialog covers the silence of F9.
    QTest::keyClick(&v, Qt::Key_F5);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(guion.seen().size(), 1);
    // Nothing selected among the types: message 44.
    v.ListaTiposInformes->setCurrentRow(-1);
    guion.onMessageNumber(44);
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(filas(QStringLiteral("InformesPacientes")), 0);
}

TEST_P(InformesTest, TheReportOpensWithThePatientsDataAndPrintsWithOrWithoutTheCompany)
{
    // A placeholder starts with $ and ends with #. $NOMBRE-APELLIDOS# becomes the name and
    // surnames with a space between them, and $NIF# the patient's NIF.
    informe(QStringLiteral("ALTA"), QStringLiteral("3"),
            QStringLiteral("<p>Paciente: $NOMBRE-APELLIDOS#, NIF $NIF#</p>"));
    // Set before the window opens. In a consultation closed by me each change counts, so the flag
    // has to tell the program's own filling, which leaves it at 0, from the typing, which raises
    // it to 1.
    ponerBanderasConsulta(EstadoConsulta::CerradaPropia);
    TInformesPacientes& v = lista();
    ScriptedDialogs guion;
    alAbrir<TInformePaciente>(guion, [&](TInformePaciente& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral(" Informe : ALTA"));
        EXPECT_EQ(editor.Texto->toPlainText(), QStringLiteral("Paciente: Íñigo Muñoz Pérez, NIF 12345678Z"));
        EXPECT_EQ(InformesModificados, 0) << "filling the placeholders is not the person's change";
        for (const bool sinEmpresa : {true, false}) {
            SCOPED_TRACE(sinEmpresa ? "without the company" : "with the company");
            ponerEmpresa({{"NOMBRE", QStringLiteral("Clínica Núñez")}, {"CHECK_EMPRESA", sinEmpresa}});
            const QString impreso = textoImpreso(folder.path(QStringLiteral("informe.pdf")),
                                                 [&] { QTest::keyClick(&editor, Qt::Key_F3); });
            EXPECT_TRUE(impreso.contains(QStringLiteral("Paciente: Íñigo Muñoz Pérez, NIF 12345678Z")))
                << impreso.toStdString();
            EXPECT_EQ(impreso.contains(QStringLiteral("Clínica Núñez")), !sinEmpresa)
                << impreso.toStdString();
        }
        escribirAlFinal(editor.Texto, QStringLiteral(". Alta."));
        EXPECT_EQ(InformesModificados, 1) << "typing in a consultation I closed";
    });
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_TRUE(guion.allUsed());
    // What is stored at the end is the filled text with the typed words after it; the placeholders
    // are gone from this report.
    EXPECT_EQ(textoGuardado(QStringLiteral("ALTA")),
              QStringLiteral("Paciente: Íñigo Muñoz Pérez, NIF 12345678Z. Alta."));
    EXPECT_FALSE(editando(*datos->InformesPacientes)) << "the report's lock is given back";
}

TEST_P(InformesTest, TypingRaisesTheFlagOnlyInAConsultationClosedByMe)
{
    informe(QStringLiteral("ALTA"), QStringLiteral("3"), QStringLiteral("Texto"));
    TInformesPacientes& v = lista();
    ScriptedDialogs guion;
    alAbrir<TInformePaciente>(
        guion, [&](TInformePaciente& editor) { escribirAlFinal(editor.Texto, QStringLiteral(" nuevo")); });
    // The same typing as in the test above, in a consultation that is not closed: the text is
    // stored and the flag stays at 0.
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(InformesModificados, 0);
    EXPECT_EQ(textoGuardado(QStringLiteral("ALTA")), QStringLiteral("Texto nuevo"));
}

TEST_P(InformesTest, AnotherUsersClosedConsultationIsOnlyShown)
{
    tipo(QStringLiteral("BAJA"));
    // The placeholder is there to tell what is shown from what is stored: the editor displays
    // "Paciente: Íñigo", while the row must still hold $NOMBRE# afterwards.
    const QString guardado = QStringLiteral("Paciente: $NOMBRE#");
    informe(QStringLiteral("ALTA"), QStringLiteral("3"), guardado);
    ponerBanderasConsulta(EstadoConsulta::SoloLectura);
    TInformesPacientes& v = lista();
    EXPECT_FALSE(v.BotonAnadir->isEnabled());
    EXPECT_FALSE(v.BotonBorrar->isEnabled());
    ScriptedDialogs guion;
    alAbrir<TInformePaciente>(guion, [&](TInformePaciente& editor) {
        EXPECT_EQ(editor.Texto->toPlainText(), QStringLiteral("Paciente: Íñigo"));
        EXPECT_TRUE(editor.Texto->isReadOnly());
        EXPECT_FALSE(editor.Panel2->isVisible());
        EXPECT_FALSE(editor.BotonImprimir->isEnabled());
        QTest::keyClick(&editor, Qt::Key_F3);
    });
    QTest::keyClick(&v, Qt::Key_F5);
    // The keys are pressed although their buttons are disabled: adding and deleting must be
    // refused by key too, and without the question that a deletion otherwise asks.
    QTest::keyClick(&v, Qt::Key_F2);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(guion.seen().size(), 1) << "no print, no question";
    EXPECT_EQ(datos->Database1->scalar(
                  QStringLiteral("SELECT MEMO_INFORME FROM InformesPacientes WHERE NOMBRE_INFORME = ?"),
                  {QStringLiteral("ALTA")}),
              QVariant(guardado))
        << "nothing copied back";
    EXPECT_EQ(filas(QStringLiteral("InformesPacientes")), 1);
}

TEST_P(InformesTest, AReportAnotherWorkstationHoldsIsNotOpened)
{
    informe(QStringLiteral("ALTA"), QStringLiteral("3"), QStringLiteral("Texto"));
    // The daily consultation's handler: a locked record gives message 53.
    ui::ApplicationErrors::installHandler(nullptr, [](const std::exception& error, QWidget*) {
        if (!avisarRegistroBloqueado(error))
            ui::ApplicationErrors::showDefault(error);
    });
    std::unique_ptr<TDatos> otro = segundoPuesto();
    db::Table& suyos = *otro->InformesPacientes;
    suyos.Open();
    ASSERT_TRUE(suyos.FindKey({kPaciente, kClave, QStringLiteral("ALTA")}));
    // Edit takes the lock on the report, and it is held until Cancel below. The window lists the
    // report as usual; the conflict appears when F5 tries to edit it.
    suyos.Edit();
    TInformesPacientes& v = lista();
    ScriptedDialogs guion;
    guion.onMessageNumber(53);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_TRUE(guion.allUsed()) << "the lock error, and no editor";
    EXPECT_FALSE(editando(*datos->InformesPacientes));
    suyos.Cancel();
    suyos.Close();
}

// The consultation is closed by another user, or deleted, on another workstation while its
// reports are open here: adding, changing or deleting a report is refused with the reason, nothing
// is written, and the window closes.
TEST_P(InformesTest, AReportWriteOnAConsultationClosedOrDeletedElsewhereIsRefused)
{
    enum class Orden { Anadir, Modificar, Borrar };
    const struct
    {
        // The refusal has two forms. A consultation closed by another user gives message 124; a
        // deleted one gives an error box saying that the record was deleted or its key changed.
        const char* nombre;
        Orden orden;
        bool borrada; // deleted, else closed by LUIS
    } casos[] = {
        {"adding to a closed one", Orden::Anadir, false},
        {"changing a report of a closed one", Orden::Modificar, false},
        {"deleting a report of a closed one", Orden::Borrar, false},
        {"adding to a deleted one", Orden::Anadir, true},
        {"changing a report of a deleted one", Orden::Modificar, true},
    };
    tipo(QStringLiteral("BAJA"), QStringLiteral("Texto de baja"));
    // The counter must still be 3 after every round, so a number taken before the refusal would
    // show.
    ponerContador(QStringLiteral("NUMERO_INFORME"), 3);
    std::unique_ptr<TDatos> otro = segundoPuesto();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The round before left the consultation closed or deleted, so both tables are emptied and
        // laid out again: an open consultation with the report ALTA, and BAJA free to be added.
        for (const char* tabla : {"InformesPacientes", "Consulta"})
            datos->Database1
                ->execWrite(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(tabla)), {},
                            QString::fromLatin1(tabla))
                .finish();
        anadirConsulta(kPaciente, kFecha, QStringLiteral("REVISIÓN"));
        informe(QStringLiteral("ALTA"), QStringLiteral("3"), QStringLiteral("Texto"));
        TInformesPacientes& v = lista();
        ASSERT_EQ(lineas(v.ListaTiposInformes), QStringList{QStringLiteral("BAJA")});

        ScriptedDialogs guion;
        // Only a change goes through the editor. The words are typed without trouble, and the
        // refusal comes when the editor is left and the text is to be stored, so the message is
        // scripted after the editor.
        if (caso.orden == Orden::Modificar)
            alAbrir<TInformePaciente>(guion, [&](TInformePaciente& editor) {
                escribirAlFinal(editor.Texto, QStringLiteral(" nuevo"));
            });
        if (caso.orden == Orden::Borrar)
            guion.onMessageNumber(14, QDialog::Accepted);
        if (caso.borrada)
            guion.onMessageBox(QMessageBox::Ok);
        else
            guion.onMessageNumber(124);
        // The other workstation acts once the window shows the consultation as open.
        if (caso.borrada)
            borrarEnOtroPuesto(*otro, kPaciente, kFecha);
        else
            cerrarEnOtroPuesto(*otro, kPaciente, kFecha, QStringLiteral("LUIS"));
        switch (caso.orden) {
        case Orden::Anadir:
            v.ListaTiposInformes->setCurrentRow(0);
            QTest::keyClick(&v, Qt::Key_F2);
            break;
        case Orden::Modificar:
            QTest::keyClick(&v, Qt::Key_F5);
            break;
        case Orden::Borrar:
            QTest::keyClick(&v, Qt::Key_F9);
            break;
        }
        EXPECT_TRUE(guion.allUsed());
        // The text is compared only if some dialog was seen, since last() may not be called on an
        // empty list; a missing dialog is already reported by allUsed.
        if (caso.borrada && !guion.seen().isEmpty()) {
            EXPECT_EQ(guion.seen().last().text,
                      QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
        }
        EXPECT_FALSE(v.isVisible()) << "the window closes";
        // The one row is ALTA. It stays even in the rounds where the consultation is deleted,
        // because the other workstation's deletion leaves the reports in place here.
        EXPECT_EQ(filas(QStringLiteral("InformesPacientes")), 1) << "nothing added or deleted";
        EXPECT_EQ(textoGuardado(QStringLiteral("ALTA")), QStringLiteral("Texto")) << "nothing changed";
        EXPECT_EQ(contador(QStringLiteral("NUMERO_INFORME")).toInt(), 3) << "no number used";
        // A refusal in the middle of a write must leave neither the report's lock nor a
        // transaction open, or the next command on this connection would run inside it.
        EXPECT_FALSE(editando(*datos->InformesPacientes));
        EXPECT_FALSE(datos->Database1->InTransaction());
        // Ends this round's window, already closed by the refusal, before its tables are emptied
        // for the next.
        informes.reset();
    }
}

TEST_P(InformesTest, ALayoutThatCannotBeReadGivesMessage41AndTheTextStays)
{
    informe(QStringLiteral("ALTA"), QStringLiteral("3"), QStringLiteral("Texto"));
    // With CHECK_EMPRESA false the report prints with the layout that carries the company, and
    // that is the file removed below. With true the other layout would be used and the print would
    // not fail.
    ponerEmpresa({{"CHECK_EMPRESA", false}});
    ASSERT_TRUE(
        QFile::remove(QDir(folder.localDataDir()).filePath(QStringLiteral("Impreso Pacientes2.rtm"))));
    TInformesPacientes& v = lista();
    ScriptedDialogs guion;
    alAbrir<TInformePaciente>(guion, [&](TInformePaciente& editor) {
        escribirAlFinal(editor.Texto, QStringLiteral(" escrito"));
        // The failed print gives message 41 and goes back to the editor, which stays open with the
        // typed words; Esc then stores "Texto escrito" as usual.
        QTest::keyClick(&editor, Qt::Key_F3);
        EXPECT_TRUE(editor.isVisible());
    });
    guion.onMessageNumber(41);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(textoGuardado(QStringLiteral("ALTA")), QStringLiteral("Texto escrito"));
}

TEST_P(InformesTest, InTheInformationModeTheCommandsDescribeThemselves)
{
    tipo(QStringLiteral("ALTA"));
    TInformesPacientes& v = lista();
    ui::InformationMode::setOn(true);
    const struct
    {
        ui::FunctionKeyButton* boton;
        const char* texto;
    } casos[] = {
        {v.BotonAnadir,
         "Botón utilizado para añadir el informe, seleccionado en la lista inferior, al paciente. "
         "La tecla de función asignada es F2"},
        {v.BotonModificar, "Botón utilizado para ver o modificar el texto de un informe, seleccionado en la "
                           "lista superior, en un editor. La tecla de función asignada es F5"},
        {v.BotonBorrar,
         "Botón utilizado para borrar un informe de la lista del paciente. La tecla de función "
         "asignada es F9"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        // There are no reports, so if the commands ran, the first click would add ALTA and leave a
        // row behind. The balloon has to change with each button, and the table has to stay empty.
        caso.boton->click();
        EXPECT_EQ(v.balloon()->text(), QString::fromUtf8(caso.texto));
    }
    EXPECT_EQ(filas(QStringLiteral("InformesPacientes")), 0) << "described, not run";
}

// TEST_P only defines the tests; this line makes them run, once for each engine.
VELMORA_ENGINE_TESTS(InformesTest);

} // namespace
} // namespace velmora::test
