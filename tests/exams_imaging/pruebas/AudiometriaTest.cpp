// The audiometry of a consultation: its number, the record made on the first opening (also by two
// workstations at once), the window's thresholds, tests and Ctrl+arrow moves, and the hand-off to
// the outside audiogram program.
#include "PruebasFixture.h"

#include "core/ModuloConsultas.h"
#include "exams_imaging/Audiometria.h"
#include "exams_imaging/ConAudiometria.h"
#include "exams_imaging/ConPruebasConsulta.h"
#include "exams_imaging/VentanasExploraciones.h"
#include "platform/os/IniFile.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <gtest/gtest.h>

#include <functional>

namespace velmora::test {

namespace {

// Day 10, month 12, year 26 and patient code 00042 joined together: the number due for the
// consultation that these tests use.
const QString kNumero = QStringLiteral("10122600042");

} // namespace

TEST(NumeroAudiometria, DayMonthAndTwoDigitYearThenThePatientCodeWithinSixteenCharacters)
{
    EXPECT_EQ(audiometria::numeroAudiometria(QDate(2026, 12, 10), QStringLiteral("00042")), kNumero);
    // The date takes six characters, so a code of ten fills the sixteen exactly. With eleven the
    // total would be 17, and the last digit of the code is dropped: "12345678901" gives the same
    // number as "1234567890".
    EXPECT_EQ(audiometria::numeroAudiometria(QDate(2004, 3, 7), QStringLiteral("1234567890")),
              QStringLiteral("0703041234567890"));
    EXPECT_EQ(audiometria::numeroAudiometria(QDate(2004, 3, 7), QStringLiteral("12345678901")),
              QStringLiteral("0703041234567890"));
}

TEST(PruebasAudiometria, WeberAndRinneGoRoundTheirValues)
{
    QString weber;
    QStringList vistos;
    // Starts from an empty value, as in a new record, and feeds each result back in. The fourth
    // step returns to MAYOR, so the round has three values and does not come back to empty; Rinne
    // does the same with two.
    for (int i = 0; i < 4; ++i)
        vistos << (weber = audiometria::siguienteWeber(weber));
    EXPECT_EQ(vistos, (QStringList{"MAYOR", "MENOR", "IGUAL", "MAYOR"}));
    QString rinne;
    vistos.clear();
    for (int i = 0; i < 3; ++i)
        vistos << (rinne = audiometria::siguienteRinne(rinne));
    EXPECT_EQ(vistos, (QStringList{"MAS", "MENOS", "MAS"}));
}

class AudiometriaTest : public PruebasTest
{
protected:
    void SetUp() override
    {
        PruebasTest::SetUp();
        if (!datos)
            return;
        registrarVentanasExploraciones();
        ModoAudiometria = QStringLiteral("SI");
        datos->Audiometrias->Open();
    }

    qint64 audiometrias() { return filas(datos->Audiometrias->definition().name); }
    // Selects by patient alone, which is enough while the patient has a single consultation in the
    // test.
    QString numeroEnConsulta()
    {
        return datos->Database1
            ->scalar(QStringLiteral("SELECT NUMERO_AUDIOMETRIA FROM Consulta WHERE CODIGO_PACIENTE = ?"),
                     {kPaciente})
            .toString();
    }
    QVariant guardado(const QString& campo)
    {
        // The column name goes through identifier() because names such as 125AD begin with a
        // digit, which plain SQL does not accept as a name. The value comes from the table, so a
        // text still waiting in an edit does not count.
        return datos->Database1->scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE NUMERO_AUDIOMETRIA = ?")
                .arg(datos->Database1->identifier(campo), datos->Audiometrias->definition().name),
            {kNumero});
    }

    // Opens the audiometry from the explorations window (F5) and runs `hacer` in it; `hacer` leaves
    // it open or closed.
    void conAudiometria(const std::function<void(TAudiometria&)>& hacer)
    {
        TPruebasConsulta pruebas;
        ASSERT_TRUE(showActive(pruebas));
        ASSERT_TRUE(pruebas.BAudio->isVisible());
        ScriptedDialogs guion;
        // The script has to be ready before F5 is pressed, because the dialog opens and ends
        // within that key press. What `hacer` checks therefore runs while the explorations window
        // is still open behind it.
        guion.onDialog(QStringLiteral("TAudiometria"), [&](QDialog& d) {
            auto& a = static_cast<TAudiometria&>(d);
            EXPECT_TRUE(showActive(a));
            hacer(a);
            // Escape is sent just when `hacer` left the window open. On return the audiometry is
            // closed, and the tests can read what closing it stored.
            if (a.isVisible())
                QTest::keyClick(&a, Qt::Key_Escape);
            return int(QDialog::Accepted);
        });
        QTest::keyClick(&pruebas, Qt::Key_F5);
        EXPECT_TRUE(guion.allUsed());
        pruebas.close();
    }

    static ui::DBEdit* umbral(TAudiometria& a, const char* nombre)
    {
        auto* edit = a.findChild<ui::DBEdit*>(QString::fromLatin1(nombre));
        EXPECT_NE(edit, nullptr) << nombre;
        return edit;
    }

    // A stand-in for the audiogram program: it writes the folder it runs in and the two keys it
    // reads from "Sistema.ini" into "arranque.txt".
    QString programaSustituto()
    {
        const QString ruta = QDir(folder.programDir()).filePath(QStringLiteral("Audiometria.exe"));
        // The output goes to "arranque.tmp" and is renamed at the end, so a test that waits for
        // "arranque.txt" does not read it half written. Removing the carriage returns lets the
        // text be compared with plain line ends.
        writeFile(ruta,
                  "#!/bin/sh\n"
                  "{ pwd -P; grep '^Audiometria=' Sistema.ini; grep '^PacienteAudiometria=' Sistema.ini; } "
                  "| tr -d '\\r' > arranque.tmp && mv arranque.tmp arranque.txt\n");
        // The script is started through its first line like a program, which requires the execute
        // permission.
        QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QDir(folder.programDir()).filePath(QStringLiteral("arranque.txt"));
    }
};

TEST_P(AudiometriaTest, TheFirstOpeningNumbersTheConsultationAndMakesOneRowLaterOnesAppendNothing)
{
    EXPECT_EQ(audiometria::prepararAudiometria(*datos, kPaciente, kFecha), kNumero);
    EXPECT_EQ(numeroEnConsulta(), kNumero);
    EXPECT_EQ(audiometrias(), 1);
    // The second call must recognise the number written by the first: it returns the same one and
    // the table still has one row.
    EXPECT_EQ(audiometria::prepararAudiometria(*datos, kPaciente, kFecha), kNumero);
    EXPECT_EQ(audiometrias(), 1);
}

TEST_P(AudiometriaTest, AConsultationHoldingACausaBajaStatusGetsItsOwnRowAndKeepsItsStatus)
{
    datos->Consulta->Edit();
    // The field can hold a status instead of a number. The "2" must survive, so the returned
    // number is worked out from the date and the patient and not read from the field; the second
    // call further down finds its row by that number too.
    datos->ConsultaNUMERO_AUDIOMETRIA->setAsString(QStringLiteral("2"));
    datos->Consulta->Post();
    EXPECT_EQ(audiometria::prepararAudiometria(*datos, kPaciente, kFecha), kNumero);
    EXPECT_EQ(numeroEnConsulta(), QStringLiteral("2"));
    EXPECT_EQ(guardado(QStringLiteral("NUMERO_AUDIOMETRIA")).toString(), kNumero);
    audiometria::prepararAudiometria(*datos, kPaciente, kFecha);
    EXPECT_EQ(audiometrias(), 1);
}

TEST_P(AudiometriaTest, TwoWorkstationsOpeningTheFirstTimeMakeOneRow)
{
    std::unique_ptr<TDatos> otro = segundoPuesto();
    db::Table& consulta = *otro->Consulta;
    consulta.Open();
    consulta.setIndexName({});
    // Places the second workstation on the consultation before the first one numbers it, so that
    // it holds the field as empty. Without this it would meet the number at its first look, and
    // the case of two first openings would not arise.
    consulta.SetRange({kPaciente, kFecha}, {kPaciente, kFecha});
    consulta.First();
    ASSERT_TRUE(otro->ConsultaNUMERO_AUDIOMETRIA->AsString().isEmpty()) << "both see it without audiometry";
    audiometria::prepararAudiometria(*datos, kPaciente, kFecha);
    EXPECT_EQ(audiometria::prepararAudiometria(*otro, kPaciente, kFecha), kNumero);
    EXPECT_EQ(audiometrias(), 1);
    EXPECT_EQ(numeroEnConsulta(), kNumero);
}

TEST_P(AudiometriaTest, TheWindowShowsAnEmptyRecordAndStoresThresholdsAsTheRuleSays)
{
    conAudiometria([&](TAudiometria& a) {
        EXPECT_EQ(a.windowTitle(), QStringLiteral(" Audiometría del paciente JUAN MUÑOZ GARCÍA. 10/12/2026"));
        // -1 is the index for no picture, which is how a test without a value shows.
        for (PanelEstado* p :
             {a.PanelRinne1, a.PanelRinne2, a.Panel250, a.Panel2000, a.PanelAereaD, a.PanelOseaI})
            EXPECT_EQ(p->imagen(), -1) << p->objectName().toStdString();
        struct Caso
        {
            const char* edit;
            const char* tecleado;
            int mensaje;
            QVariant guardado;
        };
        // The limits are -10 and 120, and both are accepted. One step outside, as with 121 and
        // -11, message 92 appears and the threshold is stored as 0, not as the typed number and
        // not as empty.
        const Caso casos[] = {
            {"AD125", "121", 92, 0},   {"AD250", "-11", 92, 0}, {"AI250", "-10", 0, -10},
            {"OD8000", "120", 0, 120}, {"OI500", "35", 0, 35},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.edit);
            ScriptedDialogs mensaje;
            if (c.mensaje)
                mensaje.onMessageNumber(c.mensaje);
            typeText(umbral(a, c.edit), QString::fromLatin1(c.tecleado));
            // Tab leaves the field, and that is when the value is checked; the message has to be
            // scripted before it.
            QTest::keyClick(umbral(a, c.edit), Qt::Key_Tab);
            EXPECT_TRUE(mensaje.allUsed());
        }
        // Clearing a threshold stores it empty; a text that is no number is refused.
        ui::DBEdit* oi500 = umbral(a, "OI500");
        // OI500 held 35 from the cases above, so this turns a stored number back into an empty
        // one. The check after the window closes expects a null there.
        oi500->setFocus();
        QTest::keyClick(oi500, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(oi500, Qt::Key_Delete);
        QTest::keyClick(oi500, Qt::Key_Tab);
        // Letters never enter a threshold: nothing is stored and nothing is asked.
        ScriptedDialogs nada;
        typeText(umbral(a, "AI125"), QStringLiteral("abc"));
        EXPECT_TRUE(umbral(a, "AI125")->text().isEmpty());
        QTest::keyClick(umbral(a, "AI125"), Qt::Key_Tab);
        EXPECT_TRUE(nada.seen().isEmpty());
    });
    const struct
    {
        const char* campo;
        QVariant valor;
    } esperados[] = {{"125AD", 0},    {"250AD", 0},          {"250AI", -10},
                     {"8000OD", 120}, {"500OI", QVariant()}, {"125AI", QVariant()}};
    for (const auto& e : esperados) {
        SCOPED_TRACE(e.campo);
        const QVariant v = guardado(QString::fromLatin1(e.campo));
        // Null and 0 are compared apart because toInt() of a null also gives 0. Without this line
        // a cleared OI500 could not be told from the 0 that a refused AD125 leaves.
        EXPECT_EQ(v.isNull(), e.valor.isNull());
        if (!e.valor.isNull()) {
            EXPECT_EQ(v.toInt(), e.valor.toInt());
        }
    }
    EXPECT_EQ(audiometrias(), 1);
}

TEST_P(AudiometriaTest, ClicksOnTheTestPanelsGoRoundTheirValuesAndReopeningShowsThem)
{
    conAudiometria([&](TAudiometria& a) {
        QStringList weber;
        for (int i = 0; i < 4; ++i) {
            // A click stores its value at once: the table is read after each one while the window
            // is still open.
            QTest::mouseClick(a.Panel500, Qt::LeftButton);
            weber << guardado(QStringLiteral("WEBER500")).toString();
        }
        EXPECT_EQ(weber, (QStringList{"MAYOR", "MENOR", "IGUAL", "MAYOR"}));
        QStringList rinne;
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(a.PanelRinne2, Qt::LeftButton);
            rinne << guardado(QStringLiteral("RINNE_DERECHO")).toString();
        }
        EXPECT_EQ(rinne, (QStringList{"MAS", "MENOS", "MAS"}));
        QTest::mouseClick(a.PanelOseaI, Qt::LeftButton);
        EXPECT_TRUE(guardado(QStringLiteral("ENMASCARAMIENTO_OI")).toBool());
        EXPECT_EQ(a.PanelOseaI->imagen(), 0);
        QTest::mouseClick(a.PanelOseaI, Qt::LeftButton);
        EXPECT_FALSE(guardado(QStringLiteral("ENMASCARAMIENTO_OI")).toBool());
        EXPECT_EQ(a.PanelOseaI->imagen(), -1);
        // Two clicks take Rinne from empty through MAS to MENOS, and a single one ticks
        // PanelAereaD below. These values are left in the record for the reopened window to show.
        QTest::mouseClick(a.PanelRinne1, Qt::LeftButton);
        QTest::mouseClick(a.PanelRinne1, Qt::LeftButton);
        EXPECT_EQ(guardado(QStringLiteral("RINNE_IZQUIERDO")).toString(), QStringLiteral("MENOS"));
        QTest::mouseClick(a.PanelAereaD, Qt::LeftButton);
    });
    conAudiometria([&](TAudiometria& a) {
        // The picture follows the stored value: MAYOR on Panel500 gives 0, MENOS on PanelRinne1
        // gives 1 and a ticked mask gives 0. PanelOseaI was ticked and unticked, and Panel250 was
        // not touched, so both have none.
        EXPECT_EQ(a.Panel500->imagen(), 0);
        EXPECT_EQ(a.PanelRinne1->imagen(), 1);
        EXPECT_EQ(a.PanelAereaD->imagen(), 0);
        EXPECT_EQ(a.PanelOseaI->imagen(), -1);
        EXPECT_EQ(a.Panel250->imagen(), -1);
    });
    EXPECT_EQ(audiometrias(), 1);
}

TEST_P(AudiometriaTest, CtrlArrowsMoveAcrossTheThresholdGrid)
{
    conAudiometria([&](TAudiometria& a) {
        const auto e = [&](const char* nombre) { return static_cast<QWidget*>(umbral(a, nombre)); };
        // The rows run AD, AI, OD, OI, with the frequencies rising from left to right. Right and
        // Down go round from the end to the start: OI8000 leads to AD125 and OI6000 down to
        // AD6000. Left and Up stop at the first cell and the first row, where nullptr stands for
        // no move.
        expectCtrlArrowMoves({
            {e("AD125"), Qt::Key_Right, e("AD250")},
            {e("AD8000"), Qt::Key_Right, e("AI125")},
            {e("OI8000"), Qt::Key_Right, e("AD125")},
            {e("AI125"), Qt::Key_Left, e("AD8000")},
            {e("AD125"), Qt::Key_Left, nullptr},
            {e("AD1000"), Qt::Key_Up, nullptr},
            {e("OD1000"), Qt::Key_Up, e("AI1000")},
            {e("AD3000"), Qt::Key_Down, e("AI3000")},
            {e("OI6000"), Qt::Key_Down, e("AD6000")},
        });
    });
}

TEST_P(AudiometriaTest, AReadOnlyConsultationShowsTheRecordWithEverythingDisabled)
{
    ConsultaSoloLectura = 1;
    // The program is put in place although it must not run. If it were absent, a missing
    // "arranque.txt" would not show that F2 did nothing.
    const QString arranque = programaSustituto();
    conAudiometria([&](TAudiometria& a) {
        for (QWidget* w : std::initializer_list<QWidget*>{a.BotonDatos, a.GrupoRinne, a.GrupoWeber,
                                                          a.GrupoEnmascaramiento, a.PanelDatos})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // F2 and the click are sent in spite of the disabled controls, to check that neither gets
        // round them. DATOS and WEBER250 must still be null afterwards.
        QTest::keyClick(&a, Qt::Key_F2);
        QTest::mouseClick(a.Panel250, Qt::LeftButton);
    });
    EXPECT_EQ(audiometrias(), 1) << "the record is made even for a read-only consultation";
    EXPECT_TRUE(guardado(QStringLiteral("DATOS")).isNull());
    EXPECT_TRUE(guardado(QStringLiteral("WEBER250")).isNull());
    EXPECT_FALSE(QFileInfo::exists(arranque));
}

TEST_P(AudiometriaTest, OpeningWritesTheKeysAndVerAudiometriaStartsTheProgramInTheProgramFolder)
{
    const QString arranque = programaSustituto();
    const QString titulo = QStringLiteral(" Audiometría del paciente JUAN MUÑOZ GARCÍA. 10/12/2026");
    {
        os::IniFile ini(QDir(folder.programDir()).filePath(QStringLiteral("Sistema.ini")));
        // A key of the same section that has nothing to do with the audiometry; reading it back
        // later shows that opening the window adds its two keys and keeps the rest of the file.
        ini.writeString(QStringLiteral("Sesion"), QStringLiteral("Datos"), QStringLiteral("/datos"));
        ASSERT_TRUE(ini.save());
    }
    conAudiometria([&](TAudiometria& a) {
        os::IniFile ini(QDir(folder.programDir()).filePath(QStringLiteral("Sistema.ini")));
        ASSERT_TRUE(ini.load());
        EXPECT_EQ(ini.readString(QStringLiteral("Sesion"), QStringLiteral("Audiometria")), kNumero);
        // Read back as Windows reads it, without the blanks around the value.
        EXPECT_EQ(ini.readString(QStringLiteral("Sesion"), QStringLiteral("PacienteAudiometria")),
                  titulo.trimmed());
        EXPECT_EQ(ini.readString(QStringLiteral("Sesion"), QStringLiteral("Datos")),
                  QStringLiteral("/datos"));
        QTest::keyClick(&a, Qt::Key_F2);
        EXPECT_TRUE(a.isVisible()) << "the window stays open";
    });
    EXPECT_TRUE(guardado(QStringLiteral("DATOS")).toBool());
    // The program is a separate process that goes on after F2 returns, so its file may appear a
    // little later.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(arranque); }));
    // `pwd -P` resolves symbolic links, so the expected folder must be the canonical path. The
    // title is compared with its leading blank because grep prints the raw line, while readString
    // above gave it trimmed.
    EXPECT_EQ(QString::fromUtf8(readFile(arranque)),
              QFileInfo(folder.programDir()).canonicalFilePath() + QStringLiteral("\nAudiometria=") +
                  kNumero + QStringLiteral("\nPacienteAudiometria=") + titulo + QStringLiteral("\n"));
}

TEST_P(AudiometriaTest, WhenTheProgramCannotStartTheMarkStaysAsItWasAndThePersonIsTold)
{
    conAudiometria([&](TAudiometria& a) {
        ScriptedDialogs aviso;
        aviso.onMessageBox(QMessageBox::Ok);
        QTest::keyClick(&a, Qt::Key_F2);
        EXPECT_TRUE(aviso.allUsed());
        ASSERT_FALSE(aviso.seen().isEmpty());
        EXPECT_TRUE(aviso.seen().first().text.contains(QStringLiteral("Audiometria.exe")));
    });
    EXPECT_TRUE(guardado(QStringLiteral("DATOS")).isNull());
}

VELMORA_ENGINE_TESTS(AudiometriaTest);

} // namespace velmora::test
