// Writing appointments: new, overwritten, cancelled, the certificate-centre copies, two
// workstations booking the same hour, and typed hours.

#include "patients_agenda/Citas.h"
#include "AgendaFixture.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Calls Citas directly, without a window, and then reads the rows back with campoCita and
// cuentaCitas, so a right return value over wrong data still fails. ANA is the user who books in
// these tests, and the doctor is passed apart from her. The question before an overwrite is a
// callback, which lets a test answer it and count how often it was asked. The two tests about a
// second workstation open their own store to collide with the first one.
class CitasTest : public AgendaTest
{
protected:
    const QDate dia{2026, 3, 10};
    const QString ana = QStringLiteral("ANA");
    const QString h10 = QStringLiteral("10:00");
    // The counter is captured as a pointer, so the int must outlive the callback; null means the
    // questions are not counted.
    static std::function<bool()> responder(bool si, int* preguntas = nullptr)
    {
        return [si, preguntas] {
            if (preguntas)
                ++*preguntas;
            return si;
        };
    }
};

TEST_P(CitasTest, NewBookingFollowsRuleA)
{
    Citas citas(*datos, ana);
    int preguntas = 0;
    EXPECT_EQ(
        citas.reservar(dia, h10, QStringLiteral("LUIS"), QStringLiteral("7"), responder(true, &preguntas)),
        Citas::Resultado::Nueva);
    // A free hour is booked without asking, even though the callback would have said yes.
    EXPECT_EQ(preguntas, 0);
    EXPECT_EQ(campoCita("LUIS", dia, h10, "CODIGO_PACIENTE").toString(), "7");
    // Doctor and booker differ on purpose: a booking that stored LUIS as USUARIO would fail here.
    EXPECT_EQ(campoCita("LUIS", dia, h10, "USUARIO").toString(), ana);
    for (const char* bandera : {"EN_ESPERA", "EN_CONSULTA", "FIN_CONSULTA"})
        EXPECT_FALSE(campoCita("LUIS", dia, h10, bandera).toBool()) << bandera;
    EXPECT_EQ(cuentaCitas(), 1);
}

TEST_P(CitasTest, OverwriteAskedNoChangesNothingYesKeepsNotesAndBooker)
{
    // Booked by LUIS and already waiting, so the overwrite by ANA below has a booker, notes and a
    // flag to keep or clear.
    anadirCita(ana, dia, h10, QStringLiteral("1"), QStringLiteral("traer placas"), QStringLiteral("LUIS"),
               true);
    Citas citas(*datos, ana);
    int preguntas = 0;
    EXPECT_EQ(citas.reservar(dia, h10, ana, QStringLiteral("2"), responder(false, &preguntas)),
              Citas::Resultado::SinCambios);
    EXPECT_EQ(preguntas, 1);
    EXPECT_EQ(campoCita(ana, dia, h10, "CODIGO_PACIENTE").toString(), "1");
    EXPECT_TRUE(campoCita(ana, dia, h10, "EN_ESPERA").toBool());

    EXPECT_EQ(citas.reservar(dia, h10, ana, QStringLiteral("2"), responder(true, &preguntas)),
              Citas::Resultado::Sobrescrita);
    // The counter runs on from the refused attempt: one question then, one now.
    EXPECT_EQ(preguntas, 2);
    EXPECT_EQ(campoCita(ana, dia, h10, "CODIGO_PACIENTE").toString(), "2");
    // The waiting flag belonged to the replaced patient and is cleared; the notes and the booker
    // stay with the hour.
    EXPECT_FALSE(campoCita(ana, dia, h10, "EN_ESPERA").toBool());
    EXPECT_EQ(campoCita(ana, dia, h10, "OBSERVACIONES").toString(), "traer placas");
    EXPECT_EQ(campoCita(ana, dia, h10, "USUARIO").toString(), "LUIS");
    EXPECT_EQ(cuentaCitas(), 1);
}

TEST_P(CitasTest, CancelDeletesTheAppointmentAndTheBookedTodayRow)
{
    anadirCita(ana, dia, h10, QStringLiteral("1"));
    anadirCita(ana, dia, QStringLiteral("10:30"), QStringLiteral("1"));
    // Three rows, ANA/1, LUIS/1 and ANA/2. Only the one matching both doctor and patient of the
    // cancelled appointment may go, so neither column is enough alone.
    datos->Database2
        ->execWrite(QStringLiteral(
                        "INSERT INTO AuxPacientes2 (DOCTOR, CODIGO_PACIENTE) VALUES (?, ?), (?, ?), (?, ?)"),
                    {ana, "1", "LUIS", "1", ana, "2"}, QStringLiteral("AuxPacientes2"))
        .finish();
    Citas citas(*datos, ana);
    EXPECT_TRUE(citas.anular(dia, h10, ana));
    // Nothing is booked at 11:00: the call returns false and the 10:30 appointment is still there.
    EXPECT_FALSE(citas.anular(dia, QStringLiteral("11:00"), ana));
    EXPECT_EQ(cuentaCitas(), 1);
    QSqlQuery q = datos->Database2->exec(QStringLiteral(
        "SELECT DOCTOR || '/' || CODIGO_PACIENTE FROM AuxPacientes2 ORDER BY DOCTOR, CODIGO_PACIENTE"));
    QStringList quedan;
    while (q.next())
        quedan << q.value(0).toString();
    q.finish();
    EXPECT_EQ(quedan, (QStringList{"ANA/2", "LUIS/1"}));
}

TEST_P(CitasTest, CertificateCentreCopiesTheBookingToEveryDoctorWithASpeciality)
{
    // The entries left at "$" do not come out of doctoresConEspecialidad, so 20 places give a list
    // of three.
    NombresDoctores = QStringList(20, QStringLiteral("$"));
    NombresDoctores[0] = QStringLiteral("ANA");
    NombresDoctores[1] = QStringLiteral("LUIS");
    NombresDoctores[2] = QStringLiteral("EVA");
    const QStringList listados = doctoresConEspecialidad();
    ASSERT_EQ(listados, (QStringList{"ANA", "LUIS", "EVA"}));
    // EVA is on the list but already has the hour taken; PEPE has it taken and is not on the list.
    anadirCita(QStringLiteral("EVA"), dia, h10, QStringLiteral("9"), QStringLiteral("suya"));
    anadirCita(QStringLiteral("PEPE"), dia, h10, QStringLiteral("8"));

    Citas citas(*datos, ana);
    // The result speaks for the booked doctor only: it is Nueva although EVA's hour was occupied.
    EXPECT_EQ(citas.reservar(dia, h10, ana, QStringLiteral("5"), responder(true), listados),
              Citas::Resultado::Nueva);
    EXPECT_EQ(campoCita("LUIS", dia, h10, "CODIGO_PACIENTE").toString(), "5");
    EXPECT_EQ(campoCita("EVA", dia, h10, "CODIGO_PACIENTE").toString(), "9"); // an existing one stays
    EXPECT_EQ(campoCita("PEPE", dia, h10, "CODIGO_PACIENTE").toString(), "8");
    EXPECT_EQ(datos->AgendaConsultaDOCTOR->AsString(), ana); // back on the booked appointment

    // An overwrite reaches every copy.
    EXPECT_EQ(citas.reservar(dia, h10, ana, QStringLiteral("6"), responder(true), listados),
              Citas::Resultado::Sobrescrita);
    for (const char* doctor : {"ANA", "LUIS", "EVA"})
        EXPECT_EQ(campoCita(doctor, dia, h10, "CODIGO_PACIENTE").toString(), "6") << doctor;
    // The patient changed from 9 to 6, but the notes on the copy survive as they do on a single
    // appointment.
    EXPECT_EQ(campoCita("EVA", dia, h10, "OBSERVACIONES").toString(), "suya");

    // Cancelling deletes all three; an unlisted doctor keeps his.
    EXPECT_TRUE(citas.anular(dia, h10, ana, listados));
    // Four rows stood at this hour, ANA, LUIS, EVA and PEPE; three go.
    EXPECT_EQ(cuentaCitas(), 1);
    EXPECT_EQ(cuentaCitas("PEPE"), 1);
}

TEST_P(CitasTest, WithoutCertificateListNothingIsCopied)
{
    Citas citas(*datos, ana);
    // A list is passed, but the booked doctor PEPE is not on it, so neither ANA nor LUIS gets a
    // copy.
    EXPECT_EQ(citas.reservar(dia, h10, QStringLiteral("PEPE"), QStringLiteral("5"), responder(true),
                             {QStringLiteral("ANA"), QStringLiteral("LUIS")}),
              Citas::Resultado::Nueva);
    EXPECT_EQ(cuentaCitas(), 1);
}

TEST_P(CitasTest, TwoWorkstationsBookingTheSameHourOnlyOneWins)
{
    auto puesto2 = openStore(QStringLiteral("Puesto2"));
    // The other workstation books the hour after this one found it free, before it writes.
    bool reservado = false;
    // The hook runs between the search for the hour and the write, which is the gap where two
    // workstations collide. The flag keeps it from inserting again on the later booking.
    datos->AgendaConsulta->BeforeInsert = [&](db::Table&) {
        if (reservado)
            return;
        reservado = true;
        puesto2
            ->execWrite(
                QStringLiteral("INSERT INTO AgendaConsulta (MES, DIA, ANIO, HORA, DOCTOR, CODIGO_PACIENTE, "
                               "USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {dia.month(), dia.day(), dia.year(), h10, ana, "B", "LUIS"}, QStringLiteral("AgendaConsulta"))
            .finish();
    };
    Citas citas(*datos, ana);
    // Both rows share month, day, year, hour and doctor, so the second write is refused and
    // reported as Ocupada, not as an overwrite.
    EXPECT_EQ(citas.reservar(dia, h10, ana, QStringLiteral("A"), responder(true)), Citas::Resultado::Ocupada);
    datos->AgendaConsulta->BeforeInsert = nullptr;
    EXPECT_TRUE(reservado);
    EXPECT_EQ(cuentaCitas(), 1);
    EXPECT_EQ(campoCita(ana, dia, h10, "CODIGO_PACIENTE").toString(), "B");
    // A table left in insert state would carry the failed row into the next booking.
    EXPECT_EQ(datos->AgendaConsulta->State(), db::DataSetState::Browse);
    // This workstation can go on booking.
    EXPECT_EQ(citas.reservar(dia, QStringLiteral("10:30"), ana, QStringLiteral("A"), responder(true)),
              Citas::Resultado::Nueva);
    EXPECT_EQ(cuentaCitas(), 2);
}

TEST_P(CitasTest, OverwritingARowLockedElsewhereChangesNothing)
{
    anadirCita(ana, dia, h10, QStringLiteral("1"));
    auto puesto2 = openStore(QStringLiteral("Puesto2"));
    db::Table otra(*puesto2, datos->AgendaConsulta->definition());
    otra.Open();
    ASSERT_TRUE(otra.FindKey({dia.month(), dia.day(), dia.year(), h10, ana}));
    // The lock is held from Edit until the Cancel below, so the booking meets it while trying to
    // change the row.
    otra.Edit();
    Citas citas(*datos, ana);
    // Caught by hand because the text of the error is checked too, not just its type.
    try {
        citas.reservar(dia, h10, ana, QStringLiteral("2"), responder(true));
        ADD_FAILURE() << "the lock was not reported";
    } catch (const db::EDBEngineError& error) {
        EXPECT_EQ(error.message(), "Record locked by another user.");
    }
    otra.Cancel();
    EXPECT_EQ(campoCita(ana, dia, h10, "CODIGO_PACIENTE").toString(), "1");
    EXPECT_EQ(datos->AgendaConsulta->State(), db::DataSetState::Browse);
}

VELMORA_ENGINE_TESTS(CitasTest);

TEST(NormalizarHora, AcceptsOnlyHoursOfTheDay)
{
    // An empty second value means refused. A blank or "_" is read as zero only in the first place,
    // so " 9:30" gives "09:30" while "1 :25" is refused. The last row has the right shape but uses
    // digits that are not ASCII.
    const std::vector<std::pair<QString, QString>> casos{
        {"09:00", "09:00"}, {" 9:30", "09:30"}, {"_9:30", "09:30"}, {"23:59", "23:59"}, {"00:00", "00:00"},
        {"27:10", ""},      {"12:60", ""},      {"1 :25", ""},      {"  :30", ""},      {"12:5", ""},
        {"", ""},           {"ab:cd", ""},      {"123:00", ""},     {"12-30", ""},      {"١٢:٣٠", ""}};
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(normalizarHora(texto), esperado) << texto.toStdString();
}

} // namespace
} // namespace velmora::test
