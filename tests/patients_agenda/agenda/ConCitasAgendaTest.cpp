// The appointment book window driven with keys, and the typed-hour dialog.

#include "patients_agenda/ConCitasAgenda.h"
#include "AgendaFixture.h"
#include "patients_agenda/ConInsertarHoraManualmente.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/MaskEdit.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class ConCitasAgendaTest : public AgendaTest
{
protected:
    void SetUp() override
    {
        AgendaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        anadirPaciente(QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("Ruiz"),
                       QStringLiteral("911"));
        anadirPaciente(QStringLiteral("2"), QStringLiteral("Eva"), QStringLiteral("Gil"),
                       QStringLiteral("922"));
        anadirHuecos(QStringLiteral("ANA"), dia, {"09:00", "09:30", "10:00"});
    }
    void TearDown() override
    {
        ventana.reset();
        AgendaTest::TearDown();
    }
    TCitasAgenda& abrir()
    {
        ventana = std::make_unique<TCitasAgenda>();
        ventana->irAFecha(dia);
        ventana->show();
        return *ventana;
    }
    void teclaLista(int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ventana->ListaCitas->setFocus();
        QTest::keyClick(ventana->ListaCitas, Qt::Key(tecla), mods);
    }
    const QDate dia{2026, 3, 10};
    std::unique_ptr<TCitasAgenda> ventana;
};

TEST_P(ConCitasAgendaTest, ShowsTheDayAndBooksTheSelectedHourWithF5)
{
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:15"), QStringLiteral("2"));
    TCitasAgenda& v = abrir();
    EXPECT_EQ(v.lineas(), (QStringList{"09:00", "09:15;Eva Gil;;922;2", "09:30", "10:00"}));
    EXPECT_EQ(v.ocupacion(), 25);
    EXPECT_EQ(v.EtiquetaMes->text(), "MARZO 2026");

    ScriptedDialogs guion;
    v.ListaCitas->clearSelection();
    guion.onMessageNumber(7);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_EQ(cuentaCitas(), 1);

    v.seleccionarLinea(3);
    guion.onMessageNumber(8); // no patient in hand
    QTest::keyClick(&v, Qt::Key_F5);

    ponerPacienteActual(*datos, QStringLiteral("1"));
    v.seleccionarLinea(3);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_EQ(campoCita("ANA", dia, "10:00", "CODIGO_PACIENTE").toString(), "1");
    EXPECT_EQ(v.lineas().value(3), "10:00;Ana Ruiz;;911;1");
    EXPECT_EQ(v.ocupacion(), 50);
    EXPECT_TRUE(guion.allUsed());
}

TEST_P(ConCitasAgendaTest, OverwriteAsksFirstAndCancelAsksToo)
{
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:30"), QStringLiteral("2"));
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    ScriptedDialogs guion;
    v.seleccionarLinea(1);
    guion.onMessageNumber(5, QDialog::Rejected);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_EQ(campoCita("ANA", dia, "09:30", "CODIGO_PACIENTE").toString(), "2");

    guion.onMessageNumber(4, QDialog::Rejected);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(cuentaCitas(), 1);
    v.seleccionarLinea(1);
    guion.onDialog(QStringLiteral("TMensajePregunta"), [](QDialog& d) {
        static_cast<TMensajePregunta&>(d).LMDShapeLabelButton1Click();
        return d.result();
    });
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(cuentaCitas(), 0);
    EXPECT_EQ(v.lineas(), (QStringList{"09:00", "09:30", "10:00"}));
    EXPECT_TRUE(guion.allUsed());
}

TEST_P(ConCitasAgendaTest, CutAndPasteMoveAnAppointment)
{
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:00"), QStringLiteral("2"),
               QStringLiteral("nota"));
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("10:00"), QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    ScriptedDialogs guion;
    v.seleccionarLinea(0);
    teclaLista(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(cuentaCitas(), 1);
    EXPECT_EQ(v.portapapeles(), QString());
    EXPECT_EQ(PortapapelesCita, "2");
    EXPECT_EQ(PacienteActual(*datos), "2");

    // A paste on a booked hour answered no keeps the clipboard.
    v.seleccionarLinea(2);
    guion.onMessageNumber(5, QDialog::Rejected);
    teclaLista(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(campoCita("ANA", dia, "10:00", "CODIGO_PACIENTE").toString(), "1");
    EXPECT_EQ(PortapapelesCita, "2");

    v.seleccionarLinea(1);
    teclaLista(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(campoCita("ANA", dia, "09:30", "CODIGO_PACIENTE").toString(), "2");
    EXPECT_TRUE(campoCita("ANA", dia, "09:30", "OBSERVACIONES").isNull());
    EXPECT_EQ(PortapapelesCita, QString());
    // An empty clipboard pastes nothing.
    v.seleccionarLinea(0);
    teclaLista(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cuentaCitas(), 2);
    // Ctrl+C on a free hour copies the patient in hand.
    teclaLista(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(PortapapelesCita, "2");
    EXPECT_TRUE(guion.allUsed());
}

TEST_P(ConCitasAgendaTest, InsertBooksATypedHourBetweenTheSlots)
{
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TInsertarHoraManualmente"), [](QDialog& d) {
        auto& dialogo = static_cast<TInsertarHoraManualmente&>(d);
        dialogo.CampoHora->setText(QStringLiteral(" 9:45"));
        dialogo.BotonContinuarClick();
        return d.result();
    });
    teclaLista(Qt::Key_Insert);
    EXPECT_EQ(v.lineas(), (QStringList{"09:00", "09:30", "09:45;Ana Ruiz;;911;1", "10:00"}));

    // Esc (a rejected dialog) books nothing.
    guion.onDialog(QStringLiteral("TInsertarHoraManualmente"),
                   [](QDialog&) { return int(QDialog::Rejected); });
    teclaLista(Qt::Key_Insert);
    EXPECT_EQ(cuentaCitas(), 1);

    // The current time, two digits before the colon, on the shown day.
    v.InsertarHoraActual(QTime(9, 5));
    EXPECT_EQ(campoCita("ANA", dia, "09:05", "CODIGO_PACIENTE").toString(), "1");
    EXPECT_EQ(v.lineas().value(1), "09:05;Ana Ruiz;;911;1");
    EXPECT_TRUE(guion.allUsed());
}

TEST_P(ConCitasAgendaTest, AnHourBookedMeanwhileOnAnotherWorkstationIsReportedAndReloaded)
{
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    auto puesto2 = openStore(QStringLiteral("Puesto2"));
    datos->AgendaConsulta->BeforeInsert = [&](db::Table&) {
        datos->AgendaConsulta->BeforeInsert = nullptr;
        puesto2
            ->execWrite(
                QStringLiteral("INSERT INTO AgendaConsulta (MES, DIA, ANIO, HORA, DOCTOR, CODIGO_PACIENTE, "
                               "USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {dia.month(), dia.day(), dia.year(), "09:30", "ANA", "2", "LUIS"},
                QStringLiteral("AgendaConsulta"))
            .finish();
    };
    ScriptedDialogs guion;
    guion.onMessageBox(QMessageBox::Ok);
    v.seleccionarLinea(1);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_EQ(guion.seen().size(), 1);
    EXPECT_TRUE(guion.seen().first().text.contains("09:30"));
    EXPECT_EQ(cuentaCitas(), 1);
    EXPECT_EQ(campoCita("ANA", dia, "09:30", "CODIGO_PACIENTE").toString(), "2");
    EXPECT_EQ(v.lineas().value(1), "09:30;Eva Gil;;922;2");
}

TEST_P(ConCitasAgendaTest, DayWithoutSlotsAndMonthMoves)
{
    TCitasAgenda& v = abrir();
    v.irAFecha(QDate(2026, 12, 31));
    EXPECT_EQ(v.lineas().value(2), "                         D I A    S I N    C O N S U L T A");
    EXPECT_FALSE(v.ListaCitas->isEnabled());
    EXPECT_FALSE(v.BotonAnularCita->isEnabled());
    v.BotonSiguienteMesClick();
    EXPECT_EQ(v.fecha(), QDate(2027, 1, 1));
    EXPECT_EQ(v.EtiquetaMes->text(), "ENERO 2027");
    v.BotonAnteriorMesClick();
    EXPECT_EQ(v.fecha(), QDate(2026, 12, 1));
}

VELMORA_ENGINE_TESTS(ConCitasAgendaTest);

class InsertarHoraTest : public AgendaTest
{
};

TEST_P(InsertarHoraTest, RefusesHoursThatAreNotOfTheDay)
{
    for (const char* texto : {"27:10", "12:75", "  :30"}) {
        TInsertarHoraManualmente dialogo;
        ScriptedDialogs guion;
        guion.onMessageNumber(2);
        dialogo.CampoHora->setText(QString::fromLatin1(texto));
        dialogo.BotonContinuarClick();
        EXPECT_NE(dialogo.result(), QDialog::Accepted) << texto;
        EXPECT_EQ(dialogo.hora(), QString()) << texto;
        EXPECT_TRUE(guion.allUsed()) << texto;
    }
    TInsertarHoraManualmente dialogo;
    EXPECT_EQ(dialogo.CampoHora->Text(), "09:00");
    dialogo.BotonContinuarClick();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(HoraCitaManual, "09:00");
}

VELMORA_ENGINE_TESTS(InsertarHoraTest);

} // namespace
} // namespace velmora::test
