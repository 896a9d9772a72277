// The agenda's charge of an appointment ("Co&bro de la Consulta del Paciente") with a stand-in
// charge window, the next-visit hand-off that follows it, two workstations around a charge, and
// the search of a patient's next appointment from the patient list.

#include "core/ConMensajeInformacion.h"
#include "patients_agenda/ConCitasAgenda.h"
#include "patients_agenda/Pacientes.h"
#include "patients_agenda/agenda/AgendaFixture.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/TColorCalendar.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// What the stand-in charge window found when it opened: the rows the agenda positioned for it.
struct VistoEnCobro
{
    // Counts openings instead of noting a flag, so one struct can follow several charges in a row.
    // A count of 0 after a refused charge proves the window never ran.
    int veces = 0;
    QString consultaPaciente;
    QDate consultaFecha;
    QString consultaUsuario;
    QString paciente;
    int compania = 0;
    QString doctorCita;
};

class ConCitasAgendaCobroTest : public AgendaTest
{
protected:
    const QDate dia{2026, 3, 10};
    const QString ana = QStringLiteral("ANA");
    const QString h0930 = QStringLiteral("09:30");

    void SetUp() override
    {
        AgendaTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only leaves that function, so it has to
        // be checked again here. Without the return, the inserts below would run on a fixture that
        // was never completed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // These settings are globals that outlive a test, so each test begins by putting them in a
        // known state: no own-patients edition, no charge without a consultation and no next visit
        // pending.
        PacientesPropios = QStringLiteral("NO");
        CobrarSinConsulta = QStringLiteral("NO");
        ProximaVisitaAsignada = 0;
        anadirCompania(7, QStringLiteral("Sanitas"));
        anadirPaciente(QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("Ruiz"),
                       QStringLiteral("911"), {}, 7);
        anadirPaciente(QStringLiteral("2"), QStringLiteral("Leo"), QStringLiteral("Gil"), {}, {}, 7);
        anadirHuecos(ana, dia, {"09:00", "09:30", "10:00"});
        anadirCita(ana, dia, h0930, QStringLiteral("1"));
        // The reason dialog of the clinical subsystem and the billing charge window stand in here.
        for (const char* clase : {"TMotivoConsulta", "TFinConsulta2"})
            registrarVentana(QLatin1String(clase), [clase](QWidget* parent) {
                // The form gets the class name without its first letter, "TFinConsulta2" giving
                // "FinConsulta2", while the object name keeps the whole of it, which is the name
                // the tests pass to onDialog.
                auto* d = new ui::FormBase(QLatin1String(clase).mid(1), parent);
                d->setObjectName(QLatin1String(clase));
                return d;
            });
    }
    void TearDown() override
    {
        // The window goes first, while the fixture's data still exist. Left to the member's own
        // destruction it would outlive the base TearDown.
        ventana.reset();
        CobrarSinConsulta.clear();
        ProximaVisitaAsignada = 0;
        ModoCertificados = QStringLiteral("NO");
        AgendaTest::TearDown();
    }
    // The assignment builds the new window before it destroys the previous one. Tests that open
    // one per case therefore reset ventana at the end of each round, so that two agendas never
    // overlap on the shared datasets. The returned reference is valid only until that reset.
    TCitasAgenda& abrir()
    {
        ventana = std::make_unique<TCitasAgenda>();
        ventana->irAFecha(dia);
        ventana->show();
        return *ventana;
    }
    void ejecutar(const QString& sql, const QVariantList& valores, const char* tabla)
    {
        datos->Database1->execWrite(sql, valores, QLatin1String(tabla)).finish();
    }
    qint64 cuenta(const char* tabla)
    {
        // A table name cannot be bound as a parameter, so it is pasted into the statement; callers
        // pass literals.
        return guardado(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(tabla))).toLongLong();
    }
    void encolar(const QString& paciente)
    {
        // NOMBRE gets a dummy text because the checks look patients up by code alone.
        ejecutar(QStringLiteral("INSERT INTO AuxPacientes (CODIGO_PACIENTE, NOMBRE) VALUES (?, ?)"),
                 {paciente, QStringLiteral("x")}, "AuxPacientes");
    }
    bool enCola(const QString& paciente)
    {
        return guardado(QStringLiteral("SELECT count(*) FROM AuxPacientes WHERE CODIGO_PACIENTE = ?"),
                        {paciente})
                   .toLongLong() > 0;
    }
    // Leaving out usuario passes an empty QVariant: a consultation that nobody has signed yet,
    // which the agenda is expected to stamp.
    void crearConsulta(const QString& paciente, const QDate& fecha, const QVariant& usuario = {})
    {
        ejecutar(QStringLiteral("INSERT INTO Consulta (CODIGO_PACIENTE, FECHA, USUARIO) VALUES (?, ?, ?)"),
                 {paciente, fecha, usuario}, "Consulta");
    }
    QString estado(const QString& hora)
    {
        // Builds one digit per flag in the order waiting, in consultation, finished. A visit in
        // the waiting room reads "100" and a charged one "001", so a single comparison also shows
        // that the other two flags were cleared.
        QString s;
        for (const char* campo : {"EN_ESPERA", "EN_CONSULTA", "FIN_CONSULTA"})
            s += campoCita(ana, dia, hora, campo).toBool() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    QString marcas()
    {
        // Uses the same digit order as estado(), so the same expected string can be compared with
        // the menu and with the stored row.
        QString s;
        for (QAction* item :
             {ventana->Saladeespera1, ventana->PacienteenConsulta1, ventana->FindeConsultadelpaciente1})
            s += item->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // The stand-in charge window: notes what it was given, then does `ademas`.
    std::function<int(QDialog&)> cobro(VistoEnCobro& visto, std::function<void()> ademas = {})
    {
        // The lambda keeps a reference to visto, so the test must declare visto where it outlives
        // the script. The values are read from the current rows of the shared datasets, which
        // means they show where the agenda had placed the cursors at the moment the window opened.
        return [this, &visto, ademas](QDialog&) {
            ++visto.veces;
            visto.consultaPaciente = datos->ConsultaCODIGO_PACIENTE->AsString();
            visto.consultaFecha = datos->ConsultaFECHA->AsDate();
            visto.consultaUsuario = datos->ConsultaUSUARIO->AsString();
            visto.paciente = datos->PacientesCODIGO_PACIENTE->AsString();
            visto.compania = int(datos->CompaniasCOMPANIA->AsInteger());
            visto.doctorCita = datos->AgendaConsultaDOCTOR->AsString();
            // Runs while the charge is still open, before control returns to the agenda. Tests use
            // this moment to fix a next visit or to act as a second workstation.
            if (ademas)
                ademas();
            return int(QDialog::Accepted);
        };
    }
    // What the next-visit dialog inside the charge does on "Aceptar".
    void fijarProximaVisita(const QDate& proxima)
    {
        // Edits whichever patient is current, without looking him up. It is therefore right only
        // if the agenda has left the cursor on the charged patient.
        datos->Pacientes->Edit();
        datos->PacientesPROXIMA_VISITA->setAsDate(proxima);
        datos->Pacientes->Post();
        // This global is how the charge tells the agenda that a next visit was fixed; it is raised
        // once the date has been posted.
        ProximaVisitaAsignada = 1;
    }
    QVariant proximaVisita(const QString& paciente)
    {
        return guardado(QStringLiteral("SELECT PROXIMA_VISITA FROM Pacientes WHERE CODIGO_PACIENTE = ?"),
                        {paciente});
    }
    void cobrar(TCitasAgenda& v)
    {
        v.seleccionarLinea(1);
        v.PopupMenu1Popup();
        v.FindeConsultadelpaciente1->trigger();
    }

    std::unique_ptr<TCitasAgenda> ventana;
};

TEST_P(ConCitasAgendaCobroTest, VisitGoesFromWaitingToConsultationToFinishedByTheCharge)
{
    TCitasAgenda& v = abrir();
    v.seleccionarLinea(1);
    {
        // The inner block ends this script before the one for the charge is created further down.
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TMotivoConsulta"), [](QDialog&) {
            // The reason dialog answers through globals besides its return code: the text typed,
            // and a flag that is 0 when the user did not cancel.
            MotivoNuevaConsulta = QStringLiteral("Dolor");
            NuevaConsultaCancelada = 0;
            return int(QDialog::Accepted);
        });
        v.Saladeespera1->trigger();
        EXPECT_TRUE(guion.allUsed());
    }
    encolar(QStringLiteral("2")); // somebody else waits too
    EXPECT_EQ(estado(h0930), "100");
    v.PacienteenConsulta1->trigger();
    EXPECT_EQ(estado(h0930), "010");
    // Entering the consultation clears the waiting flag but not the queue row. The patient leaves
    // the queue only when the visit is finished.
    EXPECT_TRUE(enCola(QStringLiteral("1")));

    VistoEnCobro visto;
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TFinConsulta2"), cobro(visto));
    cobrar(v);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_TRUE(guion.messageNumbers().isEmpty());
    // An assertion, because the fields compared next hold nothing but defaults if the window did
    // not run.
    ASSERT_EQ(visto.veces, 1);
    // The window found the visit's consultation (stamped with the user), the patient, his
    // company and the appointment.
    EXPECT_EQ(visto.consultaPaciente, "1");
    EXPECT_EQ(visto.consultaFecha, dia);
    EXPECT_EQ(visto.consultaUsuario, "ANA");
    EXPECT_EQ(visto.paciente, "1");
    EXPECT_EQ(visto.compania, 7);
    EXPECT_EQ(visto.doctorCita, "ANA");
    // Read back from the table, which shows that the user had been posted and was not just pending
    // in the dataset.
    EXPECT_EQ(guardado(QStringLiteral("SELECT USUARIO FROM Consulta")).toString(), "ANA");

    EXPECT_EQ(estado(h0930), "001");
    EXPECT_EQ(marcas(), "001");
    EXPECT_FALSE(enCola(QStringLiteral("1")));
    // The removal has to be limited to the charged patient; emptying the whole queue would lose
    // the people still waiting.
    EXPECT_TRUE(enCola(QStringLiteral("2")));
    // Pacientes and Consulta are datasets shared with other windows. An index or a range left over
    // from the charge would change the order or hide rows there, so both must be back as they
    // were.
    EXPECT_EQ(datos->Pacientes->IndexName(), "INDICE_APELLIDOS");
    EXPECT_FALSE(datos->Consulta->rangeActive());
    EXPECT_EQ(v.fecha(), dia); // no next visit: the agenda stays

    // Charging a finished visit again leaves it finished.
    ScriptedDialogs otra;
    otra.onDialog(QStringLiteral("TFinConsulta2"), cobro(visto));
    cobrar(v);
    // visto was not cleared after the first charge, so the second one brings the count to 2.
    EXPECT_EQ(visto.veces, 2);
    EXPECT_EQ(estado(h0930), "001");
    EXPECT_EQ(marcas(), "001");
}

// Without the consultation nothing is charged or finished; a patient without company is not
// charged either, yet his visit ends: finished, and out of the waiting room.
TEST_P(ConCitasAgendaCobroTest, ChargeWithoutConsultationFinishesNothingAndWithoutCompanyFinishesUncharged)
{
    struct Caso
    {
        const char* nombre;
        QString cobrarSinConsulta;
        bool conConsulta;
        bool conCompania;
        int mensaje; // 0: none, the window runs
        QString estadoFinal;
        bool sigueEnCola;
        qint64 consultas;
    };
    // Message 96 stops the charge when there is no consultation and the setting is not "SI"; an
    // empty setting counts as "NO". With "SI" the consultation is created, so the count goes from
    // 0 to 1. In the last case that happens before the company check, so message 66 appears with
    // one consultation already stored.
    const std::vector<Caso> casos{
        {"no consultation, charging without one off", "NO", false, true, 96, "010", true, 0},
        {"no consultation, setting unset", "", false, true, 96, "010", true, 0},
        {"no consultation, charging without one on", "SI", false, true, 0, "001", false, 1},
        {"consultation, patient without company", "NO", true, false, 66, "001", false, 1},
        {"no consultation and no company, charging without one on", "SI", false, false, 66, "001", false, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case rebuilds its start by SQL: no consultation, an empty queue and the appointment
        // in consultation. Otherwise the "001" left by a case that finished the visit would make
        // the next one pass or fail for the wrong reason.
        ejecutar(QStringLiteral("DELETE FROM Consulta"), {}, "Consulta");
        ejecutar(QStringLiteral("DELETE FROM AuxPacientes"), {}, "AuxPacientes");
        ejecutar(QStringLiteral("UPDATE AgendaConsulta SET EN_ESPERA = ?, EN_CONSULTA = ?, FIN_CONSULTA = ?"),
                 {false, true, false}, "AgendaConsulta");
        // SetUp adds only company 7. Code 99 leaves the patient with a company number that leads
        // to no company row.
        ejecutar(QStringLiteral("UPDATE Pacientes SET COMPANIA = ? WHERE CODIGO_PACIENTE = ?"),
                 {caso.conCompania ? QVariant(7) : QVariant(99), QStringLiteral("1")}, "Pacientes");
        if (caso.conConsulta)
            crearConsulta(QStringLiteral("1"), dia);
        encolar(QStringLiteral("1"));
        CobrarSinConsulta = caso.cobrarSinConsulta;
        TCitasAgenda& v = abrir();

        VistoEnCobro visto;
        ScriptedDialogs guion;
        // Just one of the two outcomes is scripted. Checking both allUsed() and the exact list of
        // message numbers then catches an expected step that did not come as well as an extra
        // message.
        if (caso.mensaje)
            guion.onMessageNumber(caso.mensaje);
        else
            guion.onDialog(QStringLiteral("TFinConsulta2"), cobro(visto));
        cobrar(v);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(guion.messageNumbers(), caso.mensaje ? QList<int>{caso.mensaje} : QList<int>{});
        EXPECT_EQ(visto.veces, caso.mensaje ? 0 : 1);
        EXPECT_EQ(estado(h0930), caso.estadoFinal);
        // The menu must agree with the stored row also when the charge is refused: the check mark
        // stays on "in consultation" although the user triggered "finished".
        EXPECT_EQ(marcas(), caso.estadoFinal);
        EXPECT_EQ(enCola(QStringLiteral("1")), caso.sigueEnCola);
        EXPECT_EQ(cuenta("Consulta"), caso.consultas);
        EXPECT_EQ(datos->Pacientes->IndexName(), "INDICE_APELLIDOS");
        // Frees the window before the next case changes the tables and opens its own.
        ventana.reset();
    }
}

TEST_P(ConCitasAgendaCobroTest, ConsultationAuthorIsKeptOrStampedByTheAgendaSettings)
{
    struct Caso
    {
        const char* nombre;
        QVariant usuarioAntes;
        bool configurarAgenda;
        QString doctorElegido;
        QString usuarioDespues;
    };
    // LUIS is the chosen doctor in all three cases, so the first shows that the choice is ignored
    // when the user does not configure agendas. PEPE is neither the user nor the chosen doctor, so
    // an overwrite by either would be noticed.
    const std::vector<Caso> casos{
        {"empty: the logged-in user", {}, false, "LUIS", "ANA"},
        {"empty, user configures agendas: the doctor chosen", {}, true, "LUIS", "LUIS"},
        {"already closed by somebody: kept", QStringLiteral("PEPE"), true, "LUIS", "PEPE"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ejecutar(QStringLiteral("DELETE FROM Consulta"), {}, "Consulta");
        crearConsulta(QStringLiteral("1"), dia, caso.usuarioAntes);
        entrarComo(ana); // the previous case's window released the user's tables
        // Edit() changes whichever row is current, so the login above has to come before it.
        datos->Doctores->Edit();
        datos->DoctoresCONFIGURAR_AGENDA->setAsBoolean(caso.configurarAgenda);
        datos->Doctores->Post();
        datos->AuxAgendaDoctor->Edit();
        datos->AuxAgendaDoctorDOCTOR->setAsString(caso.doctorElegido);
        datos->AuxAgendaDoctor->Post();
        TCitasAgenda& v = abrir();
        VistoEnCobro visto;
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TFinConsulta2"), cobro(visto));
        cobrar(v);
        EXPECT_TRUE(guion.allUsed());
        // The author must be the same in the row the window sees and in the stored one, so the
        // stamp has to happen before the charge opens.
        EXPECT_EQ(visto.consultaUsuario, caso.usuarioDespues);
        EXPECT_EQ(guardado(QStringLiteral("SELECT USUARIO FROM Consulta")).toString(), caso.usuarioDespues);
        ventana.reset();
    }
}

TEST_P(ConCitasAgendaCobroTest, NextVisitFixedInTheChargeMovesTheAgendaAndTheNextBookingStoresIt)
{
    const QDate proxima{2026, 5, 12};
    // Two free hours on the target day let the size of the list show that it was really reloaded:
    // 10 March has three lines and this day two.
    anadirHuecos(ana, proxima, {"11:00", "11:30"});
    crearConsulta(QStringLiteral("1"), dia);
    TCitasAgenda& v = abrir();
    VistoEnCobro visto;
    {
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TFinConsulta2"), cobro(visto, [&] { fijarProximaVisita(proxima); }));
        cobrar(v);
        EXPECT_TRUE(guion.allUsed());
    }
    EXPECT_EQ(estado(h0930), "001");
    EXPECT_EQ(marcas(), "001"); // the charged appointment's state, not the new day's
    EXPECT_EQ(v.fecha(), proxima);
    EXPECT_EQ(v.EtiquetaMes->text(), "MAYO 2026");
    EXPECT_EQ(v.lineas().size(), 2);
    EXPECT_EQ(ProximaVisitaAsignada, 1);

    // The next booking of the patient (in hand from the list) stores the booked day and ends
    // the hand-off.
    ponerPacienteActual(*datos, QStringLiteral("1"));
    v.seleccionarLinea(1);
    ScriptedDialogs guion;
    v.BotonNuevaCitaClick();
    EXPECT_TRUE(guion.seen().isEmpty());
    EXPECT_EQ(campoCita(ana, proxima, QStringLiteral("11:30"), QStringLiteral("CODIGO_PACIENTE")).toString(),
              "1");
    // The charge had already written this same date, so equality here does not tell who stored it.
    // The test that books a different day settles that.
    EXPECT_EQ(proximaVisita(QStringLiteral("1")).toDate(), proxima);
    EXPECT_EQ(ProximaVisitaAsignada, 0);
}

// The date fixed in the charge is a proposal and the booking has the last word: 12 May is fixed,
// 14 May is booked, and 14 May must be what remains in the patient.
TEST_P(ConCitasAgendaCobroTest, NextVisitStoresTheDayActuallyBookedForTheChargedPatient)
{
    const QDate proxima{2026, 5, 12};
    const QDate otroDia{2026, 5, 14};
    anadirHuecos(ana, otroDia, {"12:00"});
    crearConsulta(QStringLiteral("1"), dia);
    // Another patient is in hand while reception charges patient 1 from the day list.
    ponerPacienteActual(*datos, QStringLiteral("2"));
    TCitasAgenda& v = abrir();
    VistoEnCobro visto;
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TFinConsulta2"), cobro(visto, [&] { fijarProximaVisita(proxima); }));
    cobrar(v);
    // No hours were added for 12 May, and the agenda moves there all the same.
    EXPECT_EQ(v.fecha(), proxima);
    // The person books a later day for him.
    ponerPacienteActual(*datos, QStringLiteral("1"));
    v.irAFecha(otroDia);
    v.seleccionarLinea(0);
    v.BotonNuevaCitaClick();
    EXPECT_EQ(campoCita(ana, otroDia, QStringLiteral("12:00"), QStringLiteral("CODIGO_PACIENTE")).toString(),
              "1");
    EXPECT_EQ(proximaVisita(QStringLiteral("1")).toDate(), otroDia);
    // Patient 2 was in hand when the charge began. An empty date in his row proves that neither
    // the charge nor the booking wrote to him by mistake.
    EXPECT_TRUE(proximaVisita(QStringLiteral("2")).isNull());
    EXPECT_EQ(ProximaVisitaAsignada, 0);
}

// In the own-patients edition the list may hide the charged patient (another doctor's): the
// agenda still moves to his next visit, and the next booking still stores the booked day in him.
TEST_P(ConCitasAgendaCobroTest, NextVisitOfAPatientTheOwnPatientsFilterHidesIsFollowedAndStored)
{
    const QDate proxima{2026, 5, 12};
    const QDate otroDia{2026, 5, 14};
    anadirHuecos(ana, proxima, {"11:00"});
    anadirHuecos(ana, otroDia, {"12:00"});
    crearConsulta(QStringLiteral("1"), dia);
    PacientesPropios = QStringLiteral("SI");
    FiltroPacientesPropios = 1;
    DoctorFiltroPacientes = QStringLiteral("LUIS"); // patient 1 is nobody's: LUIS's list hides him
    // A guard instead of lines at the end, because a failed ASSERT returns from the test early.
    // TearDown does not reset these three globals, so they would leak into later tests.
    const auto deshacer = qScopeGuard([] {
        PacientesPropios = QStringLiteral("NO");
        FiltroPacientesPropios = 0;
        DoctorFiltroPacientes.clear();
    });
    TCitasAgenda& v = abrir();
    datos->Pacientes->setFilter(filtroPacientesPropios(DoctorFiltroPacientes));
    datos->Pacientes->setFiltered(true);
    // Checks the premise: Locate obeys the active filter, so patient 1 cannot be reached through
    // the list as it stands. If he could, the rest of the test would prove nothing.
    ASSERT_FALSE(datos->Pacientes->Locate(QStringLiteral("CODIGO_PACIENTE"), {QStringLiteral("1")}));

    VistoEnCobro visto;
    {
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TFinConsulta2"), cobro(visto, [&] { fijarProximaVisita(proxima); }));
        cobrar(v);
        EXPECT_TRUE(guion.allUsed());
    }
    // The charge received patient 1 even though the filter hides him, so the agenda must have a
    // way to him that does not depend on what the list shows.
    EXPECT_EQ(visto.paciente, "1");
    EXPECT_EQ(v.fecha(), proxima);
    EXPECT_EQ(v.EtiquetaMes->text(), "MAYO 2026");

    // The person books him two days later.
    ponerPacienteActual(*datos, QStringLiteral("1"));
    v.irAFecha(otroDia);
    v.seleccionarLinea(0);
    ScriptedDialogs guion;
    v.BotonNuevaCitaClick();
    EXPECT_TRUE(guion.seen().isEmpty());
    EXPECT_EQ(campoCita(ana, otroDia, QStringLiteral("12:00"), QStringLiteral("CODIGO_PACIENTE")).toString(),
              "1");
    EXPECT_EQ(proximaVisita(QStringLiteral("1")).toDate(), otroDia);
    EXPECT_EQ(ProximaVisitaAsignada, 0);
    // The list keeps its filter and order.
    EXPECT_TRUE(datos->Pacientes->Filtered());
    // Reaching a hidden patient must not cost the user his view: the filter text has to be the
    // same one as before the charge and the booking.
    EXPECT_EQ(datos->Pacientes->Filter(), filtroPacientesPropios(QStringLiteral("LUIS")));
    EXPECT_EQ(datos->Pacientes->IndexName(), "INDICE_APELLIDOS");
}

TEST_P(ConCitasAgendaCobroTest, ClosingTheAgendaEndsTheNextVisitHandOff)
{
    crearConsulta(QStringLiteral("1"), dia);
    TCitasAgenda& v = abrir();
    VistoEnCobro visto;
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TFinConsulta2"),
                   cobro(visto, [&] { fijarProximaVisita(QDate(2026, 4, 2)); }));
    cobrar(v);
    EXPECT_EQ(ProximaVisitaAsignada, 1);
    v.close();
    EXPECT_EQ(ProximaVisitaAsignada, 0);
    // Closing drops only the pending flag. The date fixed in the charge stays stored in the
    // patient.
    EXPECT_EQ(proximaVisita(QStringLiteral("1")).toDate(), QDate(2026, 4, 2));
}

TEST_P(ConCitasAgendaCobroTest, ReceptionQueuesAnotherPatientWhileTheChargeIsOpen)
{
    crearConsulta(QStringLiteral("1"), dia);
    encolar(QStringLiteral("1"));
    anadirCita(ana, dia, QStringLiteral("10:00"), QStringLiteral("2"));
    // A second store with its own tables plays the other workstation. Both tables are opened
    // before the charge, as they would be on a computer already at work.
    auto puesto2 = openStore(QStringLiteral("Puesto2"));
    db::Table cola2(*puesto2, datos->AuxPacientes->definition());
    db::Table agenda2(*puesto2, datos->AgendaConsulta->definition());
    cola2.Open();
    agenda2.Open();
    TCitasAgenda& v = abrir();
    VistoEnCobro visto;
    ScriptedDialogs guion;
    guion.onDialog(
        QStringLiteral("TFinConsulta2"), cobro(visto, [&] {
            // The other workstation puts patient 2 in the waiting room meanwhile.
            ASSERT_TRUE(agenda2.FindKey({dia.month(), dia.day(), dia.year(), QStringLiteral("10:00"), ana}));
            // The key was given in the order month, day, year, hour, doctor: 3, 10, 2026, "10:00",
            // "ANA".
            agenda2.Edit();
            agenda2.FieldByName(QStringLiteral("EN_ESPERA"))->setAsBoolean(true);
            agenda2.Post();
            cola2.Append();
            cola2.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("2"));
            cola2.Post();
        }));
    cobrar(v);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(estado(h0930), "001");
    // Finishing the 09:30 visit must write its own row only, leaving the flag that the other
    // workstation has just set at 10:00.
    EXPECT_EQ(estado(QStringLiteral("10:00")), "100");
    EXPECT_FALSE(enCola(QStringLiteral("1")));
    EXPECT_TRUE(enCola(QStringLiteral("2")));
    // The second workstation rereads the queue before counting: patient 1 was removed by the first
    // one, so just the row for patient 2 should remain.
    cola2.Refresh();
    cola2.First();
    EXPECT_EQ(cola2.RecordCount(), 1);
    EXPECT_EQ(cola2.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), "2");
}

TEST_P(ConCitasAgendaCobroTest, AppointmentLockedElsewhereAfterTheChargeIsReported)
{
    crearConsulta(QStringLiteral("1"), dia);
    // Starts the appointment in consultation so that "010" afterwards means "unchanged" and cannot
    // be confused with a row that never had a flag.
    ejecutar(QStringLiteral("UPDATE AgendaConsulta SET EN_CONSULTA = ?"), {true}, "AgendaConsulta");
    auto puesto2 = openStore(QStringLiteral("Puesto2"));
    db::Table agenda2(*puesto2, datos->AgendaConsulta->definition());
    agenda2.Open();
    TCitasAgenda& v = abrir();
    VistoEnCobro visto;
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TFinConsulta2"), cobro(visto, [&] {
                       ASSERT_TRUE(agenda2.FindKey({dia.month(), dia.day(), dia.year(), h0930, ana}));
                       // Edit without Post keeps the row locked for this workstation until the
                       // Cancel further down. The lock begins while the charge is open, so the
                       // agenda meets it only when it tries to mark the visit as finished.
                       agenda2.Edit();
                   }));
    guion.onMessageNumber(53);
    cobrar(v);
    agenda2.Cancel();
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(estado(h0930), "010");
    EXPECT_EQ(marcas(), "010");
    // After the refusal the dataset must not be left in edit mode, or the next action on the
    // agenda would start from a half-made change.
    EXPECT_EQ(datos->AgendaConsulta->State(), db::DataSetState::Browse);
    EXPECT_EQ(datos->Pacientes->IndexName(), "INDICE_APELLIDOS");
}

TEST_P(ConCitasAgendaCobroTest, PatientAppointmentSearchFindsTheNextOneInTheShownYear)
{
    // The apostrophe in the code and in the surname makes the search fail if either is pasted
    // unquoted into a filter or a statement.
    const QString raro = QStringLiteral("O'3");
    anadirPaciente(raro, QStringLiteral("Eva"), QStringLiteral("D'Ors"));
    // Starting from 10 March the search has to skip 1 April, which is LUIS's, stop at 20 May, then
    // at 2 June, and never reach 15 January 2027.
    const QDate mayo{2026, 5, 20}, junio{2026, 6, 2}, abril{2026, 4, 1}, enero{2027, 1, 15};
    anadirHuecos(ana, mayo, {"09:00"});
    anadirCita(ana, dia, QStringLiteral("12:00"), raro); // the same day does not count
    anadirCita(ana, mayo, QStringLiteral("09:00"), raro);
    anadirCita(ana, junio, QStringLiteral("09:00"), raro);
    anadirCita(QStringLiteral("LUIS"), abril, QStringLiteral("09:00"), raro); // another doctor
    anadirCita(ana, enero, QStringLiteral("09:00"), raro);                    // another year
    TCitasAgenda& v = abrir();
    // The patient chosen in the patient list is the patient in hand.
    ponerPacienteActual(*datos, raro);

    v.BusquedadeCitasdelPaciente1->trigger();
    EXPECT_EQ(v.fecha(), mayo);
    EXPECT_EQ(v.EtiquetaMes->text(), "MAYO 2026");
    EXPECT_TRUE(v.PanelBusqueda->isVisible());
    EXPECT_EQ(v.Label2->text(), "Cita Encontrada");
    EXPECT_EQ(v.Label2->font().pointSize(), 14);
    EXPECT_FALSE(v.Progreso->isVisible());
    EXPECT_TRUE(v.BotonAceptar->isVisible());
    // The search has to leave the agenda on its day index with the day's range active. The single
    // record is the one appointment of 20 May.
    EXPECT_EQ(datos->AgendaConsulta->IndexName(), "INDICE_DIA");
    EXPECT_TRUE(datos->AgendaConsulta->rangeActive());
    EXPECT_EQ(datos->AgendaConsulta->RecordCount(), 1);
    QTest::mouseClick(v.BotonAceptar, Qt::LeftButton);
    EXPECT_FALSE(v.PanelBusqueda->isVisible());

    // Repeated from the found day it finds the following one.
    v.BusquedadeCitasdelPaciente1->trigger();
    // The search starts after the day shown, not at it; otherwise it would find 20 May again and
    // never advance.
    EXPECT_EQ(v.fecha(), junio);

    // From the last one of the year: the next year is not searched.
    {
        ScriptedDialogs guion;
        guion.onMessageNumber(98);
        v.BusquedadeCitasdelPaciente1->trigger();
        EXPECT_TRUE(guion.allUsed());
        EXPECT_TRUE(MensajeInformacion->MemoDetalles->toPlainText().contains(
            QStringLiteral("No existe ninguna Cita en la agenda para el paciente Eva D'Ors")));
    }
    EXPECT_EQ(v.fecha(), junio);
    EXPECT_FALSE(v.PanelBusqueda->isVisible());

    // A year without any appointment of the doctor shown.
    v.irAFecha(QDate(2025, 3, 3));
    ScriptedDialogs guion;
    guion.onMessageNumber(98);
    v.BusquedadeCitasdelPaciente1->trigger();
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(v.fecha(), QDate(2025, 3, 3));
    EXPECT_FALSE(v.PanelBusqueda->isVisible());
}

// TEST_P only defines the bodies; without an instantiation of the suite none of them would run.
VELMORA_ENGINE_TESTS(ConCitasAgendaCobroTest);

} // namespace
} // namespace velmora::test
