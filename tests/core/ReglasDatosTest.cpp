// The rules every window meets when it writes the data module's tables.
#include "core/ReglasDatos.h"
#include "DatosFixture.h"
#include "DatosMotorFixture.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <latch>
#include <thread>

using namespace velmora;
using velmora::test::ProgramFolderTest;
using velmora::test::ScriptedDialogs;

namespace {

// Writes to the data module's tables and checks what the installed rules do in response:
// duplicates are refused, defaults and dependent fields are filled, audiometry values are checked
// against their range, and counters hand out numbers and take them back. The first fixture points
// the program's globals at its own objects and installs the rules. The counter tests that need two
// connections have a fixture of their own, run on each engine, and call the counter functions
// directly. A test that expects a message announces its number before the write that shows it.
class ReglasDatosTest : public velmora::test::DatosTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it provides `datos`, which the global and the rules below
        // are then given.
        DatosTest::SetUp();
        Datos = datos.get();
        mensaje = std::make_unique<TMensajeInformacion>();
        MensajeInformacion = mensaje.get();
        // Some tests change switches such as ModoCertificados and leave them changed; setting them
        // again here keeps one test's switches out of the next.
        ponerEdicionDeSerie();
        instalarReglasDatos(*datos);
    }
    void TearDown() override
    {
        // The globals are bare pointers to objects the fixture holds, so they are emptied before
        // those objects are destroyed with it.
        MensajeInformacion = nullptr;
        Datos = nullptr;
    }

    // Needs Pacientes open. A refused row comes out as an exception, which the duplicate test
    // relies on.
    void nuevoPaciente(const QString& codigo, const QString& nombre)
    {
        db::Table& p = *datos->Pacientes;
        p.Append();
        p.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(codigo);
        p.FieldByName(QStringLiteral("NOMBRE"))->setAsString(nombre);
        p.Post();
    }

    std::unique_ptr<TMensajeInformacion> mensaje;
};

// The refusal has three parts: one numbered message, an EAbort for the caller, and a table back in
// Browse with the new row discarded. Appointments behave differently in the next test.
TEST_F(ReglasDatosTest, DuplicatePatientShowsMessage1AndKeepsTheStoredRow)
{
    datos->Pacientes->Open();
    nuevoPaciente(QStringLiteral("00001"), QStringLiteral("ANA"));
    ScriptedDialogs dialogs;
    dialogs.onMessageNumber(1);
    EXPECT_THROW(nuevoPaciente(QStringLiteral("00001"), QStringLiteral("OTRA")), db::EAbort);
    ASSERT_EQ(dialogs.seen().size(), 1);
    // Back in Browse, so the test can move to the first row without a Cancel.
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
    EXPECT_EQ(datos->Pacientes->RecordCount(), 1);
    datos->Pacientes->First();
    EXPECT_EQ(datos->PacientesNOMBRE->AsString(), QStringLiteral("ANA"));

    datos->Proveedores->Open();
    for (int i = 0; i < 2; ++i) {
        datos->Proveedores->Append();
        datos->Proveedores->FieldByName(QStringLiteral("CODIGO_PROVEEDORES"))
            ->setAsString(QStringLiteral("L1"));
        // The first pass stores L1; the second leaves the same code pending, so that its Post can
        // run below once message 135 is announced.
        if (i == 0)
            datos->Proveedores->Post();
    }
    dialogs.onMessageNumber(135);
    EXPECT_THROW(datos->Proveedores->Post(), db::EAbort);
    EXPECT_EQ(datos->Proveedores->RecordCount(), 1);
}

// Both rows have the same day, hour and doctor. Here the refusal shows no dialog and keeps the
// typed row pending, so the caller still has to change it or cancel it.
TEST_F(ReglasDatosTest, DuplicateAppointmentFailsSilentlyAndStaysInInsert)
{
    db::Table& agenda = *datos->AgendaConsulta;
    agenda.Open();
    for (int i = 0; i < 2; ++i) {
        agenda.Append();
        agenda.FieldByName(QStringLiteral("MES"))->setAsInteger(3);
        agenda.FieldByName(QStringLiteral("DIA"))->setAsInteger(4);
        agenda.FieldByName(QStringLiteral("ANIO"))->setAsInteger(2024);
        agenda.FieldByName(QStringLiteral("HORA"))->setAsString(QStringLiteral("10:00"));
        agenda.FieldByName(QStringLiteral("DOCTOR"))->setAsString(QStringLiteral("PEREZ"));
        if (i == 0)
            agenda.Post();
    }
    ScriptedDialogs dialogs; // none expected
    EXPECT_THROW(agenda.Post(), db::EAbort);
    EXPECT_EQ(agenda.State(), db::DataSetState::Insert);
    agenda.Cancel();
}

TEST_F(ReglasDatosTest, NewRowsGetTheirDefaultsAndFieldsFollowOthers)
{
    db::Table& p = *datos->Pacientes;
    p.Open();
    p.Insert();
    EXPECT_EQ(datos->PacientesFECHA_ALTA->AsDate(), QDate::currentDate());
    EXPECT_TRUE(datos->PacientesTODOS->AsBoolean());
    EXPECT_EQ(datos->PacientesFILTRO_TODOS->AsString(), QStringLiteral("SI"));
    // The history number copies the patient code while ModoCertificados is not SI. Once the switch
    // is SI, typing 00043 leaves 00042 in place.
    datos->PacientesCODIGO_PACIENTE->setAsString(QStringLiteral("00042"));
    EXPECT_EQ(datos->PacientesNUM_HIST_CLINICA->AsString(), QStringLiteral("00042"));
    // FILTRO_CENTRO holds the boolean CC as the text SI or NO and has to follow it in both
    // directions.
    datos->PacientesCC->setAsBoolean(true);
    EXPECT_EQ(datos->PacientesFILTRO_CENTRO->AsString(), QStringLiteral("SI"));
    datos->PacientesCC->setAsBoolean(false);
    EXPECT_EQ(datos->PacientesFILTRO_CENTRO->AsString(), QStringLiteral("NO"));
    // The switch changes in the middle of the insert and counts at once: the rule reads it when
    // the field changes, not when the rules are installed.
    ModoCertificados = QStringLiteral("SI");
    datos->PacientesCODIGO_PACIENTE->setAsString(QStringLiteral("00043"));
    EXPECT_EQ(datos->PacientesNUM_HIST_CLINICA->AsString(), QStringLiteral("00042"));
    p.Cancel();

    for (const auto& [modo, esperado] : {std::pair{"NO", "SI"}, std::pair{"SI", ""}}) {
        // Set before Insert, since the default is given when the row is created: NO yields
        // FUNGIBLE = SI, and SI leaves it empty.
        ModoDental = QString::fromLatin1(modo);
        datos->Materiales->Open();
        datos->Materiales->Insert();
        EXPECT_EQ(datos->Materiales->FieldByName(QStringLiteral("FUNGIBLE"))->AsString(),
                  QString::fromLatin1(esperado));
        datos->Materiales->Cancel();
    }
}

TEST_F(ReglasDatosTest, TypedPostalCodeOrTownFillsTheOthers)
{
    datos->Pueblos->Open();
    datos->Provincias->Open();
    db::Table& p = *datos->Pacientes;
    p.Open();
    struct Caso
    {
        const char* campo;
        const char* texto;
        const char* poblacion;
        const char* codigo;
        QVariant provincia;
    };
    // 28001 brings MADRID and province 28. " barcelona " is found in spite of its case and blanks
    // and brings 08001 and 8, but the town stays as typed. A code or town that is not found leaves
    // the other fields empty and raises no error.
    const Caso casos[] = {
        {"CODIGO_POSTAL", "28001", "MADRID", "28001", 28},
        {"POBLACION", " barcelona ", " barcelona ", "08001", 8},
        {"CODIGO_POSTAL", "99999", "", "99999", QVariant()},
        {"POBLACION", "VILLA INVENTADA", "VILLA INVENTADA", "", QVariant()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        p.Insert();
        p.FieldByName(QString::fromLatin1(c.campo))->setText(QString::fromUtf8(c.texto));
        EXPECT_EQ(datos->PacientesPOBLACION->AsString(), QString::fromUtf8(c.poblacion));
        EXPECT_EQ(datos->PacientesCODIGO_POSTAL->AsString(), QString::fromUtf8(c.codigo));
        // An absent province is compared as a null value, because toInt would turn it into 0 and
        // hide the difference between empty and zero.
        EXPECT_EQ(datos->PacientesPROVINCIA->Value(),
                  c.provincia.isNull() ? QVariant() : QVariant(qint64(c.provincia.toInt())));
        p.Cancel();
    }
}

TEST_F(ReglasDatosTest, AudiometryValuesOutsideTheRangeStoreZeroWithMessage92)
{
    db::Table& a = *datos->Audiometrias;
    a.Open();
    a.Insert();
    db::Field* campo = a.FieldByName(QStringLiteral("1000AD"));
    ScriptedDialogs dialogs;
    struct Caso
    {
        const char* texto;
        QVariant guardado;
        bool mensaje;
    };
    // Both ends, -10 and 120, are accepted. One step beyond either stores 0 with the message,
    // blanks store null without one, and 35.4 is stored as 35.
    const Caso casos[] = {{"120", qint64(120), false}, {"-10", qint64(-10), false},
                          {"121", qint64(0), true},    {"-11", qint64(0), true},
                          {"  ", QVariant(), false},   {"35.4", qint64(35), false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        if (c.mensaje)
            dialogs.onMessageNumber(92);
        campo->setText(QString::fromLatin1(c.texto));
        EXPECT_EQ(campo->Value(), c.guardado);
    }
    campo->setText(QStringLiteral("35"));
    // Text that is no number is an error, unlike a number out of range: nothing is stored, not
    // even 0.
    EXPECT_THROW(campo->setText(QStringLiteral("alto")), db::EConvertError);
    EXPECT_EQ(campo->AsInteger(), 35); // the field keeps its value
    a.Cancel();
}

TEST_F(ReglasDatosTest, CountersStartAtOneAndArePaddedByTheTaker)
{
    EXPECT_EQ(tomarNumero(*datos->Contadores, QStringLiteral("CODIGO_PACIENTE")), 1);
    EXPECT_EQ(tomarNumero(*datos->Contadores, QStringLiteral("CODIGO_PACIENTE")), 2);
    // The width is a minimum: 2 is padded to five digits, while 123456 keeps its six.
    EXPECT_EQ(numeroComoTexto(2, 5), QStringLiteral("00002"));
    EXPECT_EQ(numeroComoTexto(123456, 5), QStringLiteral("123456"));
}

// A number taken outside a transaction goes back only while it is still the last one given and
// nobody else holds the counter row.
TEST_F(ReglasDatosTest, ANumberGoesBackOnlyWhileItIsTheLastOneGiven)
{
    const QString campo = QStringLiteral("CODIGO_PACIENTE");
    db::Table& contadores = *datos->Contadores;
    const qint64 mio = tomarNumero(contadores, campo);
    EXPECT_TRUE(devolverNumero(contadores, campo, mio));
    EXPECT_EQ(tomarNumero(contadores, campo), mio) << "given back, the number is given again";

    // Another workstation took the next one meanwhile: this one stays used.
    const auto otra = openStore();
    db::Table contadoresOtra(*otra, contadores.definition());
    contadoresOtra.Open();
    // With mio = 1 the other connection gets 2, so giving back 1 is refused; accepting it would
    // let 2 be handed out twice.
    EXPECT_EQ(tomarNumero(contadoresOtra, campo), mio + 1);
    EXPECT_FALSE(devolverNumero(contadores, campo, mio));
    EXPECT_EQ(contadores.State(), db::DataSetState::Browse);

    // Another workstation is taking a number right now: nothing goes back, no error.
    const qint64 ultimo = tomarNumero(contadores, campo);
    contadoresOtra.Edit();
    // `ultimo` is still the last number given, so only the row held by the other connection's Edit
    // can cause this refusal. After its Cancel the same call succeeds.
    EXPECT_FALSE(devolverNumero(contadores, campo, ultimo));
    contadoresOtra.Cancel();
    EXPECT_TRUE(devolverNumero(contadores, campo, ultimo));
}

// Two workstations taking numbers of one counter, on each engine: one holds the row in an open
// transaction (a charge being laid out), the other takes a number meanwhile.
class ContadorCompartidoTest : public velmora::test::DatosMotorTest
{
protected:
    void SetUp() override
    {
        DatosMotorTest::SetUp();
        // `datos` is empty when the engine's case is skipped, and there is no counter to prepare.
        if (!datos)
            return;
        datos->Contadores->Open();
        // This uses up number 1, which is why the tests below start at 2.
        ASSERT_EQ(tomarNumero(*datos->Contadores, kCampo), 1); // the counter row exists
    }

    const QString kCampo = QStringLiteral("NUMERO_FACTURA");
};

TEST_P(ContadorCompartidoTest, TheOtherWorkstationWaitsAndGetsTheNextNumberOnceTheHolderCommits)
{
    db::TransactionGuard transaccion(*datos->Database1, {datos->Contadores});
    ASSERT_EQ(tomarNumero(*datos->Contadores, kCampo), 2);

    // The other workstation, on a connection of its own thread, asks for a number with a wait far
    // longer than this test needs.
    std::unique_ptr<db::Database> otra;
    std::latch abierta(1);
    // Keeps `otra` alive in its thread while the main thread still reads its lock waits.
    std::latch acabada(1);
    qint64 suyo = 0;
    std::string fallo;
    std::thread puesto([&] {
        try {
            otra = openStore(QStringLiteral("Puesto2"));
            db::Table contadores(*otra, datos->Contadores->definition());
            contadores.Open();
            abierta.count_down();
            suyo = tomarNumero(contadores, kCampo, 60000);
        } catch (const std::exception& error) {
            fallo = error.what();
            abierta.count_down();
        }
        acabada.wait();
        otra.reset();
    });
    abierta.wait();
    if (fallo.empty()) {
        // Committed only once the other one is seen waiting for the row.
        QElapsedTimer reloj;
        reloj.start();
        // Polling for the wait, instead of sleeping, proves that the request came while the row
        // was held. The 30 s limit is below the 60 s the other side is willing to wait.
        while (otra->recordLockWaits() == 0 && reloj.elapsed() < 30000)
            std::this_thread::yield();
        EXPECT_EQ(otra->recordLockWaits(), 1);
    }
    // The commit has to come before the join: the thread is waiting for this very row and cannot
    // end while it is held.
    transaccion.commit();
    acabada.count_down();
    puesto.join();
    EXPECT_EQ(fallo, "");
    // Read after the join, when the thread no longer writes it. The holder committed 2, so the
    // waiting side gets 3 and not a second 2.
    EXPECT_EQ(suyo, 3);
}

TEST_P(ContadorCompartidoTest, PastTheWaitTheLockErrorComesAndTheNumberIsTakenLater)
{
    const auto otra = openStore(QStringLiteral("Puesto2"));
    db::Table contadores(*otra, datos->Contadores->definition());
    contadores.Open();
    {
        db::TransactionGuard transaccion(*datos->Database1, {datos->Contadores});
        ASSERT_EQ(tomarNumero(*datos->Contadores, kCampo), 2);
        QElapsedTimer reloj;
        reloj.start();
        try {
            // The last argument is the wait in milliseconds, as the elapsed time checked below
            // confirms.
            tomarNumero(contadores, kCampo, 300);
            FAIL() << "a number was taken while the row was held";
        } catch (const db::EDBEngineError& error) {
            EXPECT_EQ(error.code(), db::EDBEngineError::Code::RecordLocked) << error.message().toStdString();
        }
        EXPECT_GE(reloj.elapsed(), 300) << "it waited before giving up";
        // The failed attempt leaves no edit pending, so the same table object can take a number
        // afterwards.
        EXPECT_EQ(contadores.State(), db::DataSetState::Browse);
        transaccion.commit();
    }
    // A wait of 0 is enough now that nobody holds the row. The failed attempt used up no number: 3
    // comes next, and the first connection then sees it and gets 4.
    EXPECT_EQ(tomarNumero(contadores, kCampo, 0), 3);
    EXPECT_EQ(tomarNumero(*datos->Contadores, kCampo), 4);
}

// A TEST_P suite runs only for the parameters it is instantiated with, here the engines.
VELMORA_ENGINE_TESTS(ContadorCompartidoTest);

} // namespace
