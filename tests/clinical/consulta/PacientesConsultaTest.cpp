// The daily consultation's patient lists without the window: which sources each list offers, which
// patient each list puts in hand, and how the patient file is readied, read again and left.

#include "ConsultaFixture.h"

#include "clinical/PacientesConsulta.h"
#include "patients_agenda/Pacientes.h"

#include <QDate>
#include <gtest/gtest.h>
#include <optional>

namespace velmora::test {
namespace {

using enum OpcionPacientes;

// Each list offers the two others, "Antecedentes" and, where the edition has them, the searches;
// a line picks the option it shows.
TEST(OpcionesPacientesTest, EachListOffersTheOthersAndItsLinesPickThem)
{
    const struct
    {
        int lista;
        bool busquedas;
        QList<OpcionPacientes> opciones;
        QString caja;
    } casos[] = {
        {ListaTodos,
         true,
         {SalaEspera, CitadosHoy, Antecedentes, ConsultasSimilares, CitasConsulta},
         QStringLiteral(" Pacientes ")},
        {ListaSalaEspera,
         true,
         {CitadosHoy, TodosPacientes, Antecedentes, ConsultasSimilares, CitasConsulta},
         QStringLiteral(" Pacientes citados hoy en sala de espera ")},
        {ListaCitadosHoy,
         true,
         {SalaEspera, TodosPacientes, Antecedentes, ConsultasSimilares, CitasConsulta},
         QStringLiteral(" Pacientes citados hoy ")},
        {ListaTodos, false, {SalaEspera, CitadosHoy, Antecedentes}, QStringLiteral(" Pacientes ")},
        {ListaSalaEspera,
         false,
         {CitadosHoy, TodosPacientes, Antecedentes},
         QStringLiteral(" Pacientes citados hoy en sala de espera ")},
        {ListaCitadosHoy,
         false,
         {SalaEspera, TodosPacientes, Antecedentes},
         QStringLiteral(" Pacientes citados hoy ")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message()
                     << "list " << caso.lista << (caso.busquedas ? " with" : " without") << " searches");
        EXPECT_EQ(opcionesPacientes(caso.lista, caso.busquedas), caso.opciones);
        EXPECT_EQ(cajaListaPacientes(caso.lista), caso.caja);
        const QStringList textos = textosOpcionesPacientes(caso.lista, caso.busquedas);
        ASSERT_EQ(textos.size(), caso.opciones.size());
        for (int linea = 0; linea < caso.opciones.size(); ++linea) {
            EXPECT_EQ(textos[linea], textoOpcionPacientes(caso.opciones[linea]));
            EXPECT_EQ(opcionPacientes(caso.lista, caso.busquedas, linea), caso.opciones[linea]);
        }
        // Off the lines: nothing.
        EXPECT_EQ(opcionPacientes(caso.lista, caso.busquedas, -1), std::nullopt);
        EXPECT_EQ(opcionPacientes(caso.lista, caso.busquedas, int(caso.opciones.size())), std::nullopt);
    }
    EXPECT_EQ(textosOpcionesPacientes(ListaTodos, true),
              (QStringList{QStringLiteral("Sala de espera"), QStringLiteral("Citados hoy"),
                           QStringLiteral("Antecedentes"), QStringLiteral("Buscar consultas Similares"),
                           QStringLiteral("Citas Consulta")}));
    EXPECT_EQ(textoOpcionPacientes(TodosPacientes), QStringLiteral("Todos los pacientes"));
}

class PacientesConsultaTest : public ConsultaTest
{
protected:
    const QDate hoy = QDate(2026, 5, 12);

    void SetUp() override
    {
        ConsultaTest::SetUp();
        if (!datos)
            return;
        for (db::Table* t :
             {datos->Pacientes, datos->AuxPacientes, datos->AuxPacientes2, datos->AgendaConsulta})
            t->Open();
        supervisor = UsuarioSupervisor;
        UsuarioSupervisor = 0;
    }
    void TearDown() override
    {
        if (datos) {
            PacientesPropios = QStringLiteral("NO");
            UsuarioPacientesPropios = 0;
            UsuarioSupervisor = supervisor;
        }
        ConsultaTest::TearDown();
    }

    // Codes in an order other than the surnames'.
    void anadirPacientes()
    {
        anadirPaciente(QStringLiteral("00001"), QStringLiteral("Zapata"), QStringLiteral("LUIS"));
        anadirPaciente(QStringLiteral("00002"), QStringLiteral("Bueno"), QStringLiteral("ANA"));
        anadirPaciente(QStringLiteral("00003"), QStringLiteral("Alonso"), QStringLiteral("LUIS"));
    }
    void anadirPaciente(const QString& codigo, const QString& apellidos, const QString& doctor)
    {
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", codigo},
                                   {"NOMBRE", QStringLiteral("X")},
                                   {"APELLIDOS", apellidos},
                                   {"DOCTOR", doctor},
                                   {"FILTRO_TODOS", QStringLiteral("NO")}});
    }
    QString codigoPaciente() const { return datos->PacientesCODIGO_PACIENTE->AsString(); }

    quint8 supervisor = 0;
};

// The hub starts on the patient the agenda handed over, otherwise on the first by surname among
// the patients the user sees, with the patient file in surname order on its first row.
TEST_P(PacientesConsultaTest, TheHubStartsOnTheHandedOverPatientOrTheFirstItShows)
{
    const struct
    {
        const char* nombre;
        bool pacientes;
        bool propios; // the user sees only his own patients
        std::optional<QString> entregado;
        QString esperado;
    } casos[] = {
        // The empty file's cases first: the patients are added once, for the cases after them.
        {"empty patient file", false, false, std::nullopt, QString()},
        {"handed over, empty file", false, false, QStringLiteral("00009"), QStringLiteral("00009")},
        {"first by surname", true, false, std::nullopt, QStringLiteral("00003")},
        {"handed over by the agenda", true, false, QStringLiteral("00001"), QStringLiteral("00001")},
        {"first of his own patients", true, true, std::nullopt, QStringLiteral("00002")},
    };
    bool anadidos = false;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        if (caso.pacientes && !anadidos) {
            anadirPacientes();
            anadidos = true;
        }
        PacientesPropios = QStringLiteral("SI");
        UsuarioPacientesPropios = caso.propios ? 1 : 0;
        db::Table& pacientes = *datos->Pacientes;
        pacientes.setIndexName({});
        pacientes.Last();

        FiltroPacientesConsulta filtro;
        EXPECT_EQ(pacienteInicialConsulta(*datos, filtro, QStringLiteral("ANA"), caso.entregado),
                  caso.esperado);
        EXPECT_EQ(filtro.puesto(), caso.propios);
        EXPECT_EQ(pacientes.IndexName(), QStringLiteral("INDICE_APELLIDOS"));
        EXPECT_EQ(pacientes.IsEmpty() ? QString() : codigoPaciente(),
                  caso.pacientes ? (caso.propios ? QStringLiteral("00002") : QStringLiteral("00003"))
                                 : QString());
        filtro.quitar(*datos);
    }
}

// The waiting room puts its first patient in hand; an empty room puts nobody.
TEST_P(PacientesConsultaTest, TheWaitingRoomGivesItsFirstPatient)
{
    EXPECT_EQ(primeroSalaEspera(*datos), std::nullopt);
    for (const char* codigo : {"00007", "00004"})
        addRow(*datos->AuxPacientes, {{"CODIGO_PACIENTE", QString::fromLatin1(codigo)}});
    datos->AuxPacientes->Last();
    EXPECT_EQ(primeroSalaEspera(*datos), QStringLiteral("00004"));
    EXPECT_EQ(datos->AuxPacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00004"));
}

// Today's bookings of the user, each patient once, the first of them put in hand; nobody booked
// gives nobody; either way the patient file is left in surname order.
TEST_P(PacientesConsultaTest, TodaysBookingsGiveTheFirstPatientBookedForTheUser)
{
    anadirPacientes();
    anadirCita(QStringLiteral("LUIS"), hoy, QStringLiteral("09:00"), QStringLiteral("00001"));
    anadirCita(QStringLiteral("ANA"), hoy.addDays(-1), QStringLiteral("09:00"), QStringLiteral("00003"));
    datos->Pacientes->setIndexName({});
    EXPECT_EQ(primeroCitadosHoy(*datos, QStringLiteral("ANA"), hoy), std::nullopt);
    EXPECT_EQ(datos->Pacientes->IndexName(), QStringLiteral("INDICE_APELLIDOS"));

    anadirCita(QStringLiteral("ANA"), hoy, QStringLiteral("10:00"), QStringLiteral("00002"));
    anadirCita(QStringLiteral("ANA"), hoy, QStringLiteral("11:00"), QStringLiteral("00002"));
    datos->Pacientes->setIndexName({});
    EXPECT_EQ(primeroCitadosHoy(*datos, QStringLiteral("ANA"), hoy), QStringLiteral("00002"));
    EXPECT_EQ(datos->AuxPacientes2CODIGO_PACIENTE->AsString(), QStringLiteral("00002"));
    EXPECT_EQ(datos->AuxPacientes2->RecordCount(), 1);
    EXPECT_EQ(datos->Pacientes->IndexName(), QStringLiteral("INDICE_APELLIDOS"));
}

// The patient file stands on the patient in hand; no patient, or one not in the file, leaves it
// where it was.
TEST_P(PacientesConsultaTest, ThePatientFileStandsOnThePatientInHand)
{
    db::Table& pacientes = *datos->Pacientes;
    situarPaciente(*datos, QStringLiteral("00002")); // an empty file: nothing to stand on
    anadirPacientes();
    pacientes.setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    const struct
    {
        const char* codigo;
        const char* fila;
    } casos[] = {{"00002", "00002"}, {"", "00003"}, {"00099", "00003"}, {"00001", "00001"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        pacientes.First();
        situarPaciente(*datos, QString::fromLatin1(caso.codigo));
        EXPECT_EQ(codigoPaciente(), QString::fromLatin1(caso.fila));
    }
    // As the waiting room shows: the same row, in surname order.
    pacientes.First();
    situarPacienteSalaEspera(*datos, QStringLiteral("00002"));
    EXPECT_EQ(codigoPaciente(), QStringLiteral("00002"));
    EXPECT_EQ(pacientes.IndexName(), QStringLiteral("INDICE_APELLIDOS"));
}

// A patient's antecedents are shown when they hold more than blanks.
TEST_P(PacientesConsultaTest, AntecedentsAreShownWhenTheyHoldText)
{
    const struct
    {
        const char* codigo;
        QVariant antecedentes;
        bool mostrar;
    } casos[] = {
        {"00011", QStringLiteral("Alergia a la penicilina"), true},
        {"00012", QStringLiteral("  \n "), false},
        {"00013", QVariant(), false},
    };
    for (const auto& caso : casos)
        addRow(*datos->Pacientes,
               {{"CODIGO_PACIENTE", QString::fromLatin1(caso.codigo)}, {"ANTECEDENTES", caso.antecedentes}});
    for (const auto& caso : casos)
        EXPECT_EQ(conAntecedentes(*datos, QString::fromLatin1(caso.codigo)), caso.mostrar) << caso.codigo;
    EXPECT_FALSE(conAntecedentes(*datos, QStringLiteral("00099"))) << "a patient not in the file";
}

// Read again, the patient file shows what another workstation stored meanwhile, filtered to the
// user's own patients and in surname order; a closed file is opened; a row being edited is kept.
TEST_P(PacientesConsultaTest, ReadingAgainShowsAnotherWorkstationsPatients)
{
    anadirPacientes();
    PacientesPropios = QStringLiteral("SI");
    UsuarioPacientesPropios = 1;
    db::Table& pacientes = *datos->Pacientes;
    pacientes.Close();
    FiltroPacientesConsulta filtro;
    releerPacientesConsulta(*datos, filtro, QStringLiteral("ANA"));
    ASSERT_TRUE(pacientes.Active());
    EXPECT_TRUE(filtro.puesto());
    EXPECT_EQ(pacientes.IndexName(), QStringLiteral("INDICE_APELLIDOS"));
    EXPECT_EQ(pacientes.RecordCount(), 1);

    auto otro = segundoPuesto();
    addRow(*otro->Pacientes, {{"CODIGO_PACIENTE", QStringLiteral("00004")},
                              {"APELLIDOS", QStringLiteral("Abad")},
                              {"DOCTOR", QStringLiteral("ANA")},
                              {"FILTRO_TODOS", QStringLiteral("NO")}});
    releerPacientesConsulta(*datos, filtro, QStringLiteral("ANA"));
    pacientes.First();
    EXPECT_EQ(codigoPaciente(), QStringLiteral("00004"));
    EXPECT_EQ(pacientes.RecordCount(), 2);

    // A row another window is editing is not read again under it: what was typed stays.
    pacientes.Edit();
    datos->PacientesNOMBRE->setAsString(QStringLiteral("Tecleado"));
    releerPacientesConsulta(*datos, filtro, QStringLiteral("ANA"));
    EXPECT_EQ(datos->PacientesNOMBRE->AsString(), QStringLiteral("Tecleado"));
    if (pacientes.State() != db::DataSetState::Browse)
        pacientes.Cancel();
    filtro.quitar(*datos);
}

// Closing takes off the order, the own-patients filter and the filter of today's bookings.
TEST_P(PacientesConsultaTest, ClosingTakesOffWhatTheHubPutOn)
{
    PacientesPropios = QStringLiteral("SI");
    UsuarioPacientesPropios = 1;
    FiltroPacientesConsulta filtro;
    pacienteInicialConsulta(*datos, filtro, QStringLiteral("ANA"), std::nullopt);
    datos->AuxPacientes2->setFilter(QStringLiteral("DOCTOR='ANA'"));
    datos->AuxPacientes2->setFiltered(true);
    cerrarPacientesConsulta(*datos, filtro);
    EXPECT_FALSE(filtro.puesto());
    for (db::Table* t : {datos->Pacientes, datos->AuxPacientes, datos->AuxPacientes2}) {
        SCOPED_TRACE(t->TableName().toStdString());
        EXPECT_FALSE(t->Filtered());
        EXPECT_TRUE(t->Filter().isEmpty());
    }
    EXPECT_TRUE(datos->Pacientes->IndexName().isEmpty());
    // Tables already closed are left closed.
    datos->Pacientes->Close();
    datos->AuxPacientes2->Close();
    cerrarPacientesConsulta(*datos, filtro);
    EXPECT_FALSE(datos->Pacientes->Active());
    EXPECT_FALSE(datos->AuxPacientes2->Active());
}

VELMORA_ENGINE_TESTS(PacientesConsultaTest);

} // namespace
} // namespace velmora::test
