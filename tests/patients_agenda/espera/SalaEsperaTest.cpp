// The waiting room: appointment states, the shared queue, the visit's consultation after the
// reason dialog, two workstations queueing one patient, and the hand-off of a double click.

#include "patients_agenda/SalaEspera.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "patients_agenda/CobroCita.h"
#include "patients_agenda/agenda/AgendaFixture.h"

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velmora::test {
namespace {

using Marcas = SalaEspera::Marcas;
using Motivo = SalaEspera::Motivo;

// Fixture shared by the tests below. It books appointments for doctor ANA on one fixed day and
// checks the outcome through SQL on the stored tables, so an assertion about marks or queue rows
// does not depend on where the cursors of the code under test were left.
class SalaEsperaTest : public AgendaTest
{
protected:
    // The day (10) and the month (3) differ, so a swapped order shows up when a test compares the
    // text "10/03/2026" that the waiting room hands to the dialog.
    const QDate dia{2026, 3, 10};
    const QString ana = QStringLiteral("ANA");
    const QString h10 = QStringLiteral("10:00");

    void SetUp() override
    {
        AgendaTest::SetUp();
        // The base set-up can leave the data module unset; the rest of this method dereferences
        // it, so it has to stop here.
        if (!datos)
            return;
        // Global switch. With "SI" the double-click hand-off is refused even for a booked hour, so
        // the tests start from "NO" and the one that changes it sets it back.
        PacientesPropios = QStringLiteral("NO");
        anadirPaciente(QStringLiteral("00001"), QStringLiteral("Eva"), QStringLiteral("Sanz Gil"));
        // DOCTOR and FILTRO_TODOS get recognisable values because the queue's row is expected to
        // carry them over from the patient, next to the name and surname.
        datos->Database1
            ->execWrite(
                QStringLiteral("UPDATE Pacientes SET DOCTOR = ?, FILTRO_TODOS = ? WHERE CODIGO_PACIENTE = ?"),
                {QStringLiteral("LUIS"), QStringLiteral("SI"), QStringLiteral("00001")},
                QStringLiteral("Pacientes"))
            .finish();
    }

    // Sets the three marks directly, without passing through SalaEspera, to build a starting
    // state. The UPDATE has no WHERE: it changes every appointment in the table, so a test that
    // books several cannot give them different marks with it.
    void ponerMarcas(const Marcas& m)
    {
        datos->Database1
            ->execWrite(
                QStringLiteral("UPDATE AgendaConsulta SET EN_ESPERA = ?, EN_CONSULTA = ?, FIN_CONSULTA = ?"),
                {m.espera, m.consulta, m.fin}, QStringLiteral("AgendaConsulta"))
            .finish();
    }
    // Reads the marks of ANA's appointment on the fixture's day; only the hour can be chosen. The
    // values fill Marcas by position, so their order here must stay espera, consulta, fin.
    Marcas guardadas(const QString& hora)
    {
        return Marcas{campoCita(ana, dia, hora, "EN_ESPERA").toBool(),
                      campoCita(ana, dia, hora, "EN_CONSULTA").toBool(),
                      campoCita(ana, dia, hora, "FIN_CONSULTA").toBool()};
    }
    // Without a code it counts the whole queue. An empty code means the same as none, so this
    // helper cannot count rows whose patient code is empty.
    qint64 enCola(const QString& paciente = {})
    {
        if (paciente.isEmpty())
            return guardado(QStringLiteral("SELECT count(*) FROM AuxPacientes")).toLongLong();
        return guardado(QStringLiteral("SELECT count(*) FROM AuxPacientes WHERE CODIGO_PACIENTE = ?"),
                        {paciente})
            .toLongLong();
    }
    // Counts by patient and exact date, which lets a test tell a consultation stored on the wrong
    // day from one that was not stored at all.
    qint64 consultas(const QString& paciente, const QDate& fecha)
    {
        return guardado(
                   QStringLiteral("SELECT count(*) FROM Consulta WHERE CODIGO_PACIENTE = ? AND FECHA = ?"),
                   {paciente, fecha})
            .toLongLong();
    }
    // A reason dialog that records what it was given and answers as told.
    static std::function<Motivo(const Motivo&)> dialogo(Motivo respuesta, Motivo* recibido = nullptr)
    {
        // The answer is captured by value and may come from a temporary, but recibido is a bare
        // pointer: the Motivo it points to must outlive the returned function.
        return [respuesta, recibido](const Motivo& entrada) {
            if (recibido)
                *recibido = entrada;
            return respuesta;
        };
    }
};

TEST_P(SalaEsperaTest, StateCommandsSetTheirStateFromAnyOtherAndFeedTheQueueAndTheConsultation)
{
    enum class Orden { Espera, Consulta };
    struct Caso
    {
        const char* nombre;
        Marcas antes;
        Orden orden;
        Motivo respuesta; // of the reason dialog, for the waiting room
        Marcas despues;
        bool encolado;
        QDate fechaConsulta; // where a consultation is expected; null: none anywhere
        const char* diagnostico;
    };
    // Matches the "12/03/2026" that the third case answers in the dialog: the consultation is
    // expected on this day while the appointment stays on the 10th.
    const QDate otroDia{2026, 3, 12};
    // The dialog's answer affects the consultation alone. In the second case it is cancelled, and
    // the patient is still marked as waiting and queued, but no consultation is stored. Going into
    // consultation takes no dialog, so those cases leave the answer empty and expect neither a
    // queue row nor a consultation.
    const std::vector<Caso> casos{
        {"booked to waiting, reason given",
         {},
         Orden::Espera,
         {"10/03/2026", "Dolor", false},
         {true, false, false},
         true,
         dia,
         "Dolor"},
        {"in consultation to waiting, dialog cancelled",
         {false, true, false},
         Orden::Espera,
         {"10/03/2026", "x", true},
         {true, false, false},
         true,
         {},
         ""},
        {"finished to waiting, date changed in the dialog",
         {false, false, true},
         Orden::Espera,
         {"12/03/2026", "Revisión", false},
         {true, false, false},
         true,
         otroDia,
         "Revisión"},
        {"waiting to consultation",
         {true, false, false},
         Orden::Consulta,
         {},
         {false, true, false},
         false,
         {},
         ""},
        {"finished to consultation",
         {false, false, true},
         Orden::Consulta,
         {},
         {false, true, false},
         false,
         {},
         ""},
        {"booked to consultation", {}, Orden::Consulta, {}, {false, true, false}, false, {}, ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case starts from empty tables. A queue row left by the case before would turn the
        // expected Anadido into YaEnCola, and an old consultation would spoil the total counted at
        // the end.
        datos->Database1
            ->execWrite(QStringLiteral("DELETE FROM AgendaConsulta"), {}, QStringLiteral("AgendaConsulta"))
            .finish();
        datos->Database1
            ->execWrite(QStringLiteral("DELETE FROM AuxPacientes"), {}, QStringLiteral("AuxPacientes"))
            .finish();
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Consulta"), {}, QStringLiteral("Consulta"))
            .finish();
        anadirCita(ana, dia, h10, QStringLiteral("00001"));
        ponerMarcas(caso.antes);

        SalaEspera sala(*datos);
        if (caso.orden == Orden::Espera) {
            Motivo recibido;
            // Both globals start at the opposite of what is expected after the call (0 against 1,
            // and 1 against 0), so the checks cannot pass on values that were already there.
            ModoNuevaConsulta = 0;
            NuevaConsultaCancelada = 1;
            const auto r = sala.entrarEnEspera(dia, h10, ana, dialogo(caso.respuesta, &recibido));
            EXPECT_TRUE(r.citaEncontrada);
            EXPECT_EQ(r.cola, SalaEspera::Cola::Anadido);
            // The dialog starts from the shown date, no reason, not cancelled, mode 1.
            EXPECT_EQ(recibido.fecha, "10/03/2026");
            EXPECT_TRUE(recibido.motivo.isEmpty());
            EXPECT_FALSE(recibido.cancelado);
            EXPECT_EQ(ModoNuevaConsulta, 1);
            EXPECT_EQ(NuevaConsultaCancelada, 0);
        } else {
            EXPECT_TRUE(sala.entrarEnConsulta(dia, h10, ana));
        }
        // The whole set of marks is compared, not just the new one: moving from consultation to
        // waiting must also clear EN_CONSULTA. The second check reads the same state through the
        // class's own method.
        EXPECT_EQ(guardadas(h10), caso.despues);
        EXPECT_EQ(sala.marcas(dia, h10, ana), caso.despues);
        EXPECT_EQ(enCola(QStringLiteral("00001")), caso.encolado ? 1 : 0);
        if (caso.encolado) {
            const auto campo = [&](const char* nombre) {
                return guardado(QStringLiteral("SELECT %1 FROM AuxPacientes").arg(QLatin1String(nombre)))
                    .toString();
            };
            EXPECT_EQ(campo("NOMBRE"), "Eva");
            EXPECT_EQ(campo("APELLIDOS"), "Sanz Gil");
            EXPECT_EQ(campo("DOCTOR"), "LUIS");
            EXPECT_EQ(campo("FILTRO_TODOS"), "SI");
        }
        // The total covers the whole table, so a consultation stored for another patient or day
        // fails the case even when the expected one exists.
        const qint64 total = guardado(QStringLiteral("SELECT count(*) FROM Consulta")).toLongLong();
        if (caso.fechaConsulta.isNull()) {
            EXPECT_EQ(total, 0);
        } else {
            EXPECT_EQ(total, 1);
            EXPECT_EQ(consultas(QStringLiteral("00001"), caso.fechaConsulta), 1);
            EXPECT_EQ(guardado(QStringLiteral("SELECT DIAGNOSTICO FROM Consulta")).toString(),
                      caso.diagnostico);
        }
        // After either command the appointment's cursor must be out of edit mode and the range on
        // the consultations lifted; otherwise whoever uses these shared tables next would inherit
        // a pending edit or a restricted view.
        EXPECT_EQ(datos->AgendaConsulta->State(), db::DataSetState::Browse);
        EXPECT_FALSE(datos->Consulta->rangeActive());
    }
}

// The second entry answers the dialog with a different reason, "Otro". The existing consultation
// wins: it is reported as Existente with its date, and its DIAGNOSTICO remains "Dolor", so
// repeating the command does not overwrite what was written on the first visit to the dialog.
TEST_P(SalaEsperaTest, WaitingRoomTwiceQueuesOnceAndFindsTheConsultationExisting)
{
    anadirCita(ana, dia, h10, QStringLiteral("00001"));
    SalaEspera sala(*datos);
    const auto primera = sala.entrarEnEspera(dia, h10, ana, dialogo({"10/03/2026", "Dolor", false}));
    EXPECT_EQ(primera.consulta, SalaEspera::ConsultaVisita::Creada);
    const auto segunda = sala.entrarEnEspera(dia, h10, ana, dialogo({"10/03/2026", "Otro", false}));
    EXPECT_EQ(segunda.cola, SalaEspera::Cola::YaEnCola);
    EXPECT_EQ(segunda.consulta, SalaEspera::ConsultaVisita::Existente);
    EXPECT_EQ(segunda.fechaConsulta, "10/03/2026");
    EXPECT_EQ(enCola(), 1);
    EXPECT_EQ(consultas(QStringLiteral("00001"), dia), 1);
    EXPECT_EQ(guardado(QStringLiteral("SELECT DIAGNOSTICO FROM Consulta")).toString(), "Dolor");
    EXPECT_EQ(guardadas(h10), (Marcas{true, false, false}));
}

// The agenda holds the queue only while its patient goes into the waiting room, also when the
// reason dialog fails.
TEST_P(SalaEsperaTest, TheAgendaHoldsTheQueueOnlyWhileThePatientGoesIntoTheWaitingRoom)
{
    anadirCita(ana, dia, h10, QStringLiteral("00001"));
    // The queue is closed first so that finding it open inside the dialog can be put down to the
    // call itself, and finding it closed afterwards shows that the call gave it back.
    if (datos->AuxPacientes->Active())
        datos->AuxPacientes->Close();
    bool abierta = false;
    const auto resultado =
        entrarEnEsperaDesde(*datos, QStringLiteral("Prueba"), dia, h10, ana, [&](const Motivo& m) {
            // Sampled from inside the dialog callback, the moment at which the hold on the queue
            // has to be in force.
            abierta = datos->AuxPacientes->Active();
            return Motivo{m.fecha, QStringLiteral("Dolor"), false};
        });
    EXPECT_TRUE(abierta);
    EXPECT_FALSE(datos->AuxPacientes->Active());
    EXPECT_EQ(resultado.cola, SalaEspera::Cola::Anadido);
    EXPECT_EQ(resultado.consulta, SalaEspera::ConsultaVisita::Creada);
    EXPECT_EQ(enCola(QStringLiteral("00001")), 1);
    // The exception from the dialog must reach the caller unchanged, and the queue must be closed
    // on that path too, so the release cannot depend on reaching the end of the function normally.
    EXPECT_THROW(
        entrarEnEsperaDesde(*datos, QStringLiteral("Prueba"), dia, h10, ana,
                            [](const Motivo&) -> Motivo { throw std::runtime_error("sin diálogo"); }),
        std::runtime_error);
    EXPECT_FALSE(datos->AuxPacientes->Active());
}

TEST_P(SalaEsperaTest, FreeHourOrUnknownPatientChangesNothingOrQueuesNobody)
{
    SalaEspera sala(*datos);
    int llamadas = 0;
    // Counts the runs and returns its input unchanged, like a dialog accepted without touching
    // anything.
    const auto contar = [&](const Motivo& m) {
        ++llamadas;
        return m;
    };
    // A free hour: nothing is written and the dialog does not run.
    const auto libre = sala.entrarEnEspera(dia, h10, ana, contar);
    EXPECT_FALSE(libre.citaEncontrada);
    EXPECT_FALSE(sala.entrarEnConsulta(dia, h10, ana));
    EXPECT_EQ(llamadas, 0);
    EXPECT_EQ(enCola(), 0);
    // A patient deleted after booking: the appointment waits, nobody is queued.
    anadirCita(ana, dia, h10, QStringLiteral("99999"));
    // No row in Pacientes has the code 99999, so there is no name or doctor to copy into the
    // queue. That is an ordinary result, SinPaciente, and not an error: the appointment's mark is
    // stored all the same.
    const auto r = sala.entrarEnEspera(dia, h10, ana, dialogo({"10/03/2026", "", true}));
    EXPECT_TRUE(r.citaEncontrada);
    EXPECT_EQ(r.cola, SalaEspera::Cola::SinPaciente);
    EXPECT_EQ(enCola(), 0);
    EXPECT_EQ(guardadas(h10), (Marcas{true, false, false}));
}

TEST_P(SalaEsperaTest, CodesWithQuotesAreBoundValues)
{
    // The apostrophe would end a quoted SQL literal and the rest would be read as a condition.
    // Pasted into the text of a statement, this code would break it or match other rows; as a
    // bound value it has to match exactly one patient.
    const QString raro = QStringLiteral("O'1 OR 1");
    anadirPaciente(raro, QStringLiteral("Ana"), QStringLiteral("D'Ors"));
    anadirCita(ana, dia, h10, raro);
    SalaEspera sala(*datos);
    const auto r = sala.entrarEnEspera(dia, h10, ana, dialogo({"10/03/2026", "Dolor's", false}));
    EXPECT_EQ(r.cola, SalaEspera::Cola::Anadido);
    EXPECT_EQ(r.consulta, SalaEspera::ConsultaVisita::Creada);
    EXPECT_EQ(enCola(), 1);
    EXPECT_EQ(enCola(raro), 1);
    EXPECT_EQ(consultas(raro, dia), 1);
    // The result tells whether a row was removed: true while the patient is in the queue, false on
    // the second call, when there is nothing left to remove.
    EXPECT_TRUE(sala.quitarDeCola(raro));
    EXPECT_EQ(enCola(), 0);
    EXPECT_FALSE(sala.quitarDeCola(raro));
}

// The appointment's mark and the queue's row are one write: when the queue cannot be written the
// mark is not stored either, the appointment and the queue stay as they were.
TEST_P(SalaEsperaTest, TheMarkAndTheQueueAreStoredTogetherOrNeither)
{
    // Installed as a table event, it makes the queue's write fail after the operation has begun,
    // which is the moment when a mark stored separately would be left behind.
    const auto falla = [](db::Table&) {
        throw db::EDatabaseError(QStringLiteral("Tabla dañada"), QStringLiteral("AuxPacientes"));
    };
    struct Caso
    {
        const char* que;
        Marcas antes;
        bool enColaAntes;
        // Each action installs the failing event itself, just before the call under test, because
        // the preparation in the loop may need to write to the queue first.
        std::function<void(SalaEspera&)> hacer;
    };
    const Caso casos[] = {
        {"waiting room",
         {false, false, false},
         false,
         [&](SalaEspera& sala) {
             datos->AuxPacientes->BeforePost = falla;
             sala.entrarEnEspera(dia, h10, ana, dialogo({"", "", true}));
         }},
        {"finished from the agenda",
         {false, true, false},
         true,
         [&](SalaEspera& sala) {
             datos->AuxPacientes->BeforeDelete = falla;
             sala.finalizarCita(dia, h10, ana);
         }},
        {"finished by the charge",
         {false, true, false},
         true,
         [&](SalaEspera& sala) {
             datos->AuxPacientes->BeforeDelete = falla;
             sala.finalizarVisita(QStringLiteral("00001"), dia, ana);
         }},
    };
    anadirCita(ana, dia, h10, QStringLiteral("00001"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        SalaEspera sala(*datos);
        ponerMarcas(caso.antes);
        // The first case leaves BeforePost failing. Without this reset, the ponerEnCola that
        // prepares the second case would throw before the operation under test began.
        datos->AuxPacientes->BeforePost = nullptr;
        datos->AuxPacientes->BeforeDelete = nullptr;
        // The third case finds the row still queued, because the second one's delete failed and
        // was undone. Queueing again would answer YaEnCola and stop the test at the ASSERT, hence
        // the check for an empty queue.
        if (caso.enColaAntes && enCola() == 0) {
            ASSERT_EQ(sala.ponerEnCola(QStringLiteral("00001")), SalaEspera::Cola::Anadido);
        }
        EXPECT_THROW(caso.hacer(sala), db::EDatabaseError);
        // The marks must be those from before the call. In the second case that means EN_CONSULTA
        // still set and FIN_CONSULTA still clear, with the patient's row still in the queue.
        EXPECT_EQ(guardadas(h10), caso.antes);
        EXPECT_EQ(enCola(), caso.enColaAntes ? 1 : 0);
    }
    datos->AuxPacientes->BeforePost = nullptr;
    datos->AuxPacientes->BeforeDelete = nullptr;
}

TEST_P(SalaEsperaTest, TwoWorkstationsCannotQueueTheSamePatientTwice)
{
    // A second store plays the other workstation, and its queue table has a cursor of its own
    // built from the same definition. Both work on the same stored data, so what one writes the
    // other can collide with.
    auto puesto2 = openStore(QStringLiteral("Puesto2"));
    db::Table cola2(*puesto2, datos->AuxPacientes->definition());
    cola2.Open();
    // Reception (this workstation) queues the patient while the doctor's hub lists the queue.
    anadirCita(ana, dia, h10, QStringLiteral("00001"));
    SalaEspera sala(*datos);
    EXPECT_EQ(sala.entrarEnEspera(dia, h10, ana, dialogo({"", "", true})).cola, SalaEspera::Cola::Anadido);
    // This cursor was opened while the queue was empty; it has to be refreshed before its record
    // count can show the row queued from the first workstation.
    cola2.Refresh();
    cola2.First();
    EXPECT_EQ(cola2.RecordCount(), 1);
    // The other workstation tries to queue him again through its own cursor: refused.
    cola2.Append();
    cola2.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00001"));
    EXPECT_ANY_THROW(cola2.Post());
    // A refused post can leave the cursor in insert mode with the row pending. It is cancelled so
    // that the duplicate is not still waiting there when the rest of the test goes on.
    if (cola2.State() != db::DataSetState::Browse)
        cola2.Cancel();
    EXPECT_EQ(enCola(), 1);

    // The other workstation queues a patient between this one's look-up and its post.
    anadirPaciente(QStringLiteral("00002"), QStringLiteral("Leo"), QStringLiteral("Ruiz"));
    bool puesto2Primero = false;
    // BeforeInsert falls after ponerEnCola has looked for the patient and found nobody, which
    // makes the race repeatable. The flag limits the rival insert to one, should the event fire
    // again, and also proves later that the event ran.
    datos->AuxPacientes->BeforeInsert = [&](db::Table&) {
        if (puesto2Primero)
            return;
        puesto2Primero = true;
        puesto2
            ->execWrite(QStringLiteral("INSERT INTO AuxPacientes (CODIGO_PACIENTE, NOMBRE) VALUES (?, ?)"),
                        {QStringLiteral("00002"), QStringLiteral("Leo")}, QStringLiteral("AuxPacientes"))
            .finish();
    };
    // The look-up found the queue without this patient, yet the post collides with the other
    // workstation's row. The caller must get YaEnCola, the same answer as for a patient found at
    // once, and not an exception.
    EXPECT_EQ(sala.ponerEnCola(QStringLiteral("00002")), SalaEspera::Cola::YaEnCola);
    datos->AuxPacientes->BeforeInsert = nullptr;
    EXPECT_TRUE(puesto2Primero);
    EXPECT_EQ(enCola(QStringLiteral("00002")), 1);
    EXPECT_EQ(datos->AuxPacientes->State(), db::DataSetState::Browse);
}

TEST_P(SalaEsperaTest, AppointmentLockedElsewhereIsReportedAndNothingIsQueued)
{
    anadirCita(ana, dia, h10, QStringLiteral("00001"));
    auto puesto2 = openStore(QStringLiteral("Puesto2"));
    db::Table otra(*puesto2, datos->AgendaConsulta->definition());
    otra.Open();
    // The values follow the key's order: month, day, year, hour and doctor. Month comes before
    // day, so {3, 10, 2026, "10:00", "ANA"} finds the appointment.
    ASSERT_TRUE(otra.FindKey({dia.month(), dia.day(), dia.year(), h10, ana}));
    // Opening the row for edit on the second workstation holds its lock until the Cancel further
    // down. The call under test has to run between the two.
    otra.Edit();
    SalaEspera sala(*datos);
    int llamadas = 0;
    // Written as try and catch because the message is checked as well as the type. ADD_FAILURE
    // covers the path where the call returns without reporting the lock.
    try {
        sala.entrarEnEspera(dia, h10, ana, [&](const Motivo& m) {
            ++llamadas;
            return m;
        });
        ADD_FAILURE() << "the lock was not reported";
    } catch (const db::EDBEngineError& error) {
        EXPECT_EQ(error.message(), "Record locked by another user.");
    }
    otra.Cancel();
    // The lock is met before the dialog opens, so nobody is asked for a reason that could not be
    // kept. For the same reason no queue row and no mark may exist.
    EXPECT_EQ(llamadas, 0);
    EXPECT_EQ(enCola(), 0);
    EXPECT_EQ(guardadas(h10), (Marcas{}));
    EXPECT_EQ(datos->AgendaConsulta->State(), db::DataSetState::Browse);
}

TEST_P(SalaEsperaTest, DoubleClickHandsOffOnlyAnAppointment)
{
    anadirCita(ana, dia, h10, QStringLiteral("00001"));
    anadirCita(ana, dia, QStringLiteral("11:15"), QString()); // an hour inserted without a patient
    struct Caso
    {
        const char* nombre;
        QString propios;
        QString hora;
        bool entrega;
        QString paciente;
    };
    // What decides is whether the hour has a row, not whether it has a patient: 11:15 was inserted
    // with an empty code and is handed off with PacienteCita empty, while 11:00 has no row and is
    // not. With the own-patients switch at "SI" even the booked 10:00 is refused.
    const std::vector<Caso> casos{
        {"appointment", "NO", h10, true, "00001"},
        {"hour inserted without a patient", "NO", "11:15", true, ""},
        {"free hour", "NO", "11:00", false, {}},
        {"no line selected", "NO", "", false, {}},
        {"own-patients switch on", "SI", h10, false, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        PacientesPropios = caso.propios;
        // Values a previous run left behind: a free hour must not leave them for the hub.
        ConsultaDesdeAgenda = 0;
        PacienteCita = QStringLiteral("viejo");
        FechaNuevaConsulta = QStringLiteral("01/01/2020");
        ModoNuevaConsulta = 0;
        EXPECT_EQ(prepararConsultaDesdeAgenda(*datos, dia, caso.hora, ana), caso.entrega);
        if (caso.entrega) {
            EXPECT_EQ(ConsultaDesdeAgenda, 1);
            EXPECT_EQ(PacienteCita, caso.paciente);
            EXPECT_EQ(FechaNuevaConsulta, "10/03/2026");
            EXPECT_EQ(ModoNuevaConsulta, 1);
            // On a hand-off the range on the consultations is left in place on purpose for the
            // receiving side, unlike the waiting-room commands, which lift it.
            EXPECT_TRUE(datos->Consulta->rangeActive());
        } else {
            EXPECT_EQ(ConsultaDesdeAgenda, 0);
            EXPECT_EQ(PacienteCita, "viejo");
            EXPECT_EQ(FechaNuevaConsulta, "01/01/2020");
            EXPECT_EQ(ModoNuevaConsulta, 0);
        }
        // Lifts the range that a hand-off leaves, so the next case does not start with it. Active
        // is asked first because the cases without a hand-off may leave the table closed.
        if (datos->Consulta->Active() && datos->Consulta->rangeActive())
            datos->Consulta->CancelRange();
    }
    // These are program-wide globals, not members of the fixture: left as they are, they would
    // carry over into whatever runs next in the same process.
    PacientesPropios = QStringLiteral("NO");
    PacienteCita.clear();
    ConsultaDesdeAgenda = 0;
}

TEST_P(SalaEsperaTest, FinishingAfterTheChargeMarksOnceAndEmptiesTheQueue)
{
    struct Caso
    {
        const char* nombre;
        bool cita;
        Marcas antes;
        bool encolado;
        // True when the call itself sets the finished mark. An appointment that was already
        // finished gives false, though its patient is still taken out of the queue.
        bool marcada;
    };
    const std::vector<Caso> casos{
        {"in consultation and queued", true, {false, true, false}, true, true},
        {"waiting, not queued", true, {true, false, false}, false, true},
        {"finished already: left as it is, dequeued", true, {false, false, true}, true, false},
        {"free hour: nothing changes", false, {}, true, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        datos->Database1
            ->execWrite(QStringLiteral("DELETE FROM AgendaConsulta"), {}, QStringLiteral("AgendaConsulta"))
            .finish();
        datos->Database1
            ->execWrite(QStringLiteral("DELETE FROM AuxPacientes"), {}, QStringLiteral("AuxPacientes"))
            .finish();
        if (caso.cita) {
            anadirCita(ana, dia, h10, QStringLiteral("00001"));
            ponerMarcas(caso.antes);
        }
        SalaEspera sala(*datos);
        if (caso.encolado) {
            ASSERT_EQ(sala.ponerEnCola(QStringLiteral("00001")), SalaEspera::Cola::Anadido);
        }
        const auto fin = sala.finalizarCita(dia, h10, ana);
        EXPECT_EQ(fin.citaEncontrada, caso.cita);
        EXPECT_EQ(fin.marcada, caso.marcada);
        if (caso.cita) {
            EXPECT_EQ(guardadas(h10), (Marcas{false, false, true}));
            // Reports whether a queue row was removed, independently of the mark: the waiting
            // patient who was not queued gives marcada true and fueraDeCola false.
            EXPECT_EQ(fin.fueraDeCola, caso.encolado);
            EXPECT_EQ(enCola(), 0);
        } else {
            // The call receives an hour, not a patient. With no appointment there is no code to
            // remove, so the patient queued beforehand must still be there.
            EXPECT_EQ(enCola(), 1);
        }
        EXPECT_EQ(datos->AgendaConsulta->State(), db::DataSetState::Browse);
    }
}

TEST_P(SalaEsperaTest, NextAppointmentSearchStaysInTheYearAndWithTheDoctor)
{
    const QString luis = QStringLiteral("LUIS");
    anadirCita(ana, QDate(2026, 3, 10), QStringLiteral("12:00"), QStringLiteral("00001"));
    anadirCita(ana, QDate(2026, 3, 11), QStringLiteral("09:00"), QStringLiteral("00002"));
    // The two appointments on 2 June are booked latest first, and 11 March belongs to another
    // patient, so neither the insertion order nor a neighbouring row may decide the result.
    anadirCita(ana, QDate(2026, 6, 2), QStringLiteral("17:00"), QStringLiteral("00001"));
    anadirCita(ana, QDate(2026, 6, 2), QStringLiteral("08:00"), QStringLiteral("00001"));
    anadirCita(ana, QDate(2026, 11, 20), QStringLiteral("09:00"), QStringLiteral("00001"));
    anadirCita(luis, QDate(2026, 4, 1), QStringLiteral("09:00"), QStringLiteral("00001"));
    anadirCita(ana, QDate(2027, 1, 5), QStringLiteral("09:00"), QStringLiteral("00001"));
    struct Caso
    {
        const char* nombre;
        QString paciente;
        QString doctor;
        QDate referencia;
        // Speaks of the doctor's year, not of the patient: the code with a quote matches nobody,
        // yet 2026 does have appointments of ANA, so it expects true together with a null date.
        bool anioConCitas;
        QDate esperada;
    };
    // The reference day itself is excluded. From 10 March the 12:00 appointment of that day does
    // not count and the answer is 2 June; from 2 June it is 20 November; from 20 November it is
    // null, because the next one, 5 January 2027, falls in another year.
    const std::vector<Caso> casos{
        {"the nearest later day, not the same day", "00001", ana, {2026, 3, 10}, true, {2026, 6, 2}},
        {"from that day on", "00001", ana, {2026, 6, 2}, true, {2026, 11, 20}},
        {"another doctor's agenda", "00001", luis, {2026, 1, 1}, true, {2026, 4, 1}},
        {"the next year is not searched", "00001", ana, {2026, 11, 20}, true, {}},
        {"a year without appointments of the doctor", "00001", ana, {2025, 5, 5}, false, {}},
        {"a code with a quote is a value", "0' OR '1'='1", ana, {2026, 1, 1}, true, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const SiguienteCita r = buscarSiguienteCita(*datos, caso.paciente, caso.doctor, caso.referencia);
        EXPECT_EQ(r.anioConCitas, caso.anioConCitas);
        EXPECT_EQ(r.fecha, caso.esperada);
    }
}

// The rows of an appointment's charge are put in place without the agenda: the visit's
// consultation alone, stamped with who charges it unless it was closed; the patient whatever the
// list's filter hides, with his company; the list's order and filter come back when it ends. The
// next visit fixed in the charge is written to an existing patient only.
TEST_P(SalaEsperaTest, ChargeRowsArePutInPlaceAndThePatientListComesBack)
{
    anadirCompania(7, QStringLiteral("Sanitas"));
    anadirPaciente(QStringLiteral("00002"), QStringLiteral("Leo"), QStringLiteral("Gil"));
    const auto escribir = [this](const QString& sql, const QVariantList& valores, const QString& tabla) {
        datos->Database1->execWrite(sql, valores, tabla).finish();
    };
    escribir(QStringLiteral("UPDATE Pacientes SET COMPANIA = 7 WHERE CODIGO_PACIENTE = '00001'"), {},
             QStringLiteral("Pacientes"));
    const QDate anterior = dia.addDays(-1);
    // Two consultations of the same patient: the one of the day has a null USUARIO and is still
    // open, the one of the day before already carries LUIS and counts as closed.
    for (const auto& [fecha, usuario] :
         {std::pair{dia, QVariant()}, std::pair{anterior, QVariant(QStringLiteral("LUIS"))}})
        escribir(QStringLiteral("INSERT INTO Consulta (CODIGO_PACIENTE, FECHA, USUARIO) VALUES (?, ?, ?)"),
                 {QStringLiteral("00001"), fecha, usuario}, QStringLiteral("Consulta"));
    const auto usuarioDe = [this](const QDate& fecha) {
        return guardado(QStringLiteral(
                            "SELECT USUARIO FROM Consulta WHERE CODIGO_PACIENTE = '00001' AND FECHA = ?"),
                        {fecha})
            .toString();
    };
    // The list is left sorted by surname and filtered to patient 00002, which hides 00001. The
    // charge has to find 00001 regardless and then put back exactly this order and filter.
    ReclamoTabla pacientes(*datos->Pacientes, QStringLiteral("Prueba"));
    pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    pacientes->setFilter(QStringLiteral("CODIGO_PACIENTE='00002'"));
    pacientes->setFiltered(true);
    {
        // The inner block matters: the order, the filter and the range are restored when cobro is
        // destroyed, so they are checked after the closing brace.
        CobroCita cobro(*datos);
        EXPECT_FALSE(cobro.situarConsulta(QStringLiteral("00002"), dia));
        ASSERT_TRUE(cobro.situarConsulta(QStringLiteral("00001"), dia));
        // The patient has two consultations, so a count of one shows that the range covers the
        // date as well as the code.
        EXPECT_EQ(datos->Consulta->RecordCount(), 1);
        cobro.sellarConsulta();
        EXPECT_EQ(usuarioDe(dia), ana);
        ASSERT_TRUE(cobro.situarConsulta(QStringLiteral("00001"), anterior));
        cobro.sellarConsulta();
        EXPECT_EQ(usuarioDe(anterior), QStringLiteral("LUIS")) << "a closed consultation keeps its user";

        ReclamoTabla companias(*datos->Companias, QStringLiteral("Prueba"));
        EXPECT_TRUE(cobro.situarCompania(QStringLiteral("00001")));
        EXPECT_EQ(datos->CompaniasNOMBRE->AsString(), QStringLiteral("Sanitas"));
        EXPECT_FALSE(cobro.situarCompania(QStringLiteral("00002"))) << "a patient without a company";
        EXPECT_FALSE(cobro.situarCompania(QStringLiteral("99"))) << "no such patient";
    }
    EXPECT_TRUE(pacientes->Filtered());
    EXPECT_EQ(pacientes->IndexName(), QStringLiteral("INDICE_APELLIDOS"));
    EXPECT_FALSE(datos->Consulta->rangeActive());

    pacientes->setFiltered(false);
    const QDate proxima = dia.addDays(30);
    EXPECT_TRUE(ponerProximaVisita(*datos, QStringLiteral("00001"), proxima));
    EXPECT_EQ(guardado(QStringLiteral("SELECT PROXIMA_VISITA FROM Pacientes WHERE CODIGO_PACIENTE = '00001'"))
                  .toDate(),
              proxima);
    // An unknown code and an empty one are both answered with false, so the caller can tell that
    // no next visit was stored.
    EXPECT_FALSE(ponerProximaVisita(*datos, QStringLiteral("99"), proxima));
    EXPECT_FALSE(ponerProximaVisita(*datos, QString(), proxima));
}

// The charge that ends a visit from the agenda, without the agenda: what it needs, what it
// runs and what it finishes.
TEST_P(SalaEsperaTest, TheChargeOfAnAppointmentEndsTheVisitOnlyOnceChargedOrWithoutCompany)
{
    struct Caso
    {
        const char* nombre;
        const char* paciente; // of the appointment at 10:00; nullptr: a free hour
        bool consulta;        // the visit's consultation exists
        bool sinConsulta;     // charging without a consultation is allowed
        bool compania;
        bool cobrada;      // what the charge window answers
        int mensaje;       // 0: none
        bool cobroAbierto; // the charge window ran
        bool terminada;    // the visit ended
    };
    // A missing company does not stop the visit from ending, it only skips the charge window, so
    // cobrada plays no part in that case. A missing consultation does stop it, unless
    // CobrarSinConsulta allows it; then the window opens on a consultation created for the
    // occasion.
    const std::vector<Caso> casos{
        {"charged", "00001", true, false, true, true, 0, true, true},
        {"the charge not done", "00001", true, false, true, false, 0, true, false},
        {"no company: not charged, ended", "00001", true, false, false, true, 66, false, true},
        {"no consultation", "00001", false, false, true, true, 96, false, false},
        {"no consultation, charged on an empty one", "00001", false, true, true, true, 0, true, true},
        {"an hour without a patient", "", true, false, true, true, 0, false, false},
        {"a free hour", nullptr, true, false, true, true, 0, false, false},
    };
    anadirCompania(7, QStringLiteral("Sanitas"));
    const QString cobrarSinConsulta = CobrarSinConsulta;
    // The guard puts the global setting back even when an ASSERT leaves the test halfway through
    // the loop.
    const auto volver = qScopeGuard([cobrarSinConsulta] { CobrarSinConsulta = cobrarSinConsulta; });
    ReclamoTabla pacientes(*datos->Pacientes, QStringLiteral("Prueba"));
    const auto escribir = [this](const QString& sql, const QVariantList& valores, const QString& tabla) {
        datos->Database1->execWrite(sql, valores, tabla).finish();
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        for (const char* tabla : {"AgendaConsulta", "Consulta", "AuxPacientes"})
            escribir(QStringLiteral("DELETE FROM ") + QLatin1String(tabla), {}, QLatin1String(tabla));
        escribir(QStringLiteral("UPDATE Pacientes SET COMPANIA = ? WHERE CODIGO_PACIENTE = '00001'"),
                 {c.compania ? QVariant(7) : QVariant()}, QStringLiteral("Pacientes"));
        // A null pointer books nothing, which is the free hour; an empty string books an hour
        // without a patient. The two must stay distinct in the table of cases.
        if (c.paciente)
            anadirCita(ana, dia, h10, QLatin1String(c.paciente));
        if (c.consulta)
            escribir(QStringLiteral("INSERT INTO Consulta (CODIGO_PACIENTE, FECHA) VALUES ('00001', ?)"),
                     {dia}, QStringLiteral("Consulta"));
        // The patient is queued in every case, including the two whose appointment does not name
        // him, so his row staying in the queue shows that the visit was not ended.
        ASSERT_EQ(SalaEspera(*datos).ponerEnCola(QStringLiteral("00001")), SalaEspera::Cola::Anadido);
        CobrarSinConsulta = c.sinConsulta ? QStringLiteral("SI") : QStringLiteral("NO");
        ScriptedDialogs guion;
        // A message is scripted just for the cases that expect one. The checks after the call then
        // catch both a message that did not appear and one that nobody expected.
        if (c.mensaje)
            guion.onMessageNumber(c.mensaje);
        int cobros = 0;
        // The callback takes the place of the charge window and its result says whether the charge
        // was made. The function returns the code of the patient whose visit ended, or an empty
        // string if it did not end.
        const QString terminada = cobrarCita(*datos, dia, h10, ana, [&] {
            ++cobros;
            // Checked inside the callback because the appointment, company and consultation must
            // already be in place, and the consultation stamped, by the time the window opens.
            EXPECT_EQ(datos->AgendaConsultaHORA->AsString(), h10);
            EXPECT_EQ(datos->CompaniasNOMBRE->AsString(), QStringLiteral("Sanitas"));
            EXPECT_EQ(datos->ConsultaUSUARIO->AsString(), ana) << "stamped with who charges";
            return c.cobrada;
        });
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(guion.seen().size(), c.mensaje ? 1 : 0);
        EXPECT_EQ(cobros, c.cobroAbierto ? 1 : 0);
        EXPECT_EQ(terminada, c.terminada ? QStringLiteral("00001") : QString());
        EXPECT_EQ(enCola(), c.terminada ? 0 : 1);
        // A free hour has no appointment row whose marks could be read.
        if (c.paciente) {
            EXPECT_EQ(guardadas(h10).fin, c.terminada);
        }
        // The condition groups as (consulta || cobroAbierto) ? 1 : 0. In the fifth case no
        // consultation existed but the window opened, so one must have been created; in the fourth
        // nothing opened and none may appear.
        EXPECT_EQ(consultas(QStringLiteral("00001"), dia), c.consulta || c.cobroAbierto ? 1 : 0);
        EXPECT_TRUE(pacientes->Filtered() == false &&
                    pacientes->IndexName() == QStringLiteral("INDICE_APELLIDOS"))
            << "the patient list gets its order back";
    }
}

// The day the patient search found is shown with the doctor's appointments of that day alone.
TEST_P(SalaEsperaTest, TheFoundDayRangesTheDoctorsAppointmentsOfThatDay)
{
    const QDate junio(2026, 6, 2);
    anadirCita(ana, junio, QStringLiteral("17:00"), QStringLiteral("00001"));
    anadirCita(ana, junio, QStringLiteral("08:00"), QStringLiteral("00002"));
    anadirCita(QStringLiteral("LUIS"), junio, QStringLiteral("09:00"), QStringLiteral("00001"));
    anadirCita(ana, junio.addDays(1), QStringLiteral("09:00"), QStringLiteral("00001"));
    ReclamoTabla agenda(*datos->AgendaConsulta, QStringLiteral("Prueba"));
    // Ranging 3 June first checks that the second call replaces the earlier range: rows of the day
    // before must not survive it, nor may the old limits remain.
    rangoCitasDia(*datos, junio.addDays(1), ana);
    rangoCitasDia(*datos, junio, ana);
    EXPECT_EQ(agenda->IndexName(), QStringLiteral("INDICE_DIA"));
    QStringList vistas;
    for (agenda->First(); !agenda->Eof(); agenda->Next())
        vistas << datos->AgendaConsultaDOCTOR->AsString() + QLatin1Char(' ') +
                      QString::number(datos->AgendaConsultaDIA->AsInteger()) + QLatin1Char(' ') +
                      datos->AgendaConsultaHORA->AsString();
    // The 08:00 appointment was booked after the 17:00 one and still comes first, by the index.
    // LUIS at 09:00 on the same day and ANA on 3 June are both left out.
    EXPECT_EQ(vistas, (QStringList{"ANA 2 08:00", "ANA 2 17:00"}));
    agenda->CancelRange();
}

// The next-visit hand-off writes the day shown at the next booking attempt into the patient it
// began with, once, and only while it is under way.
TEST_P(SalaEsperaTest, TheNextVisitHandOffWritesTheShownDayIntoItsOwnPatientOnce)
{
    anadirPaciente(QStringLiteral("00002"), QStringLiteral("Leo"), QStringLiteral("Gil"));
    // 30 March and 1 April: the day shown differs from the one already stored, so it is clear
    // which of the two was written.
    const QDate fijada = dia.addDays(20), mostrada = dia.addDays(22);
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Pacientes SET PROXIMA_VISITA = ? WHERE CODIGO_PACIENTE = '00001'"),
                    {fijada}, QStringLiteral("Pacientes"))
        .finish();
    const auto proxima = [this](const char* paciente) {
        return guardado(QStringLiteral("SELECT PROXIMA_VISITA FROM Pacientes WHERE CODIGO_PACIENTE = ?"),
                        {QLatin1String(paciente)})
            .toDate();
    };
    const auto volver = qScopeGuard([] { ProximaVisitaAsignada = 0; });
    ProximaVisitaAgenda traspaso;
    EXPECT_FALSE(traspaso.empezar(*datos, QStringLiteral("00002")).isValid()) << "no next visit";
    EXPECT_EQ(traspaso.empezar(*datos, QStringLiteral("00001")), fijada);
    // The patient in hand changes after the hand-off began. The day must go to 00001, with whom it
    // started, and not to whoever is current when it ends.
    ponerPacienteActual(*datos, QStringLiteral("00002"));
    // With the flag at 0 terminar writes nothing, but it keeps the patient it began with: the next
    // call, with the flag at 1, still completes the hand-off.
    ProximaVisitaAsignada = 0;
    traspaso.terminar(*datos, mostrada);
    EXPECT_EQ(proxima("00001"), fijada) << "no hand-off under way";
    ProximaVisitaAsignada = 1;
    traspaso.terminar(*datos, mostrada);
    EXPECT_EQ(ProximaVisitaAsignada, 0);
    EXPECT_EQ(proxima("00001"), mostrada);
    EXPECT_FALSE(proxima("00002").isValid()) << "not the patient in hand";
    // The flag is raised again without a new empezar. The patient was used up by the call before,
    // so this day is not written and the earlier one stays.
    ProximaVisitaAsignada = 1;
    traspaso.terminar(*datos, dia);
    EXPECT_EQ(proxima("00001"), mostrada) << "written once";

    // Its patient deleted meanwhile: the hand-off ends, nothing is written.
    traspaso.empezar(*datos, QStringLiteral("00001"));
    datos->Database1
        ->execWrite(QStringLiteral("DELETE FROM Pacientes WHERE CODIGO_PACIENTE = '00001'"), {},
                    QStringLiteral("Pacientes"))
        .finish();
    // The row is gone but the flag is still up. terminar must lower it all the same, or later
    // bookings would go on being treated as part of a hand-off.
    ProximaVisitaAsignada = 1;
    traspaso.terminar(*datos, dia);
    EXPECT_EQ(ProximaVisitaAsignada, 0);
    // The deleted patient can no longer be read, so the search goes by the date over the whole
    // table: a hit would mean that the day had landed on someone else.
    EXPECT_EQ(
        guardado(QStringLiteral("SELECT count(*) FROM Pacientes WHERE PROXIMA_VISITA = ?"), {dia}).toInt(),
        0);
}

// The bodies written with TEST_P run for the parameters that an instantiation supplies; without
// one for this suite, googletest has nothing to run them with.
VELMORA_ENGINE_TESTS(SalaEsperaTest);

} // namespace
} // namespace velmora::test
