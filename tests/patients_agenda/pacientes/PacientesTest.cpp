// The patient file's rules without its window, on both engines: automatic codes, the NIF
// letter, the creation step run when a new patient's code field is left, and the hand-over of
// the patient in hand.
#include "patients_agenda/Pacientes.h"
#include "PacientesFixture.h"
#include "core/AlmacenesPreparados.h"
#include "core/DataFolder.h"
#include "core/PacienteActual.h"
#include "core/ReglasDatos.h"
#include "platform/db/DbTestSupport.h"
#include "platform/ui/FormBase.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

// ---- pure rules -----------------------------------------------------------------------------

TEST(CodigoPacienteTest, CounterValueIsPaddedWithZerosToFiveCharactersAndNeverCut)
{
    // The step from 99999 to 100000 is the edge: five characters is a minimum width, so 7 gains
    // four zeros and 123456 keeps its six digits.
    const struct
    {
        qint64 contador;
        const char* codigo;
    } casos[] = {{1, "00001"},       {7, "00007"},       {42, "00042"},         {99999, "99999"},
                 {100000, "100000"}, {123456, "123456"}, {12345678, "12345678"}};
    for (const auto& c : casos)
        EXPECT_EQ(codigoPacienteAutomatico(c.contador), QLatin1String(c.codigo)) << c.contador;
}

// The number modulo 23 is the index into the letter table: 12345678 leaves 14, which is Z, and 22
// and 23 sit on both sides of the wrap, giving E and then T again. Leading zeros stay in the
// result, as 00000000 shows.
TEST(LetraNIFTest, LetterIsTakenFromTheTableAtTheNumberModulo23)
{
    const struct
    {
        const char* nif;
        const char* resultado; // nullptr: message 115
    } casos[] = {
        {"0", "0T"},
        {"1", "1R"},
        {"22", "22E"},
        {"23", "23T"},
        {"12345678", "12345678Z"},
        {"00000000", "00000000T"},
        {"87654321", "87654321X"},
        {"123456789", "123456789B"},
        {" 12345678 ", "12345678Z"},  // blanks around the digits are not part of the number
        {"2147483647", "2147483647"}, // ten digits: the field keeps ten characters
        {"1000000000", "1000000000"},
        {"2147483648", nullptr}, // beyond the largest whole number the rule reads
        {"9999999999", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"12345678Z", nullptr}, // already has its letter
        {"X1234567", nullptr},
        {"-5", nullptr},
        {"+5", nullptr},
        {"12 345", nullptr},
        {"1.5", nullptr},
        {"١٢٣", nullptr}, // digits of another script are not a NIF
    };
    for (const auto& c : casos) {
        // The cases go through UTF-8 because one of them holds digits outside Latin-1, which a
        // Latin-1 conversion would turn into other characters.
        const std::optional<QString> r = nifConLetra(QString::fromUtf8(c.nif));
        if (c.resultado) {
            // An ASSERT and not an EXPECT: the next line dereferences the optional, so the test
            // has to stop here when it is empty.
            ASSERT_TRUE(r.has_value()) << c.nif;
            EXPECT_EQ(*r, QString::fromUtf8(c.resultado)) << c.nif;
        } else {
            EXPECT_FALSE(r.has_value()) << c.nif << " gave " << r.value_or(QString()).toStdString();
        }
    }
    // Every letter of the table is reached by its remainder.
    const QString letras = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKET");
    // 23 * 1000 is a multiple of 23, so adding the remainder fixes the index while the number
    // keeps five digits: 23014 leaves 14 and must give Z. The loop ends at 22, the largest
    // remainder there is.
    for (int resto = 0; resto < 23; ++resto)
        EXPECT_EQ(letraNIF(QString::number(23 * 1000 + resto)), letras.at(resto)) << resto;
}

// The name is placed between single quotes in the filter, so a quote inside it has to be doubled.
// Otherwise O'NEIL would close the literal after the O and the rest would be read as filter text.
TEST(FiltroPacientesPropiosTest, UserNameIsAValueNotFilterText)
{
    EXPECT_EQ(filtroPacientesPropios(QStringLiteral("PEREZ")),
              QStringLiteral("(DOCTOR='PEREZ') OR (FILTRO_TODOS='SI')"));
    EXPECT_EQ(filtroPacientesPropios(QStringLiteral("O'NEIL")),
              QStringLiteral("(DOCTOR='O''NEIL') OR (FILTRO_TODOS='SI')"));
}

// ---- on the stores ----------------------------------------------------------------------------

class PacientesTest : public EngineTest
{
protected:
    PacientesTest() : EngineTest(&kAlmacenCompartidoNuevo) {}

    // Builds what the rules expect to find around them: a local folder, the shared and local
    // stores, the data module and the globals that point to it. The order matters, since the local
    // store file must be in its folder before it is opened, and both stores are handed to the data
    // module when it is built.
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked here before a store is opened. TearDown still runs after this return and
        // copes with pointers that were never filled.
        if (IsSkipped() || HasFatalFailure())
            return;
        copiarCarpetaLocalNueva(folder.localDataDir());
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(folder.localDataDir()).filePath(QString::fromLatin1(kLocalStoreFile)));
        datos = std::make_unique<TDatos>(openStore(), std::move(local));
        // The global is a plain pointer to an object the fixture owns; Reclamos reaches the tables
        // through it.
        Datos = datos.get();
        ponerEdicionDeSerie();
        instalarReglasDatos(*datos);
        // The address of a member is registered here, so TearDown has to withdraw it before the
        // fixture goes away.
        ui::FormBase::setTableClaims(&m_reclamos);
        mensaje = std::make_unique<TMensajeInformacion>();
        MensajeInformacion = mensaje.get();
        // These globals outlive a test, so they are put back to a known state for the one about to
        // run.
        SinCopiaPaciente = 0;
        UsuarioActual.clear();
    }

    // Undoes SetUp backwards. The globals are cleared before the objects they point to are
    // destroyed, and the claims are withdrawn before Datos becomes null because Reclamos
    // dereferences it. The stores owned by the data module are released before the base class
    // cleans up.
    void TearDown() override
    {
        MensajeInformacion = nullptr;
        mensaje.reset();
        ui::FormBase::setTableClaims(nullptr);
        Datos = nullptr;
        datos.reset();
        EngineTest::TearDown();
    }

    // "Nuevo": the new row the window appends, with `codigo` typed in its code field.
    void nuevoPaciente(const QString& codigo, const QString& nombre = QStringLiteral("NUEVO"))
    {
        if (!datos->Pacientes->Active())
            datos->Pacientes->Open();
        // Raised by hand so that a test can see whether completarAltaPaciente lowers it: it is 0
        // after a completed or refused creation and still 1 when the counter was locked.
        SinCopiaPaciente = 1;
        datos->Pacientes->Append();
        datos->PacientesNOMBRE->setAsString(nombre);
        // With an empty code the field isn't touched at all, so it stays null and not an empty
        // text.
        if (!codigo.isEmpty())
            datos->PacientesCODIGO_PACIENTE->setAsString(codigo);
    }

    // Passes the windows' table claims on to the data module. It uses the global Datos and not the
    // fixture's own pointer, so it must not be called once Datos is null.
    class Reclamos : public ui::TableClaims
    {
    public:
        void claim(db::Table& table, const QString& name) override { Datos->AbrirTabla(&table, name); }
        void release(db::Table& table, const QString& name) override { Datos->CerrarTabla(&table, name); }
    };

    std::unique_ptr<TDatos> datos;
    std::unique_ptr<TMensajeInformacion> mensaje;
    Reclamos m_reclamos;
};

// The cases share one store and their rows pile up, so the resulting codes must differ from each
// other. The counter holds the last number given: 41 is raised to 42, and 42 becomes the code
// 00042. A null counter counts as 0.
TEST_P(PacientesTest, EmptyCodeTakesTheNextCounterNumberAndTheDefaultCompany)
{
    const struct
    {
        const char* nombre;
        QVariant contador;
        const char* codigo;
        qint64 contadorDespues;
    } casos[] = {
        {"first code with an empty counter", QVariant(), "00001", 1},
        {"counter 41", 41, "00042", 42},
        {"counter 99998", 99998, "99999", 99999},
        {"counter 99999", 99999, "100000", 100000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ponerContadores(*datos, c.contador, 7);
        nuevoPaciente(QString());
        EXPECT_EQ(completarAltaPaciente(*datos), AltaPaciente::Completada);
        // Browse shows that the row was posted by the call itself; the values below are then read
        // by SQL, not from the cursor.
        EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
        EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QLatin1String(c.codigo));
        EXPECT_EQ(contador(*datos, QStringLiteral("CODIGO_PACIENTE")).toLongLong(), c.contadorDespues);
        const QString codigo = QString::fromLatin1(c.codigo);
        EXPECT_EQ(campoPaciente(*datos, codigo, QStringLiteral("COMPANIA")).toLongLong(), 7);
        // The test never fills the clinical history number: completing the creation copies the
        // code into it.
        EXPECT_EQ(campoPaciente(*datos, codigo, QStringLiteral("NUM_HIST_CLINICA")).toString(), codigo);
        EXPECT_EQ(campoPaciente(*datos, codigo, QStringLiteral("NOMBRE")).toString(),
                  QStringLiteral("NUEVO"));
        EXPECT_EQ(SinCopiaPaciente, 0);
        EXPECT_FALSE(datos->Contadores->Active()) << "the counters are claimed only while the code is given";
    }
}

TEST_P(PacientesTest, TypedCodeIsKeptAndLeavesTheCounterAlone)
{
    // The null second value leaves the store without a default company, which the last check
    // depends on.
    ponerContadores(*datos, 12, QVariant());
    nuevoPaciente(QStringLiteral("A-77"));
    EXPECT_EQ(completarAltaPaciente(*datos), AltaPaciente::Completada);
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("A-77"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("NUEVO"));
    EXPECT_EQ(contador(*datos, QStringLiteral("CODIGO_PACIENTE")).toLongLong(), 12);
    // Without a default company the new patient gets company 0.
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("A-77"), QStringLiteral("COMPANIA")), QVariant(0));
}

TEST_P(PacientesTest, DuplicateCodeIsRefusedAndNothingElseIsWritten)
{
    anadirPacientes(*datos, {{QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("ROS"), 3},
                             {QStringLiteral("00002"), QStringLiteral("BLAS"), QStringLiteral("GIL"), 4}});
    ponerContadores(*datos, 0, 9);
    datos->Pacientes->Open();
    // The cursor is put on the second patient so that a return to the earlier position can be told
    // from a jump to the first row.
    ASSERT_TRUE(datos->Pacientes->FindKey({QStringLiteral("00002")}));

    const struct
    {
        const char* nombre;
        const char* tecleado;
        qint64 contadorDespues;
    } casos[] = {
        {"typed code that exists", "00001", 0},
        // A counter set back below used codes gives an existing code: the key refuses it, and
        // the number stays taken so that the next try gives the next one.
        {"automatic code that exists", "", 1},
    };
    // The order of the cases counts: the typed code leaves the counter at 0, and the automatic one
    // then raises it to 1, proposes 00001 and is refused.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(1);
        nuevoPaciente(QString::fromLatin1(c.tecleado), QStringLiteral("OTRO"));
        EXPECT_EQ(completarAltaPaciente(*datos), AltaPaciente::Rechazada);
        EXPECT_EQ(dialogs.messageNumbers(), QList<int>{1});
        EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
        EXPECT_EQ(SinCopiaPaciente, 0);
        // The patient the table stands on again, and every other row, are as they were.
        EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00002"));
        EXPECT_EQ(numeroPacientes(*datos), 2);
        EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("NOMBRE")).toString(),
                  QStringLiteral("ANA"));
        EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("COMPANIA")).toLongLong(), 3);
        EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00002"), QStringLiteral("COMPANIA")).toLongLong(), 4);
        EXPECT_EQ(contador(*datos, QStringLiteral("CODIGO_PACIENTE")).toLongLong(), c.contadorDespues);
    }
    // Each try takes the next number, so the codes in use are passed one by one.
    {
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(1);
        // The counter goes from 1 to 2 and 00002 is taken as well, so this try is refused too. The
        // following one reaches 3, which is free.
        nuevoPaciente(QString());
        EXPECT_EQ(completarAltaPaciente(*datos), AltaPaciente::Rechazada);
    }
    nuevoPaciente(QString());
    EXPECT_EQ(completarAltaPaciente(*datos), AltaPaciente::Completada);
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00003"));
    EXPECT_EQ(numeroPacientes(*datos), 3);
}

TEST_P(PacientesTest, CounterHeldByAnotherWorkstationGivesNoCodeAndLeavingAgainRetries)
{
    ponerContadores(*datos, 4, 2);
    // A second connection to the shared store plays the other workstation. Its table is built from
    // the same definition, so it edits the same counter row.
    auto otroPuesto = openStore(QStringLiteral("OtroPuesto"));
    db::Table contadoresAjenos(*otroPuesto, datos->Contadores->definition());
    contadoresAjenos.Open();
    contadoresAjenos.Edit(); // holds the counter row's lock

    nuevoPaciente(QString());
    // The locked counter must surface as an exception, not as a result value; FAIL ends the test
    // if the call returns normally.
    try {
        completarAltaPaciente(*datos);
        FAIL() << "the counter was locked";
    } catch (const db::EDBEngineError& error) {
        EXPECT_EQ(error.code(), db::EDBEngineError::Code::RecordLocked);
        EXPECT_EQ(error.message(), QStringLiteral("Record locked by another user."));
    }
    // The failed call neither posts nor cancels the row, which is what lets the same row be
    // completed later.
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Insert)
        << "the new patient is still being created";
    EXPECT_TRUE(datos->PacientesCODIGO_PACIENTE->IsNull());
    EXPECT_EQ(numeroPacientes(*datos), 0);
    EXPECT_EQ(SinCopiaPaciente, 1);

    // Cancelling lets go of the lock. No new row is appended before the second call: the pending
    // one takes number 5, from counter 4, and company 2.
    contadoresAjenos.Cancel();
    EXPECT_EQ(completarAltaPaciente(*datos), AltaPaciente::Completada);
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00005"));
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00005"), QStringLiteral("COMPANIA")).toLongLong(), 2);
}

TEST_P(PacientesTest, NoPendingNewRowMeansNothingToComplete)
{
    anadirPacientes(*datos, {{QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("ROS"), 3}});
    ponerContadores(*datos, 1, 9);
    datos->Pacientes->Open();
    // The flag is raised although the table is merely browsing, to show that it doesn't make a
    // creation pending by itself. The call answers SinAlta, lowers the flag and leaves the counter
    // at 1.
    SinCopiaPaciente = 1;
    EXPECT_EQ(completarAltaPaciente(*datos), AltaPaciente::SinAlta);
    EXPECT_EQ(SinCopiaPaciente, 0);
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("COMPANIA")).toLongLong(), 3)
        << "an existing patient never gets the default company";
    EXPECT_EQ(contador(*datos, QStringLiteral("CODIGO_PACIENTE")).toLongLong(), 1);
}

TEST_P(PacientesTest, PatientOnScreenBecomesTheLoggedInUsersPatientInHand)
{
    for (const char* usuario : {"ANA", "LUIS"})
        datos->Database1
            ->execWrite(QStringLiteral("INSERT INTO Doctores (DOCTOR, ACTIVO) VALUES (?, ?)"),
                        {QString::fromLatin1(usuario), false}, QStringLiteral("Doctores"))
            .finish();
    // LUIS goes first and is left with 00009, then ANA logs in and stays the current user. The
    // hand-over below therefore has another user's value it could wrongly overwrite.
    entrarComo(*datos, QStringLiteral("LUIS"));
    ponerPacienteActual(*datos, QStringLiteral("00009"));
    entrarComo(*datos, QStringLiteral("ANA"));
    anadirPacientes(*datos, {{QStringLiteral("00003"), QStringLiteral("ANA"), QStringLiteral("ROS")}});
    datos->Pacientes->Open();
    datos->AuxAgendaConsulta->Open();

    // The patient handed over is the row the table stands on, here the single patient 00003.
    entregarPacienteActual(*datos);
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00003"));
    // Changing the current user is enough to read the other one's patient, with no new login. ANA
    // is put back afterwards because the next hand-over must act on her row.
    UsuarioActual = QStringLiteral("LUIS");
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00009")) << "another user's patient in hand stays";
    UsuarioActual = QStringLiteral("ANA");

    // A choice the search left in the user's row being edited is replaced and posted.
    datos->AuxAgendaConsulta->Edit();
    // The edit is left unposted on purpose: the hand-over has to write 00003 over 00777 and post
    // it, which the Browse state then confirms.
    datos->AuxAgendaConsultaCODIGO_PACIENTE->setAsString(QStringLiteral("00777"));
    entregarPacienteActual(*datos);
    EXPECT_EQ(datos->AuxAgendaConsulta->State(), db::DataSetState::Browse);
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00003"));
}

// Runs the tests of PacientesTest once per engine, with engineName supplying the suffix that tells
// the two runs apart. The plain TEST cases above need no store and run once.
INSTANTIATE_TEST_SUITE_P(Motores, PacientesTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL), engineName);

} // namespace
