// The search of similar consultations on each engine: what each option finds (and what typed text
// cannot do to the statement), its messages, and the patient it hands over to the hub.
#include "clinical/BusquedaCoincidentes.h"
#include "ListadosFixture.h"
#include "clinical/ConBusquedaCoincidentes.h"
#include "core/Consultas.h"
#include "core/PacienteActual.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using coincidentes::Argumento;

// Seeds five consultations of four patients and holds at most one search window. Some tests call
// the search directly on the shared cursor Consultas->CConsulta, others drive the window with
// clicks and keys. The expected lists and counts below depend on exactly these rows, so a
// consultation added here changes them.
class BusquedaCoincidentesTest : public ListadosTest
{
protected:
    void SetUp() override
    {
        ListadosTest::SetUp();
        // The base SetUp can leave datos null; the inserts below would then go through a null
        // pointer.
        if (!datos)
            return;
        // D1 and D2 differ in the case of "otitis", so a search that finds both must ignore case.
        diagnostico(QStringLiteral("D1"), QStringLiteral("Otitis del oído"));
        diagnostico(QStringLiteral("D2"), QStringLiteral("OTITIS EXTERNA"));
        paciente(QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("RUIZ"));
        paciente(QStringLiteral("00002"), QStringLiteral("EVA"), QStringLiteral("GIL"));
        // Seven digits with leading zeros, and below it a code that is no number: the handover
        // test needs both, since each reads differently once turned into a number.
        paciente(QStringLiteral("0001234"), QStringLiteral("LUIS"), QStringLiteral("SOL"));
        paciente(QStringLiteral("A-7"), QStringLiteral("JUAN"), QStringLiteral("PAZ"));
        consultaCon(QStringLiteral("00001"), QDate(2026, 3, 1), QStringLiteral("T1"), {QStringLiteral("D1")},
                    QStringLiteral("DOLOR"));
        consultaCon(QStringLiteral("00002"), QDate(2026, 3, 2), QStringLiteral("T2"), {QStringLiteral("D2")},
                    QStringLiteral("PICOR"));
        // No diagnosis and a much older date, so only a search through the patient himself, such
        // as the video one, can reach this consultation.
        consultaCon(QStringLiteral("00002"), QDate(2019, 5, 6), QStringLiteral("T3"), {},
                    QStringLiteral("ANTIGUA"));
        consultaCon(QStringLiteral("0001234"), QDate(2026, 3, 3), QStringLiteral("T4"),
                    {QStringLiteral("D2")});
        consultaCon(QStringLiteral("A-7"), QDate(2026, 3, 4), QStringLiteral("T5"), {QStringLiteral("D2")});
        // The apostrophe and the percent sign are deliberate: both mean something in SQL, and the
        // test looks for them as plain text.
        datos->Database1
            ->execWrite(
                QStringLiteral("INSERT INTO TratamientosPacientes (NUMERO_TRATAMIENTO, NUMERO_DIAGNOSTICO, "
                               "TRATAMIENTO, NOMBRE_TRATAMIENTO) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("T1"), QStringLiteral("D1"), QStringLiteral("1"),
                 QStringLiteral("Gotas O'Brien 100%")})
            .finish();
        // A video belongs to a patient and names no consultation, which is why finding it brings
        // up both consultations of 00002.
        datos->Database1
            ->execWrite(
                QStringLiteral("INSERT INTO Videos (NUMERO_VIDEO, CODIGO_PACIENTE, NOMBRE) VALUES (?, ?, ?)"),
                {1, QStringLiteral("00002"), QStringLiteral("Rodilla Izq")})
            .finish();
        datos->Database1
            ->execWrite(
                QStringLiteral(
                    "INSERT INTO Imagenes2 (NUMERO_IMAGEN, CODIGO_PACIENTE, NOMBRE) VALUES (?, ?, ?)"),
                {1, QStringLiteral("00001"), QStringLiteral("Tímpano")})
            .finish();
    }
    void TearDown() override
    {
        // The window goes first, so that it does not outlive anything the base fixture takes down.
        ventana.reset();
        ListadosTest::TearDown();
    }

    // The consultations CConsulta holds, "CODIGO dd/mm/yyyy", in its order.
    static QStringList encontradas()
    {
        QStringList lineas;
        db::Query& q = *Consultas->CConsulta;
        // This moves the shared cursor and leaves it at its end; a check that depends on the
        // current record must come before.
        for (q.First(); !q.Eof(); q.Next())
            lineas << Consultas->CConsultaCODIGO_PACIENTE->AsString() + QLatin1Char(' ') +
                          Consultas->CConsultaFECHA->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
        return lineas;
    }

    TBusquedaCoincidentes& abrir()
    {
        // The new window is built before the assignment destroys an earlier one. A test that opens
        // several in turn has to reset ventana between them, or two exist for a moment.
        ventana = std::make_unique<TBusquedaCoincidentes>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }
    // Looks for `texto` with the option `boton` and picks the line of `codigo`.
    void buscarYElegir(QRadioButton* boton, const QString& texto, const QString& codigo)
    {
        boton->click();
        ventana->Edit1->setText(texto);
        ventana->BotonBuscar->click();
        QAbstractItemModel* modelo = ventana->Lista->model();
        // Column 1 of the list holds the patient's code, compared as text so that leading zeros
        // count.
        for (int i = 0; i < modelo->rowCount(); ++i)
            if (modelo->index(i, 1).data().toString() == codigo) {
                ventana->Lista->selectionModel()->select(
                    modelo->index(i, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return;
            }
        // This failure does not stop the test; it goes on with no line chosen by this helper.
        ADD_FAILURE() << "no line of " << codigo.toStdString();
    }

    // Null until abrir() is called; the reference that abrir() returns dies with it.
    std::unique_ptr<TBusquedaCoincidentes> ventana;
};

TEST_P(BusquedaCoincidentesTest, EachOptionFindsItsConsultationsWhateverIsTyped)
{
    const struct
    {
        Argumento argumento;
        const char* texto;
        QStringList consultas;
    } casos[] = {
        {Argumento::Diagnostico, "oído", {QStringLiteral("00001 01/03/2026")}},
        {Argumento::Diagnostico,
         " OTITIS ",
         {QStringLiteral("00001 01/03/2026"), QStringLiteral("00002 02/03/2026"),
          QStringLiteral("0001234 03/03/2026"), QStringLiteral("A-7 04/03/2026")}},
        {Argumento::Tratamiento, "o'brien", {QStringLiteral("00001 01/03/2026")}},
        {Argumento::Tratamiento, "100%", {QStringLiteral("00001 01/03/2026")}},
        // A video finds every consultation of its patient, whatever its date; names as typed.
        {Argumento::Video,
         "Rodilla",
         {QStringLiteral("00002 06/05/2019"), QStringLiteral("00002 02/03/2026")}},
        {Argumento::Video, "rodilla", {}},
        {Argumento::Imagen, "Tímpano", {QStringLiteral("00001 01/03/2026")}},
        {Argumento::Diagnostico, "'; DROP TABLE x; --", {}},
        {Argumento::Tratamiento, "\\", {}},
    };
    // The cases share one cursor, so an empty expectation also proves that the lines of the case
    // before are gone: "rodilla" follows a case that found two.
    for (const auto& c : casos) {
        // The accented literals are UTF-8 bytes; read as Latin-1, "oído" would match nothing.
        const QString texto = QString::fromUtf8(c.texto);
        EXPECT_EQ(coincidentes::buscar(*Consultas->CConsulta, c.argumento, texto), !c.consultas.isEmpty())
            << c.texto;
        // The order counts too: " OTITIS " must give the consultations of 1, 2, 3 and 4 March in
        // that order, and the video case puts 2019 before 2026.
        EXPECT_EQ(encontradas(), c.consultas) << c.texto;
    }
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 5) << "the typed text is never part of the statement";
}

TEST_P(BusquedaCoincidentesTest, NoMatchShowsTheOptionsMessageAndGoesBackToTheWords)
{
    TBusquedaCoincidentes& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Búsqueda de Consultas Similares"));
    EXPECT_TRUE(v.BVideo->isVisibleTo(&v));
    const struct
    {
        QRadioButton* boton;
        int mensaje;
    } casos[] = {{v.BDiagnosticos, 102}, {v.BTratamientos, 101}, {v.BVideo, 103}, {v.BImagen, 104}};
    // One window serves the four options, so each pass also shows that the message follows the
    // option now checked and not the one before.
    for (const auto& c : casos) {
        c.boton->click();
        v.Edit1->setText(QStringLiteral("nada parecido"));
        ScriptedDialogs guion;
        // The answer is set up before F2 because the message appears while the key press is being
        // handled.
        guion.onMessageNumber(c.mensaje);
        QTest::keyClick(&v, Qt::Key_F2);
        EXPECT_TRUE(guion.allUsed()) << c.mensaje;
        EXPECT_EQ(v.Lista->model()->rowCount(), 0);
    }
}

TEST_P(BusquedaCoincidentesTest, TheDermatologyEditionHasNoVideoOption)
{
    // The edition is set only while the window opens and cleared at once, so later tests do not
    // inherit it. The option must stay hidden after that, which shows that the choice is made on
    // opening.
    EdicionCutora = QStringLiteral("SI");
    TBusquedaCoincidentes& v = abrir();
    EdicionCutora.clear();
    EXPECT_FALSE(v.BVideo->isVisibleTo(&v));
    EXPECT_TRUE(v.BTratamientos->isVisibleTo(&v));
}

// The chosen line's patient is handed over exactly as his code reads; the search keys table keeps
// it as a number when it is one.
TEST_P(BusquedaCoincidentesTest, TheChosenPatientIsHandedOverExactly)
{
    const struct
    {
        const char* codigo;
        int buscado; // 77: left as it was
    } casos[] = {{"0001234", 1234}, {"A-7", 77}, {"00002", 2}};
    for (const auto& c : casos) {
        const QString codigo = QString::fromLatin1(c.codigo);
        // Both values are reset in each pass. 77 belongs to no seeded patient, so finding it later
        // means that nothing was written.
        ponerPacienteActual(*datos, QStringLiteral("00001"));
        guardarBusqueda(*datos, QStringLiteral("BUSCAR_PACIENTE"), 77);
        TBusquedaCoincidentes& v = abrir();
        buscarYElegir(v.BDiagnosticos, QStringLiteral("otitis"), codigo);
        // Picking a line must change nothing yet; the patient is handed over only when the window
        // closes.
        EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00001")) << "handed over on closing";
        v.BotonSalir->click();
        EXPECT_EQ(PacienteActual(*datos), codigo);
        // "0001234" is kept as 1234 and "00002" as 2, while "A-7" is no number and leaves the 77.
        // The current patient, checked above, keeps his zeros.
        EXPECT_EQ(busquedaGuardada(*datos, QStringLiteral("BUSCAR_PACIENTE")).toInt(), c.buscado) << c.codigo;
        ventana.reset();
    }
}

TEST_P(BusquedaCoincidentesTest, ClosingWithoutChoosingLeavesThePatientAsHeWas)
{
    ponerPacienteActual(*datos, QStringLiteral("00001"));
    guardarBusqueda(*datos, QStringLiteral("BUSCAR_PACIENTE"), 2); // an earlier search chose 00002
    TBusquedaCoincidentes& v = abrir();
    v.Edit1->setText(QStringLiteral("otitis"));
    v.BotonBuscar->click();
    // Four lines, one for each consultation with D1 or D2; the test picks none of them.
    EXPECT_EQ(v.Lista->model()->rowCount(), 4);
    QTest::keyClick(&v, Qt::Key_Escape);
    // The saved 2 must not pass for a choice made here: the patient stays 00001 and does not
    // become 00002.
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00001"));
    EXPECT_EQ(busquedaGuardada(*datos, QStringLiteral("BUSCAR_PACIENTE")).toInt(), 2);
    // Closing the window also closes the shared cursor that fed its list.
    EXPECT_FALSE(Consultas->CConsulta->Active());
}

VELMORA_ENGINE_TESTS(BusquedaCoincidentesTest);

} // namespace
} // namespace velmora::test
