// The patient search dialog driven as a person drives it: its captions and options, the option
// remembered for the run, F2, the key look-ups that close it at once, the result list chosen
// with the keyboard, message 57, and what it leaves behind when it closes.
#include "patients_agenda/ConBusquedaPacientes.h"
#include "BusquedaFixture.h"
#include "core/ConMain.h"
#include "patients_agenda/VentanasPacientesAgenda.h"
#include "platform/db/Query.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace velmora;
using velmora::test::BusquedaTest;
using velmora::test::ScriptedDialogs;

namespace {

// Opens the real search dialog and works it with key presses and clicks, then checks the focus,
// the list, the messages and the patient in hand. Text goes through teclear into Edit1, and F2 or
// the button starts the search; from there a key match closes the dialog, a query match fills the
// list, and a miss shows message 57. The dialog uses the same data module and queries as the
// fixture, so what it leaves behind is read from datos and consultas. Most tests show the dialog
// and wait for it to be active first, since focus and key presses depend on that.
class ConBusquedaPacientesTest : public BusquedaTest
{
protected:
    void SetUp() override
    {
        BusquedaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        abrirPacientesComo(QStringLiteral("Paciente"));
        anadirPaciente(QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("GARCÍA LÓPEZ"),
                       {{QStringLiteral("TELEFONO"), QStringLiteral("912345678")}});
        anadirPaciente(QStringLiteral("00002"), QStringLiteral("LUIS"), QStringLiteral("GARRIDO NÚÑEZ"));
        anadirPaciente(QStringLiteral("00003"), QStringLiteral("MARÍA"), QStringLiteral("Núñez Pérez"));
        // Patient 00003 does not match "gar", so after such a search the patient in hand tells
        // whether a row was really chosen.
        ponerPacienteActual(*datos, QStringLiteral("00003"));
    }

    // Types one character at a time, so that the field's own key handling runs as it would for a
    // person, which setText would bypass.
    static void teclear(QLineEdit* edit, const QString& texto)
    {
        edit->setFocus();
        edit->clear();
        // Letters beyond ASCII (ñ, accents) have no key of their own in QTest: they go as text.
        for (const QChar c : texto) {
            // The limit is the end of ASCII: n (110) goes as a real key click, while ñ (241) goes
            // as an event that carries its text.
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // Focus may change only once pending events have been handled, so this waits for it instead of
    // looking once.
    static bool conFoco(QWidget* control)
    {
        return test::waitFor([control] { return control->hasFocus(); });
    }
};

TEST_P(ConBusquedaPacientesTest, OpensOnSurnamesWithTheCaptionsOfEachOption)
{
    TBusquedaPacientes busqueda;
    ASSERT_TRUE(test::showActive(busqueda));
    EXPECT_EQ(busqueda.windowTitle(), QStringLiteral(" Búsqueda de Pacientes"));
    EXPECT_TRUE(busqueda.isModal());
    EXPECT_EQ(busqueda.GroupBox1->title(),
              QStringLiteral(" Seleccione el argumento de Búsqueda y la palabra/s "));
    EXPECT_EQ(busqueda.GroupBox2->title(), QStringLiteral(" Resultado de la Búsqueda "));
    // The & marks the letter that works with Alt. The captions hold accents as UTF-8 bytes, hence
    // fromUtf8 in the comparison.
    const std::pair<QRadioButton*, const char*> captions[] = {
        {busqueda.BNombre, "&Apellidos"},    {busqueda.BCodigo, "&Código"},
        {busqueda.BNIF, "&N.I.F."},          {busqueda.BTelefono, "&Teléfono"},
        {busqueda.BMovil, "&Móvil"},         {busqueda.BDireccion, "&Dirección"},
        {busqueda.BPoblacion, "&Población"}, {busqueda.BHistoria, "Nº &Hist."},
        {busqueda.BMail, "&E-mail"},         {busqueda.BCompania, "NºC&omp."},
    };
    for (const auto& [boton, texto] : captions)
        EXPECT_EQ(boton->text(), QString::fromUtf8(texto));
    EXPECT_TRUE(busqueda.BNombre->isChecked());
    EXPECT_EQ(busqueda.Lista->filasVisibles(), 7);
    EXPECT_EQ(busqueda.BotonBuscar->text(), QStringLiteral("Buscar"));
    EXPECT_EQ(busqueda.BotonBuscar->keyLabel(), QStringLiteral("F2"));
    EXPECT_EQ(busqueda.BotonSalir->text(), QStringLiteral("Salir"));
    EXPECT_TRUE(conFoco(busqueda.Edit1));
    // Choosing where to look sends the person back to the text.
    busqueda.BotonBuscar->setFocus();
    // The focus was moved to the button beforehand; had it stayed in Edit1, the last check would
    // pass even if the option did nothing.
    QTest::mouseClick(busqueda.BTelefono, Qt::LeftButton);
    EXPECT_TRUE(busqueda.BTelefono->isChecked());
    EXPECT_TRUE(conFoco(busqueda.Edit1));
}

TEST_P(ConBusquedaPacientesTest, CertificateModeRenamesTwoOptionsThatStillSearchTheirColumns)
{
    // Set before the dialog is built, because the captions are read without showing it. Only the
    // captions change: botonOpcion still gives the same button for each option.
    ModoCertificados = QStringLiteral("SI");
    TBusquedaPacientes busqueda;
    EXPECT_EQ(busqueda.BCompania->text(), QStringLiteral("Carnet"));
    EXPECT_EQ(busqueda.BHistoria->text(), QStringLiteral("Edad"));
    EXPECT_EQ(busqueda.botonOpcion(OpcionBusqueda::Historia), busqueda.BHistoria);
    EXPECT_EQ(busqueda.botonOpcion(OpcionBusqueda::Compania), busqueda.BCompania);
}

TEST_P(ConBusquedaPacientesTest, TheNextOpeningStartsOnTheOptionChosenLast)
{
    {
        // The inner block destroys the first dialog, so the option can reach the second one only
        // through the value remembered for the run.
        TBusquedaPacientes busqueda;
        ASSERT_TRUE(test::showActive(busqueda));
        QTest::mouseClick(busqueda.BMovil, Qt::LeftButton);
        busqueda.close();
    }
    TBusquedaPacientes otra;
    ASSERT_TRUE(test::showActive(otra));
    EXPECT_TRUE(otra.BMovil->isChecked());
    EXPECT_FALSE(otra.BNombre->isChecked());
}

TEST_P(ConBusquedaPacientesTest, AKeyMatchHandsThePatientOverAndClosesAtOnce)
{
    TBusquedaPacientes busqueda;
    ASSERT_TRUE(test::showActive(busqueda));
    busqueda.BTelefono->setChecked(true);
    teclear(busqueda.Edit1, QStringLiteral("912345678"));
    QTest::keyClick(busqueda.Edit1, Qt::Key_F2);
    EXPECT_TRUE(test::waitFor([&] { return !busqueda.isVisible(); }));
    EXPECT_EQ(busqueda.result(), int(QDialog::Accepted));
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00001"));
    // Closing leaves the patients in surname order, as most windows browse them.
    EXPECT_EQ(datos->Pacientes->IndexName(), QStringLiteral("INDICE_APELLIDOS"));
    // Changing the index on closing must not lose the row: the cursor is still on the patient
    // found.
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00001"));
}

TEST_P(ConBusquedaPacientesTest, NoMatchShowsMessage57AndGoesBackToTheText)
{
    // Two key look-ups and two queries, which must all end in the same message. "0000a" needs its
    // last letter, as patients without a history number have their code there and plain "0000"
    // would find them.
    const struct
    {
        const char* nombre;
        // A pointer to member, so that the table can be written before the dialog exists and be
        // applied to it in the loop.
        QRadioButton* TBusquedaPacientes::*opcion;
        const char* texto;
    } casos[] = {
        {"part of a telephone", &TBusquedaPacientes::BTelefono, "91234"},
        {"empty code", &TBusquedaPacientes::BCodigo, ""},
        {"surname that nobody has", &TBusquedaPacientes::BNombre, "zzz"},
        {"a history number nobody has", &TBusquedaPacientes::BHistoria, "0000a"},
    };
    TBusquedaPacientes busqueda;
    ASSERT_TRUE(test::showActive(busqueda));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Made anew for each case, so that allUsed and the count of one message speak of this
        // search alone. It has to be ready before the click, because the message opens during it.
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(57);
        (busqueda.*caso.opcion)->setChecked(true);
        teclear(busqueda.Edit1, QString::fromUtf8(caso.texto));
        // Moves the focus away from the text, so that finding it in Edit1 afterwards is the work
        // of the dialog.
        busqueda.BotonBuscar->setFocus();
        QTest::mouseClick(busqueda.BotonBuscar, Qt::LeftButton);
        EXPECT_TRUE(dialogs.allUsed());
        ASSERT_EQ(dialogs.seen().size(), 1);
        EXPECT_EQ(dialogs.seen().first().text, QStringLiteral("No existe ningún Paciente que coincida"));
        EXPECT_TRUE(busqueda.isVisible());
        EXPECT_TRUE(conFoco(busqueda.Edit1));
    }
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00003"));
}

TEST_P(ConBusquedaPacientesTest, ThePersonChoosesFromTheListWithTheKeyboard)
{
    TBusquedaPacientes busqueda;
    ASSERT_TRUE(test::showActive(busqueda));
    teclear(busqueda.Edit1, QStringLiteral("núñez"));
    // Enter goes on to "Buscar", and Enter there searches.
    QTest::keyClick(busqueda.Edit1, Qt::Key_Return);
    ASSERT_TRUE(conFoco(busqueda.BotonBuscar));
    QTest::keyClick(busqueda.BotonBuscar, Qt::Key_Return);
    ASSERT_TRUE(conFoco(busqueda.Lista));
    ASSERT_EQ(busqueda.Lista->filas(), 2);
    EXPECT_EQ(busqueda.Lista->fila(0), (QStringList{QStringLiteral("00002"), QStringLiteral("LUIS"),
                                                    QStringLiteral("GARRIDO NÚÑEZ")}));
    EXPECT_EQ(busqueda.Lista->fila(1),
              (QStringList{QStringLiteral("00003"), QStringLiteral("MARÍA"), QStringLiteral("Núñez Pérez")}));
    // Taking the focus chose nothing.
    EXPECT_EQ(busqueda.Lista->filaElegida(), -1);
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00003"));

    // The first Down goes from no row to row 0. Each move hands the patient over at once, not on
    // closing, which is why the patient in hand goes from 00003 to 00002, back to 00003 and to
    // 00002 again.
    QTest::keyClick(busqueda.Lista, Qt::Key_Down);
    EXPECT_EQ(busqueda.Lista->filaElegida(), 0);
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00002"));
    QTest::keyClick(busqueda.Lista, Qt::Key_Down);
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00003"));
    QTest::keyClick(busqueda.Lista, Qt::Key_Up);
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00002"));

    // Esc does not undo the choice: 00002 stays in hand. Closing also closes the query and empties
    // the list.
    QTest::keyClick(busqueda.Lista, Qt::Key_Escape);
    EXPECT_TRUE(test::waitFor([&] { return !busqueda.isVisible(); }));
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00002"));
    EXPECT_FALSE(consultas->CPacientes->Active());
    EXPECT_EQ(busqueda.Lista->filas(), 0);
}

TEST_P(ConBusquedaPacientesTest, AClickOnARowChoosesIt)
{
    TBusquedaPacientes busqueda;
    ASSERT_TRUE(test::showActive(busqueda));
    teclear(busqueda.Edit1, QStringLiteral("gar"));
    QTest::keyClick(busqueda.Edit1, Qt::Key_F2);
    ASSERT_EQ(busqueda.Lista->filas(), 2);
    // Row 1, column 2 is the surname of the second match, GARRIDO NÚÑEZ. visualRect gives viewport
    // coordinates, so the click has to go to the viewport and not to the list.
    const QRect fila = busqueda.Lista->visualRect(busqueda.Lista->model()->index(1, 2));
    QTest::mouseClick(busqueda.Lista->viewport(), Qt::LeftButton, {}, fila.center());
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00002"));
}

TEST_P(ConBusquedaPacientesTest, LeavingWithoutChoosingKeepsThePatientInHand)
{
    TBusquedaPacientes busqueda;
    ASSERT_TRUE(test::showActive(busqueda));
    teclear(busqueda.Edit1, QStringLiteral("gar"));
    QTest::keyClick(busqueda.Edit1, Qt::Key_F2);
    // The list has the focus but no row is chosen in it, so leaving now must hand nothing over.
    ASSERT_TRUE(conFoco(busqueda.Lista));
    QTest::mouseClick(busqueda.BotonSalir, Qt::LeftButton);
    EXPECT_TRUE(test::waitFor([&] { return !busqueda.isVisible(); }));
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00003"));
}

TEST_P(ConBusquedaPacientesTest, ClosingLeavesAnIndexOtherThanTheKeyAsItWas)
{
    // Closing puts the patients in surname order only when they are on the primary key; any other
    // index has to stay. No search is run here, since a key look-up would itself put the table
    // back on the primary key.
    datos->Pacientes->setIndexName(QStringLiteral("INDICE_NOMBRE"));
    TBusquedaPacientes busqueda;
    ASSERT_TRUE(test::showActive(busqueda));
    busqueda.close();
    EXPECT_EQ(datos->Pacientes->IndexName(), QStringLiteral("INDICE_NOMBRE"));
}

TEST_P(ConBusquedaPacientesTest, AResultOfEveryPatientIsReadAPageAtATime)
{
    // 300 more patients, written in one statement.
    datos->Database1->StartTransaction();
    // The codes are 1 followed by the counter in four digits, from 10000 to 10299, so they sort
    // after the three patients of SetUp.
    for (int i = 0; i < 300; ++i)
        datos->Database1
            ->execWrite(
                QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS) VALUES (?, ?, ?)"),
                {QStringLiteral("1%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("NOMBRE %1").arg(i),
                 QStringLiteral("APELLIDO %1").arg(i)},
                QStringLiteral("Pacientes"))
            .finish();
    datos->Database1->Commit();
    // The rows went in as plain SQL and not through a dataset, so the change is reported by hand
    // before the dialog reads the patients.
    datos->Database1->noteLocalChange();
    TBusquedaPacientes busqueda;
    ASSERT_TRUE(test::showActive(busqueda));
    QTest::keyClick(busqueda.Edit1, Qt::Key_F2);
    // An empty text lists everybody: 3 patients of SetUp and 300 new ones.
    ASSERT_EQ(busqueda.Lista->filas(), 303);
    // In code order, across the pages read.
    EXPECT_EQ(busqueda.Lista->fila(0).value(0), QStringLiteral("00001"));
    // Rows 0 to 2 are the patients of SetUp, so row 66 holds the new patient number 66 - 3 = 63,
    // with code 10063.
    EXPECT_EQ(busqueda.Lista->fila(66).value(0), QStringLiteral("10063"));
    EXPECT_EQ(busqueda.Lista->fila(302), (QStringList{QStringLiteral("10299"), QStringLiteral("NOMBRE 299"),
                                                      QStringLiteral("APELLIDO 299")}));
    EXPECT_EQ(busqueda.Lista->fila(3).value(2), QStringLiteral("APELLIDO 0"));
    // One past the last row, since rows count from 0: it gives an empty list instead of an error.
    EXPECT_TRUE(busqueda.Lista->fila(303).isEmpty());
    // Reading rows does not move the query.
    EXPECT_EQ(consultas->CPacientes->RecNo(), 1);
    QTest::keyClick(busqueda.Lista, Qt::Key_End);
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("10299"));
}

TEST_P(ConBusquedaPacientesTest, TheUsageLogNotesOpeningAndClosing)
{
    FicheroLog = QStringLiteral("SI");
    RutaLog = folder.dataDir();
    {
        TBusquedaPacientes busqueda;
        ASSERT_TRUE(test::showActive(busqueda));
        busqueda.close();
    }
    QFile log(QDir(RutaLog).filePath(QStringLiteral("FicheroF.log")));
    // Opened without text mode, so that the \r\n at the end of each entry is read as it was
    // written.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("|Busqueda Pacientes|Abrir\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("|Busqueda Pacientes|Cerrar\r\n")));
    FicheroLog = QStringLiteral("NO");
}

TEST_P(ConBusquedaPacientesTest, OtherWindowsOpenItByItsClassName)
{
    registrarVentanasPacientesAgenda();
    ScriptedDialogs dialogs;
    // Runs in place of the person when a dialog of this name opens. The cast relies on the name
    // being registered for this very class. The code is a key match, so the search accepts the
    // dialog by itself, and its result is passed on as the answer.
    dialogs.onDialog(QStringLiteral("TBusquedaPacientes"), [](QDialog& dialogo) {
        auto& busqueda = static_cast<TBusquedaPacientes&>(dialogo);
        busqueda.BCodigo->setChecked(true);
        busqueda.Edit1->setText(QStringLiteral("00002"));
        busqueda.BotonBuscarClick();
        return busqueda.result();
    });
    EXPECT_EQ(ejecutarVentana(QStringLiteral("TBusquedaPacientes"), nullptr), int(QDialog::Accepted));
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00002"));
    // Every dialog of this part is there to be opened by name.
    for (const char* clase : {"TPacientesAbreviados", "TAntecedentesPaciente", "TAgendaPaciente",
                              "TDoctorAsignado", "TContadores", "TVerConsultasAnteriores"})
        EXPECT_TRUE(ventanaRegistrada(QLatin1String(clase))) << clase;
}

// Gives the tests above their engines, as each TEST_P fixture needs.
VELMORA_ENGINE_TESTS(ConBusquedaPacientesTest);

} // namespace
