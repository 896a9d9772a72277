// The waiting-room commands of the appointment book window: the state menu, the reason dialog,
// the charge not yet available, and the double click on the day list.

#include "core/ConMensajeInformacion.h"
#include "patients_agenda/ConCitasAgenda.h"
#include "patients_agenda/ConInsertarHoraManualmente.h"
#include "patients_agenda/agenda/AgendaFixture.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/TColorCalendar.h"

#include <QPlainTextEdit>

#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class ConCitasAgendaEsperaTest : public AgendaTest
{
protected:
    const QDate dia{2026, 3, 10};
    const QString ana = QStringLiteral("ANA");

    void SetUp() override
    {
        AgendaTest::SetUp();
        // Leaving the base SetUp by a skip or a failure does not stop this function, so the test
        // data are added only if the fixture is complete.
        if (IsSkipped() || HasFatalFailure())
            return;
        PacientesPropios = QStringLiteral("NO");
        anadirPaciente(QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("Ruiz"),
                       QStringLiteral("911"));
        anadirHuecos(ana, dia, {"09:00", "09:30", "10:00"});
        anadirCita(ana, dia, QStringLiteral("09:30"), QStringLiteral("1"));
        // The reason dialog of the clinical subsystem stands in here.
        registrarVentana(QStringLiteral("TMotivoConsulta"), [](QWidget* parent) {
            auto* d = new ui::FormBase(QStringLiteral("MotivoConsulta"), parent);
            d->setObjectName(QStringLiteral("TMotivoConsulta"));
            return d;
        });
    }
    void TearDown() override
    {
        ventana.reset();
        // The double click leaves its hand-off in these globals, so they are cleared here to keep
        // one test's patient out of the next.
        PacienteCita.clear();
        ConsultaDesdeAgenda = 0;
        AgendaTest::TearDown();
    }
    TCitasAgenda& abrir()
    {
        ventana = std::make_unique<TCitasAgenda>();
        ventana->irAFecha(dia);
        ventana->show();
        return *ventana;
    }
    qint64 cuenta(const char* tabla)
    {
        return guardado(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(tabla))).toLongLong();
    }
    QString estado(const QString& hora)
    {
        // One digit per flag, in the order waiting, in consultation, finished: "010" is a patient
        // who is with the doctor.
        QString s;
        for (const char* campo : {"EN_ESPERA", "EN_CONSULTA", "FIN_CONSULTA"})
            s += campoCita(ana, dia, hora, campo).toBool() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    QString marcas()
    {
        QString s;
        for (QAction* item :
             {ventana->Saladeespera1, ventana->PacienteenConsulta1, ventana->FindeConsultadelpaciente1})
            s += item->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // The reason dialog answered with a reason, or cancelled.
    static std::function<int(QDialog&)> motivo(const QString& texto, bool cancelar = false)
    {
        // Text and answer are captured by value, so the script can outlive the call that built it.
        // Cancelling is reported twice, in the global flag and in the dialog's result, to keep the
        // two consistent.
        return [texto, cancelar](QDialog&) {
            MotivoNuevaConsulta = texto;
            NuevaConsultaCancelada = cancelar ? 1 : 0;
            return cancelar ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
    }
    std::unique_ptr<TCitasAgenda> ventana;
};

TEST_P(ConCitasAgendaEsperaTest, StateMenuFollowsTheSelectedLineAndItsFlags)
{
    TCitasAgenda& v = abrir();
    v.seleccionarLinea(0); // free
    v.PopupMenu1Popup();
    EXPECT_FALSE(v.Saladeespera1->isEnabled());
    EXPECT_FALSE(v.FindeConsultadelpaciente1->isEnabled());
    EXPECT_EQ(marcas(), "000");
    // The row changes behind the window, which is already open. The "010" expected below therefore
    // requires the menu to take its marks from the stored data and not from what was loaded at the
    // start.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE AgendaConsulta SET EN_CONSULTA = ?"), {true},
                    QStringLiteral("AgendaConsulta"))
        .finish();
    v.seleccionarLinea(1); // booked
    v.PopupMenu1Popup();
    EXPECT_TRUE(v.Saladeespera1->isEnabled());
    EXPECT_TRUE(v.PacienteenConsulta1->isEnabled());
    EXPECT_EQ(marcas(), "010");
}

TEST_P(ConCitasAgendaEsperaTest, WaitingRoomQueuesCreatesTheConsultationAndTellsWhenItExists)
{
    TCitasAgenda& v = abrir();
    v.seleccionarLinea(1);
    {
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TMotivoConsulta"), motivo(QStringLiteral("Dolor")));
        v.Saladeespera1->trigger();
        EXPECT_TRUE(guion.allUsed());
        EXPECT_TRUE(guion.messageNumbers().isEmpty());
    }
    EXPECT_EQ(estado(QStringLiteral("09:30")), "100");
    EXPECT_EQ(marcas(), "100");
    EXPECT_EQ(cuenta("AuxPacientes"), 1);
    // The reason typed in the dialog ends up in the DIAGNOSTICO of the consultation created for
    // that patient and day.
    EXPECT_EQ(
        guardado(QStringLiteral("SELECT DIAGNOSTICO FROM Consulta WHERE CODIGO_PACIENTE = ? AND FECHA = ?"),
                 {QStringLiteral("1"), dia})
            .toString(),
        "Dolor");

    v.PacienteenConsulta1->trigger();
    EXPECT_EQ(estado(QStringLiteral("09:30")), "010");
    EXPECT_EQ(marcas(), "010");
    EXPECT_EQ(cuenta("AuxPacientes"), 1); // he stays in the queue

    {
        ScriptedDialogs guion;
        // Second pass through the waiting room, from "010" back to "100". The dialog opens again,
        // but a consultation for the day exists, so message 16 tells the user and no other is
        // created. The queue also stays at one row, since he never left it.
        guion.onDialog(QStringLiteral("TMotivoConsulta"), motivo(QStringLiteral("Otro")));
        guion.onMessageNumber(16);
        v.Saladeespera1->trigger();
        EXPECT_TRUE(guion.allUsed());
        ASSERT_EQ(guion.messageNumbers(), QList<int>{16});
        EXPECT_TRUE(MensajeInformacion->MemoDetalles->toPlainText().contains(
            QStringLiteral("Para la fecha 10/03/2026 ya existe una consulta creada.")));
    }
    EXPECT_EQ(estado(QStringLiteral("09:30")), "100");
    EXPECT_EQ(cuenta("AuxPacientes"), 1);
    EXPECT_EQ(cuenta("Consulta"), 1);
}

// Cancelling the reason affects only the consultation: the patient is physically there, so he is
// still flagged and queued.
TEST_P(ConCitasAgendaEsperaTest, CancelledReasonDialogStillQueuesWithoutConsultation)
{
    TCitasAgenda& v = abrir();
    v.seleccionarLinea(1);
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TMotivoConsulta"), motivo({}, true));
    v.Saladeespera1->trigger();
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(estado(QStringLiteral("09:30")), "100");
    EXPECT_EQ(cuenta("AuxPacientes"), 1);
    EXPECT_EQ(cuenta("Consulta"), 0);
}

TEST_P(ConCitasAgendaEsperaTest, ChargeIsNotAvailableAndChangesNothing)
{
    datos->Database1
        ->execWrite(QStringLiteral("INSERT INTO AuxPacientes (CODIGO_PACIENTE, NOMBRE) VALUES (?, ?)"),
                    {QStringLiteral("1"), QStringLiteral("Ana")}, QStringLiteral("AuxPacientes"))
        .finish();
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE AgendaConsulta SET EN_CONSULTA = ?"), {true},
                    QStringLiteral("AgendaConsulta"))
        .finish();
    // With "SI" the lack of a consultation would not stop the charge, so the only thing that can
    // is the window not being available. The empty Consulta table at the end shows that this is
    // found out before a consultation is created.
    CobrarSinConsulta = QStringLiteral("SI");
    TCitasAgenda& v = abrir();
    v.seleccionarLinea(1);
    v.PopupMenu1Popup();
    ScriptedDialogs guion;
    guion.onMessageBox(QMessageBox::Ok);
    v.FindeConsultadelpaciente1->trigger();
    // Cleared before the assertion, which may return from the test, because TearDown does not
    // reset this setting.
    CobrarSinConsulta.clear();
    ASSERT_EQ(guion.seen().size(), 1);
    EXPECT_TRUE(guion.seen().first().text.contains(QStringLiteral("Cobro de la Consulta del Paciente")));
    EXPECT_EQ(estado(QStringLiteral("09:30")), "010");
    EXPECT_EQ(marcas(), "010");
    EXPECT_EQ(cuenta("AuxPacientes"), 1);
    EXPECT_EQ(cuenta("Consulta"), 0);
}

TEST_P(ConCitasAgendaEsperaTest, DoubleClickOnAFreeHourLeavesNoHandOff)
{
    TCitasAgenda& v = abrir();
    ConsultaDesdeAgenda = 0;
    // An old value that no patient has. On the free line it must survive, which shows that the
    // double click did not touch the hand-off; on the booked line it must become "1".
    PacienteCita = QStringLiteral("viejo");
    const QList<int> filas{0, 1};
    for (int fila : filas) {
        v.seleccionarLinea(fila);
        QTreeWidgetItem* item = v.ListaCitas->topLevelItem(fila);
        const QRect zona = v.ListaCitas->visualItemRect(item);
        // Item rectangles are given in viewport coordinates, so the events go to the viewport and
        // not to the tree itself. The single click comes first, as with a real mouse.
        QTest::mouseClick(v.ListaCitas->viewport(), Qt::LeftButton, {}, zona.center());
        QTest::mouseDClick(v.ListaCitas->viewport(), Qt::LeftButton, {}, zona.center());
        if (fila == 0) {
            EXPECT_EQ(ConsultaDesdeAgenda, 0);
            EXPECT_EQ(PacienteCita, "viejo");
        } else {
            EXPECT_EQ(ConsultaDesdeAgenda, 1);
            EXPECT_EQ(PacienteCita, "1");
        }
    }
}

TEST_P(ConCitasAgendaEsperaTest, DoubleClickOnAnHourInsertedWithoutAPatientOpensTheDailyConsultation)
{
    // The daily consultation stands in: it notes the hand-off it finds when it opens.
    struct Visto
    {
        // The defaults differ from what is expected later, "viejo" against an empty patient, so a
        // window that never opened cannot pass for a correct hand-off.
        int veces = 0;
        quint8 desdeAgenda = 0;
        QString paciente = QStringLiteral("viejo");
        QString fecha;
        quint8 modo = 0;
        bool rango = false;
    } visto;
    // The function runs when the window is created, so the globals are noted as they stand at that
    // moment, before anything later can clear them.
    registrarVentana(QStringLiteral("TConsultaDiaria"), [&visto](QWidget* parent) {
        ++visto.veces;
        visto.desdeAgenda = ConsultaDesdeAgenda;
        visto.paciente = PacienteCita;
        visto.fecha = FechaNuevaConsulta;
        visto.modo = ModoNuevaConsulta;
        // The range is asked for only if the table is open. A true here means the consultation
        // found its records already narrowed down by the agenda.
        visto.rango = Datos->Consulta->Active() && Datos->Consulta->rangeActive();
        auto* d = new ui::FormBase(QStringLiteral("ConsultaDiaria"), parent);
        d->setObjectName(QStringLiteral("TConsultaDiaria"));
        return d;
    });
    auto principal = std::make_unique<TMain>();
    ConsultaDesdeAgenda = 0;
    PacienteCita = QStringLiteral("viejo");
    ModoNuevaConsulta = 0;
    ponerPacienteActual(*datos, QString()); // nobody in hand

    // Reception inserts 11:15 by hand with nobody in hand: a bare hour.
    TCitasAgenda& v = abrir();
    {
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TInsertarHoraManualmente"), [](QDialog& d) {
            // The cast holds because this script answers only to the dialog of that name. The test
            // fills in the hour and presses the dialog's own button, so the result returned is the
            // one the dialog itself decided.
            auto& dialogo = static_cast<TInsertarHoraManualmente&>(d);
            dialogo.CampoHora->setText(QStringLiteral("11:15"));
            dialogo.BotonContinuarClick();
            return d.result();
        });
        v.InsertarHora->trigger();
        ASSERT_TRUE(guion.allUsed());
    }
    // The line is found by its text instead of assuming a position. The match must be exact, so it
    // works only because an hour without a patient shows nothing but the hour; -1 would mean it
    // was not inserted.
    const int fila = int(v.lineas().indexOf(QStringLiteral("11:15")));
    ASSERT_GE(fila, 0) << v.lineas().join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(
        campoCita(ana, dia, QStringLiteral("11:15"), QStringLiteral("CODIGO_PACIENTE")).toString().isEmpty());

    v.seleccionarLinea(fila);
    QTreeWidgetItem* item = v.ListaCitas->topLevelItem(fila);
    const QRect zona = v.ListaCitas->visualItemRect(item);
    QTest::mouseClick(v.ListaCitas->viewport(), Qt::LeftButton, {}, zona.center());
    QTest::mouseDClick(v.ListaCitas->viewport(), Qt::LeftButton, {}, zona.center());
    EXPECT_EQ(visto.veces, 1);
    EXPECT_EQ(visto.desdeAgenda, 1);
    // Empty and not "viejo": the agenda must overwrite the old patient even when the line has
    // none, or the consultation would open for somebody else.
    EXPECT_EQ(visto.paciente, QString());
    EXPECT_EQ(visto.fecha, QStringLiteral("10/03/2026"));
    EXPECT_EQ(visto.modo, 1);
    EXPECT_TRUE(visto.rango);
    // The agenda is destroyed before the main window, and the global pointer is cleared last so
    // that later tests do not find the address of a destroyed object.
    ventana.reset();
    principal.reset();
    Main = nullptr;
}

VELMORA_ENGINE_TESTS(ConCitasAgendaEsperaTest);

} // namespace
} // namespace velmora::test
