// The current history of a consultation, driven as the doctor drives it.
#include "HistoriaFixture.h"

#include "clinical/ConHistoriaActual.h"
#include "clinical/RegistrosConsulta.h"
#include "core/Arranque.h"
#include "platform/os/IniFile.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/Rtf.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Drives the current-history window with simulated keys, clicks and scripted dialogs, then checks
// both what the widgets show and what the database holds. The usual path is consulta, which stores
// a consultation and puts it in hand, then abrir, some input, a close, and historiaGuardada to
// read the stored text back. Window and tests share the tables in datos and globals such as
// FicheroCapturaHistoria, ModoNotasAgenda and HistoriaModificada, so a test sets these before it
// opens the window.
const QDate kFecha(2024, 3, 15);

class HistoriaActualTest : public HistoriaTest
{
protected:
    // The window is destroyed first, so it is no longer alive while the base fixture takes down
    // what it set up.
    void TearDown() override
    {
        ventana.reset();
        HistoriaTest::TearDown();
    }

    // The consultation of kFecha with `historia`, closed by `usuario` (none: open), in hand.
    void consulta(const QString& historia, const QString& usuario = {})
    {
        // An empty historia is stored as a null value rather than as an empty string, so the
        // "empty" cases start from a field that was never filled.
        anadirConsulta(kPaciente, kFecha, QStringLiteral("Dolor de oído"), usuario,
                       {{"CONSULTA", historia.isEmpty() ? QVariant() : historia}});
        enMano(kFecha);
    }

    // Opens the window, with the lock flags of `estado`, as the hub does.
    THistoriaActual& abrir(EstadoConsulta estado = EstadoConsulta::Abierta)
    {
        // The flags are set before the window is constructed, so both its construction and its
        // showing already see the state under test.
        ponerBanderasConsulta(estado);
        // The returned reference is valid only until ventana is reset or reassigned. Assigning
        // over a live window would build the new one before destroying the old, so tests that open
        // several close each one first.
        ventana = std::make_unique<THistoriaActual>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // Closing comes before destruction because destroying a visible widget sends it no close
    // event, and the tests that follow with historiaGuardada depend on what the window does when
    // it closes.
    void cerrar()
    {
        ventana->close();
        ventana.reset();
    }

    // A file beside the test, for import and capture.
    QString ficheroRtf(const QString& nombre, const QByteArray& rtf)
    {
        const QString ruta = folder.path(nombre);
        writeFile(ruta, rtf);
        return ruta;
    }

    // Text saved from the editor carries markup, so it is parsed and compared as plain text. A
    // stored value without markup, such as "ya escrita", comes through unchanged.
    static QString textoDe(const QString& guardado)
    {
        QTextDocument documento;
        documento.setHtml(guardado);
        return documento.toPlainText();
    }

    std::unique_ptr<THistoriaActual> ventana;
};

TEST_P(HistoriaActualTest, ClosingStoresOnlyAChangeAndCopiesItToTheHistoryWhenClosedByTheUser)
{
    struct Caso
    {
        const char* nombre;
        EstadoConsulta estado;
        const char* usuario;
        bool teclea;
        bool copiada; // a snapshot stored with the change
    };
    // The cases cross the two states, closed by the current user and open, with typing and not
    // typing. Only the first expects a row in ConsultaP: a change alone or a close alone is not
    // enough.
    const Caso casos[] = {
        {"closed by me, a key then close", EstadoConsulta::CerradaPropia, "ANA", true, true},
        {"closed by me, close only", EstadoConsulta::CerradaPropia, "ANA", false, false},
        {"open, a key then close", EstadoConsulta::Abierta, "", true, false},
        {"open, close only", EstadoConsulta::Abierta, "", false, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        sinConsultas();
        HistoriaModificada = 0;
        // Counted again in each case and compared as a difference, so a snapshot left by an
        // earlier case does not disturb the next: n rows become n + 1 in the first case and stay
        // at n in the others.
        const QVariant copias = datos->Database1->scalar(QStringLiteral("SELECT COUNT(*) FROM ConsultaP"));
        consulta(QStringLiteral("antes"), QString::fromLatin1(caso.usuario));
        THistoriaActual& v = abrir(caso.estado);
        EXPECT_EQ(v.windowTitle(), QStringLiteral(" Historia actual del paciente "));
        EXPECT_EQ(v.Panel->text(), QStringLiteral("Ana Ruiz Núñez. 15/03/2024"));
        EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("antes"));
        if (caso.teclea) {
            v.Texto->setFocus();
            // Without this the keys would go in at the start of the text; the expected "antes y
            // despues" needs them after "antes".
            v.Texto->moveCursor(QTextCursor::End);
            QTest::keyClicks(v.Texto, QStringLiteral(" y despues"));
        }
        QTest::keyClick(&v, Qt::Key_Escape);
        ventana.reset();
        const QString guardada = historiaGuardada(kFecha);
        // The untouched cases compare the raw stored string, not its plain text: a needless save
        // would add markup around "antes", which textoDe would hide.
        if (caso.teclea)
            EXPECT_EQ(textoDe(guardada), QStringLiteral("antes y despues"));
        else
            EXPECT_EQ(guardada, QStringLiteral("antes")) << "nothing was written";
        EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT COUNT(*) FROM ConsultaP")).toLongLong(),
                  copias.toLongLong() + (caso.copiada ? 1 : 0));
        // The highest AUTO comes first, so the scalar query reads the newest snapshot, the one
        // written by this case.
        if (caso.copiada) {
            EXPECT_EQ(
                textoDe(datos->Database1
                            ->scalar(QStringLiteral("SELECT CONSULTA FROM ConsultaP ORDER BY AUTO DESC"))
                            .toString()),
                QStringLiteral("antes y despues"))
                << "the snapshot holds the change";
        }
        EXPECT_EQ(HistoriaModificada, 0) << "the flag is cleared by the copy written";
        EXPECT_EQ(datos->Consulta->State(), db::DataSetState::Browse);
    }
}

TEST_P(HistoriaActualTest, AConsultationClosedByAnotherUserIsOnlyShown)
{
    consulta(QStringLiteral("de Luis"), QStringLiteral("LUIS"));
    FicheroCapturaHistoria = ficheroRtf(QStringLiteral("plantilla.rtf"), "{\\rtf1\\ansi plantilla\\par}");
    // Nothing is scripted here, so the check on seen() at the end proves that neither the typing
    // nor the two function keys brought up a dialog.
    ScriptedDialogs guion;
    THistoriaActual& v = abrir(EstadoConsulta::SoloLectura);
    EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("de Luis")) << "no capture into a closed consultation";
    EXPECT_TRUE(v.Texto->isReadOnly());
    EXPECT_FALSE(v.Panel2->isEnabled());
    EXPECT_FALSE(v.Panel2->isVisible()) << "the editor takes the bar's place";
    EXPECT_FALSE(v.BotonImportar->isEnabled());
    EXPECT_FALSE(v.BotonImprimirHistoria->isEnabled());
    v.Texto->setFocus();
    QTest::keyClicks(v.Texto, QStringLiteral("x"));
    // F4 is the import and F3 the print; both keys are tried because a disabled button does not by
    // itself show that its shortcut is off as well.
    QTest::keyClick(&v, Qt::Key_F4);
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("de Luis"));
    EXPECT_EQ(datos->Consulta->State(), db::DataSetState::Browse);
    cerrar();
    EXPECT_EQ(historiaGuardada(kFecha), QStringLiteral("de Luis"));
    EXPECT_TRUE(guion.seen().isEmpty()) << "no dialog, no message";
}

TEST_P(HistoriaActualTest, TheCaptureFileFillsOnlyAnEmptyHistoryAndTurnsTheImportOff)
{
    // In RTF, \'f3 is the byte for ó and \par ends a paragraph, so this reads as "Anamnesis:", a
    // line break and "Exploración:". The last \par adds no further line to the expected text.
    FicheroCapturaHistoria = ficheroRtf(QStringLiteral("plantilla.rtf"),
                                        "{\\rtf1\\ansi {\\b Anamnesis:}\\par Exploraci\\'f3n:\\par}");
    struct Caso
    {
        const char* nombre;
        QString historia;
        QString mostrada;
    };
    for (const Caso& caso : {Caso{"empty", QString(), QStringLiteral("Anamnesis:\nExploración:")},
                             Caso{"filled", QStringLiteral("ya escrita"), QStringLiteral("ya escrita")}}) {
        SCOPED_TRACE(caso.nombre);
        sinConsultas();
        consulta(caso.historia);
        ScriptedDialogs guion;
        THistoriaActual& v = abrir();
        EXPECT_EQ(v.Texto->toPlainText(), caso.mostrada);
        QTest::keyClick(&v, Qt::Key_F4); // the import does nothing while a file is captured
        EXPECT_TRUE(guion.seen().isEmpty());
        cerrar();
        // Nothing is typed in either case. The captured text is therefore stored by closing alone,
        // while the filled history comes back as it was.
        EXPECT_EQ(textoDe(historiaGuardada(kFecha)), caso.mostrada);
    }
}

TEST_P(HistoriaActualTest, ACaptureFileThatCannotBeReadGivesMessage17)
{
    // The path is never written to, so the read fails. The message is scripted before abrir
    // because it appears while the window opens.
    FicheroCapturaHistoria = folder.path(QStringLiteral("borrada.rtf"));
    consulta(QString());
    ScriptedDialogs guion;
    guion.onMessageNumber(17);
    abrir();
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(ventana->Texto->toPlainText(), QString());
    cerrar();
    // A null QString equals an empty one, so this holds whether the field is still null or holds
    // an empty string.
    EXPECT_EQ(historiaGuardada(kFecha), QString());
}

// One window goes through three rounds in a fixed order: cancel, import without capture, import
// with capture. The capturing round has to be last, because a captured file turns the import off.
TEST_P(HistoriaActualTest, ImportReplacesTheHistoryAndMayCaptureItEveryTime)
{
    const QString ini = rutaSistemaIni(folder.programDir());
    // The file starts with a comment, a second section and a key containing a space, so the checks
    // below can tell whether writing the capture setting disturbs anything else.
    writeFile(ini,
              "; ajustes\r\n[Sesion]\r\nDatos=/srv/datos\r\nFICHERO LOG=NO\r\n[Otra]\r\nclave=valor\r\n");
    const QString plantilla = ficheroRtf(QStringLiteral("plantilla.rtf"), "{\\rtf1\\ansi Otitis \\'f1\\par}");
    consulta(QStringLiteral("antes"));
    THistoriaActual& v = abrir();

    {
        SCOPED_TRACE("cancelled: nothing changes and nothing is asked");
        ScriptedDialogs guion;
        guion.onFile(QString());
        QTest::keyClick(&v, Qt::Key_F4);
        EXPECT_TRUE(guion.allUsed());
        // One dialog seen means only the file selection appeared; question 39 comes after a file
        // has been accepted.
        EXPECT_EQ(guion.seen().size(), 1);
        EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("antes"));
        EXPECT_EQ(datos->Consulta->State(), db::DataSetState::Browse);
    }
    {
        SCOPED_TRACE("accepted, answered no");
        ScriptedDialogs guion;
        guion.onFile(plantilla);
        guion.onMessageNumber(39, QDialog::Rejected);
        QTest::keyClick(&v, Qt::Key_F4);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("Otitis ñ"));
        EXPECT_EQ(FicheroCapturaHistoria, QStringLiteral("NO"));
    }
    {
        SCOPED_TRACE("accepted, answered yes");
        ScriptedDialogs guion;
        guion.onFile(plantilla);
        guion.onMessageNumber(39, QDialog::Accepted);
        QTest::keyClick(&v, Qt::Key_F4);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(FicheroCapturaHistoria, plantilla);
    }
    // A fresh object reads the file from disk, so the checks cover what was really written and not
    // only the global. The assertion stops the test if it cannot be loaded.
    os::IniFile ajustes(ini);
    ASSERT_TRUE(ajustes.load());
    EXPECT_EQ(ajustes.readString(QStringLiteral("Sesion"), QStringLiteral("CAPTURAR HISTORIAL")), plantilla);
    EXPECT_EQ(ajustes.readString(QStringLiteral("Sesion"), QStringLiteral("Datos")),
              QStringLiteral("/srv/datos"));
    EXPECT_EQ(ajustes.readString(QStringLiteral("Sesion"), QStringLiteral("FICHERO LOG")),
              QStringLiteral("NO"));
    EXPECT_EQ(ajustes.readString(QStringLiteral("Otra"), QStringLiteral("clave")), QStringLiteral("valor"));
    EXPECT_TRUE(readFile(ini).startsWith("; ajustes")) << "comments stay";
    cerrar();
    // The template was imported twice, yet its text is stored once, which shows that an import
    // replaces the content instead of adding to it.
    EXPECT_EQ(textoDe(historiaGuardada(kFecha)), QStringLiteral("Otitis ñ"));
}

TEST_P(HistoriaActualTest, AKeystrokeOnAHistoryHeldElsewhereGivesMessage53AndChangesNothing)
{
    consulta(QStringLiteral("antes"));
    auto puesto2 = segundoPuesto();
    // The second workstation keeps the record in edit from here until Cancel near the end, so
    // every attempt by the window to edit it meets a held record.
    db::Table& ajena = *puesto2->Consulta;
    ajena.Open();
    ajena.Edit();
    THistoriaActual& v = abrir();
    ScriptedDialogs guion;
    guion.onMessageNumber(53);
    v.Texto->setFocus();
    QTest::keyClicks(v.Texto, QStringLiteral("x"));
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("antes"));
    EXPECT_EQ(datos->Consulta->State(), db::DataSetState::Browse);
    {
        // The import of a file meets the same lock.
        ScriptedDialogs importar;
        importar.onFile(ficheroRtf(QStringLiteral("plantilla.rtf"), "{\\rtf1\\ansi plantilla\\par}"));
        importar.onMessageNumber(53);
        QTest::keyClick(&v, Qt::Key_F4);
        EXPECT_TRUE(importar.allUsed()) << "and no question follows";
        EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("antes"));
    }
    // The window closes while the other workstation still holds the record: with no change
    // accepted, closing has nothing to store and no extra message is scripted.
    cerrar();
    ajena.Cancel();
    EXPECT_EQ(historiaGuardada(kFecha), QStringLiteral("antes"));
}

// Another workstation closes the consultation after the window opened and before the first
// keystroke: a close by another user takes no typing; one by the same user leaves it editable.
TEST_P(HistoriaActualTest, AConsultationClosedElsewhereAfterOpeningTakesNoTypingFromAnotherUser)
{
    struct Caso
    {
        const char* cerrador;
        bool admitida;
    };
    auto puesto2 = segundoPuesto();
    for (const Caso caso : {Caso{"LUIS", false}, Caso{"ANA", true}}) {
        SCOPED_TRACE(caso.cerrador);
        sinConsultas();
        consulta(QStringLiteral("antes"));
        // The window opens while the consultation is still open and the close arrives afterwards,
        // so the state it opened with is out of date and the first keystroke has to find out.
        THistoriaActual& v = abrir();
        cerrarEnOtroPuesto(*puesto2, kPaciente, kFecha, QString::fromLatin1(caso.cerrador));
        ScriptedDialogs guion;
        // Two characters are typed but message 124 is scripted once: the first keystroke is
        // refused and leaves the editor read-only, so the second raises nothing.
        if (!caso.admitida)
            guion.onMessageNumber(124);
        v.Texto->setFocus();
        v.Texto->moveCursor(QTextCursor::End);
        QTest::keyClicks(v.Texto, QStringLiteral(" y"));
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(v.Texto->isReadOnly(), !caso.admitida);
        EXPECT_EQ(v.BotonImportar->isEnabled(), caso.admitida);
        QTest::keyClick(&v, Qt::Key_Escape);
        ventana.reset();
        if (caso.admitida)
            EXPECT_EQ(textoDe(historiaGuardada(kFecha)), QStringLiteral("antes y"));
        else
            EXPECT_EQ(historiaGuardada(kFecha), QStringLiteral("antes")) << "nothing was written";
        // Whether or not the typing was stored, the user who closed the consultation must remain;
        // saving "antes y" must not reopen it or change its owner.
        EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT USUARIO FROM Consulta")).toString(),
                  QString::fromLatin1(caso.cerrador));
        EXPECT_EQ(datos->Consulta->State(), db::DataSetState::Browse);
        EXPECT_FALSE(datos->Consulta->AfterEdit) << "the window leaves the table as it found it";
    }
}

TEST_P(HistoriaActualTest, ThePrintCarriesTheCompanysHeaderUnlessTheCompanyHidesIt)
{
    // The history has bold markup in mid-sentence, so finding the whole sentence in the printed
    // text shows that formatting neither splits it nor prints as tags.
    consulta(QStringLiteral("<p>Otalgia <b>derecha</b> de dos días.</p>"));
    for (const bool sinDatos : {false, true}) {
        SCOPED_TRACE(sinDatos ? "without the company's data" : "with the company's data");
        ponerSinDatosEmpresa(sinDatos);
        THistoriaActual& v = abrir();
        // The helper runs the F3 key press through the lambda and returns the text of the
        // resulting PDF.
        const QString texto = textoImpreso(folder.path(QStringLiteral("historia.pdf")),
                                           [&v] { QTest::keyClick(&v, Qt::Key_F3); });
        EXPECT_TRUE(texto.contains(QStringLiteral("Historia Actual del paciente: Ana Ruiz Núñez")))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Otalgia derecha de dos días."))) << texto.toStdString();
        // Comparing with !sinDatos checks both directions: the company name must appear in the
        // first pass and be absent in the second, while the patient heading appears in both.
        EXPECT_EQ(texto.contains(QStringLiteral("Clínica Núñez")), !sinDatos) << texto.toStdString();
        EXPECT_EQ(datos->Consulta->RecordCount(), 1) << "Consulta keeps the hub's range";
        cerrar();
    }
}

TEST_P(HistoriaActualTest, TheAgendaNotesEditionNamesTheBirthDateOrItsAbsence)
{
    ModoNotasAgenda = QStringLiteral("SI");
    consulta(QStringLiteral("antes"));
    {
        ScriptedDialogs guion;
        // At this point the patient has no birth date, so opening gives message 129 and the panel
        // starts directly with the name.
        guion.onMessageNumber(129);
        abrir();
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(ventana->Panel->text(), QStringLiteral("Ana Ruiz Núñez. 15/03/2024"));
        cerrar();
    }
    datos->Pacientes->Open();
    // Edit works on the current record, so the test stops here if the patient is not found instead
    // of giving the birth date to someone else.
    ASSERT_TRUE(datos->Pacientes->Locate(QStringLiteral("CODIGO_PACIENTE"), {kPaciente}));
    datos->Pacientes->Edit();
    datos->PacientesFECHA_NACIMIENTO->setAsDate(QDate(1980, 5, 2));
    datos->Pacientes->Post();
    ScriptedDialogs guion;
    abrir();
    EXPECT_TRUE(guion.seen().isEmpty());
    // The birth date is shown day first, so 2 May 1980 becomes "02/05/1980" ahead of the name.
    // This window is left open for TearDown to destroy.
    EXPECT_EQ(ventana->Panel->text(), QStringLiteral("02/05/1980 Ana Ruiz Núñez. 15/03/2024"));
}

TEST_P(HistoriaActualTest, InTheInformationModeTheCommandsDescribeThemselves)
{
    consulta(QStringLiteral("antes"));
    THistoriaActual& v = abrir();
    ScriptedDialogs guion;
    // While the mode is on, a click shows the button's description in the balloon instead of
    // running its command; the empty seen() below confirms that no file dialog opened.
    ui::InformationMode::setOn(true);
    v.BotonImportar->click();
    EXPECT_EQ(v.balloon()->text(),
              QStringLiteral(
                  "Botón utilizado para importar un historial ya realizado o una plantilla(documento.rtf) "
                  "sobre la que realizar el historial. La tecla de función asignada es F4"));
    v.BotonImprimirHistoria->click();
    EXPECT_EQ(
        v.balloon()->text(),
        QStringLiteral(
            "Botón que imprime la historia actual activa en pantalla. La tecla de función asignada es F3"));
    EXPECT_TRUE(guion.seen().isEmpty());
    // The mode is static and outlives the window, so leaving it on would change what buttons do in
    // later tests.
    ui::InformationMode::setOn(false);

    // Ctrl+Right in the editor goes to "Salir".
    v.Texto->setFocus();
    // A text editor normally uses this key to move one word to the right; here it must move the
    // focus out of the editor instead.
    QTest::keyClick(v.Texto, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), v.BotonSalir);
}

// Tests written with TEST_P run only for the parameters an instantiation supplies, which this line
// provides for the whole fixture.
VELMORA_ENGINE_TESTS(HistoriaActualTest);

} // namespace
} // namespace velmora::test
