// The appointment book while another workstation changes the appointment in hand: the notes of
// an appointment go to it or nowhere, and an overwrite or a cancel answered yes touches only the
// appointment the question was about.

#include "AgendaFixture.h"
#include "core/ConMensajePregunta.h"
#include "patients_agenda/Citas.h"
#include "patients_agenda/ConCitasAgenda.h"
#include "patients_agenda/ConObservacionesAgenda.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class AgendaOtroPuestoTest : public AgendaTest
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
        anadirPaciente(QStringLiteral("3"), QStringLiteral("Luz"), QStringLiteral("Mar"),
                       QStringLiteral("933"));
        anadirHuecos(QStringLiteral("ANA"), dia, {"09:00", "09:30", "10:00"});
        otro = segundoPuesto();
    }

    void TearDown() override
    {
        ventana.reset();
        otro.reset();
        AgendaTest::TearDown();
    }

    // Eva at 09:30 with her notes and, after her, Luz at 10:00 with hers.
    void dosCitas()
    {
        datos->Database1
            ->execWrite(QStringLiteral("DELETE FROM AgendaConsulta"), {}, QStringLiteral("AgendaConsulta"))
            .finish();
        datos->Database1->noteLocalChange();
        anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:30"), QStringLiteral("2"),
                   QStringLiteral("de Eva"));
        anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("10:00"), QStringLiteral("3"),
                   QStringLiteral("de Luz"));
    }

    void abrirAgenda()
    {
        ventana.reset();
        ventana = std::make_unique<TCitasAgenda>();
        ventana->irAFecha(dia);
        ventana->show();
    }

    // Every appointment as stored: hour, patient, notes and who booked.
    QStringList citasGuardadas()
    {
        QStringList citas;
        QSqlQuery q = datos->Database1->exec(QStringLiteral(
            "SELECT HORA, CODIGO_PACIENTE, OBSERVACIONES, USUARIO FROM AgendaConsulta ORDER BY HORA"));
        while (q.next())
            citas << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString()}
                         .join(QLatin1Char(';'));
        q.finish();
        return citas;
    }

    // What the other workstation does meanwhile with Eva's appointment at 09:30.
    using Cambio = std::function<void(Citas& otraAgenda)>;
    static void anular(Citas& otraAgenda)
    {
        otraAgenda.anular(kDia, QStringLiteral("09:30"), QStringLiteral("ANA"));
    }
    static void darALuz(Citas& otraAgenda)
    {
        otraAgenda.reservar(kDia, QStringLiteral("09:30"), QStringLiteral("ANA"), QStringLiteral("3"),
                            [] { return true; });
    }
    static void anularYDarAAna(Citas& otraAgenda)
    {
        anular(otraAgenda);
        otraAgenda.escribirNueva(kDia, QStringLiteral("09:30"), QStringLiteral("ANA"), QStringLiteral("1"));
    }
    static void darLas9AAna(Citas& otraAgenda)
    {
        otraAgenda.escribirNueva(kDia, QStringLiteral("09:00"), QStringLiteral("ANA"), QStringLiteral("1"));
    }

    inline static const QDate kDia{2026, 3, 10};
    const QDate dia = kDia;
    std::unique_ptr<TDatos> otro;
    std::unique_ptr<TCitasAgenda> ventana;
};

// The notes dialog is open on Eva's appointment when another workstation deletes it or gives
// its hour to another patient: typing and leaving says so once and stores the notes nowhere,
// neither on the appointment now at that hour nor on the one the shared cursor moved on to.
TEST_P(AgendaOtroPuestoTest, NotesOfAnAppointmentChangedElsewhereGoNowhere)
{
    const struct
    {
        const char* nombre;
        Cambio cambio;
    } casos[] = {
        {"deleted", anular},
        {"given to another patient", darALuz},
        {"deleted and booked again", anularYDarAAna},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        dosCitas();
        abrirAgenda();
        Citas citas(*datos, QStringLiteral("ANA"));
        ASSERT_TRUE(citas.buscar(dia, QStringLiteral("09:30"), QStringLiteral("ANA")));
        TObservacionesAgenda dialogo;
        dialogo.show();
        QApplication::setActiveWindow(&dialogo);
        Citas otraAgenda(*otro, QStringLiteral("LUIS"));
        caso.cambio(otraAgenda);
        const QStringList antes = citasGuardadas();

        ScriptedDialogs guion;
        guion.onMessageBox(QMessageBox::Ok);
        const auto teclear = [&] {
            dialogo.MemoObservaciones->setFocus();
            dialogo.MemoObservaciones->moveCursor(QTextCursor::End);
            QTest::keyClicks(dialogo.MemoObservaciones, QStringLiteral(" y"));
        };
        teclear();
        QApplication::processEvents();
        if (dialogo.isVisible()) { // the person tries again, then leaves
            teclear();
            dialogo.BotonSalir->click();
        }
        EXPECT_TRUE(test::waitFor([&] { return !dialogo.isVisible(); }));

        ASSERT_EQ(guion.seen().size(), 1);
        EXPECT_EQ(guion.seen().first().text,
                  QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
        EXPECT_EQ(citasGuardadas(), antes);
        EXPECT_EQ(datos->AgendaConsulta->State(), db::DataSetState::Browse);
    }
}

// "Nueva" on Eva's appointment asks question 5; while it is asked another workstation changes the
// appointment. "Sí" overwrites Eva's appointment only: one that took the hour meanwhile is left
// as it is and the agenda says the hour was just booked elsewhere; a freed hour is booked.
TEST_P(AgendaOtroPuestoTest, AnOverwriteAnsweredYesOverwritesOnlyTheAppointmentAsked)
{
    const struct
    {
        const char* nombre;
        Cambio cambio; // none: the appointment stays as asked
        bool aviso;    // the agenda says the hour was booked elsewhere
        const char* paciente;
        const char* notas;
        const char* usuario;
    } casos[] = {
        {"left as it was", nullptr, false, "1", "de Eva", "LUIS"},
        {"given to another patient", darALuz, true, "3", "de Eva", "LUIS"},
        {"deleted and booked again", anularYDarAAna, true, "1", "", "LUIS"},
        {"deleted", anular, false, "1", "", "ANA"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        dosCitas();
        ponerPacienteActual(*datos, QStringLiteral("1"));
        abrirAgenda();
        ventana->seleccionarLinea(1);
        ASSERT_EQ(ventana->horaSeleccionada(), QStringLiteral("09:30"));

        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TMensajePregunta"), [&](QDialog& d) {
            if (caso.cambio) {
                Citas otraAgenda(*otro, QStringLiteral("LUIS"));
                caso.cambio(otraAgenda);
            }
            static_cast<TMensajePregunta&>(d).LMDShapeLabelButton1Click();
            return d.result();
        });
        if (caso.aviso)
            guion.onMessageBox(QMessageBox::Ok);
        QTest::keyClick(ventana.get(), Qt::Key_F5);
        EXPECT_TRUE(guion.allUsed());
        ASSERT_FALSE(guion.seen().isEmpty());
        EXPECT_EQ(guion.seen().first().messageNumber, 5);
        if (caso.aviso) {
            EXPECT_TRUE(
                guion.seen().last().text.contains(QStringLiteral("acaba de ser citada desde otro puesto")));
        }

        EXPECT_EQ(campoCita("ANA", dia, "09:30", "CODIGO_PACIENTE").toString(),
                  QString::fromLatin1(caso.paciente));
        EXPECT_EQ(campoCita("ANA", dia, "09:30", "OBSERVACIONES").toString(), QString::fromUtf8(caso.notas));
        EXPECT_EQ(campoCita("ANA", dia, "09:30", "USUARIO").toString(), QString::fromLatin1(caso.usuario));
        EXPECT_EQ(campoCita("ANA", dia, "10:00", "CODIGO_PACIENTE").toString(), QStringLiteral("3"));
        EXPECT_EQ(cuentaCitas(), 2);
        EXPECT_EQ(datos->AgendaConsulta->State(), db::DataSetState::Browse);
    }
}

// "Anular" on a line asks question 4; while it is asked another workstation changes the
// appointment the line showed. "Sí" deletes that appointment only: one that took the hour
// meanwhile is left as it is and the agenda says the hour was just booked elsewhere; one already
// gone is said so; either way the day is shown again as it now stands.
TEST_P(AgendaOtroPuestoTest, ACancelAnsweredYesDeletesOnlyTheAppointmentAsked)
{
    const struct
    {
        const char* nombre;
        int linea;          // 0: the free 09:00, 1: Eva's 09:30
        Cambio cambio;      // none: the appointment stays as shown
        const char* aviso;  // what the agenda says after the answer; none: nothing
        QStringList quedan; // hour and patient of every appointment left
    } casos[] = {
        {"left as it was", 1, nullptr, nullptr, {"10:00;3"}},
        {"given to another patient",
         1,
         darALuz,
         "acaba de ser citada desde otro puesto",
         {"09:30;3", "10:00;3"}},
        {"deleted and booked again",
         1,
         anularYDarAAna,
         "acaba de ser citada desde otro puesto",
         {"09:30;1", "10:00;3"}},
        {"deleted", 1, anular, "Otro usuario ha borrado el registro o ha cambiado su clave.", {"10:00;3"}},
        {"a free hour booked meanwhile",
         0,
         darLas9AAna,
         "acaba de ser citada desde otro puesto",
         {"09:00;1", "09:30;2", "10:00;3"}},
        {"a free hour left free", 0, nullptr, nullptr, {"09:30;2", "10:00;3"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        dosCitas();
        abrirAgenda();
        ventana->seleccionarLinea(caso.linea);
        ASSERT_EQ(ventana->horaSeleccionada(),
                  caso.linea == 0 ? QStringLiteral("09:00") : QStringLiteral("09:30"));

        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TMensajePregunta"), [&](QDialog& d) {
            if (caso.cambio) {
                Citas otraAgenda(*otro, QStringLiteral("LUIS"));
                caso.cambio(otraAgenda);
            }
            static_cast<TMensajePregunta&>(d).LMDShapeLabelButton1Click();
            return d.result();
        });
        if (caso.aviso)
            guion.onMessageBox(QMessageBox::Ok);
        QTest::keyClick(ventana.get(), Qt::Key_F9);
        EXPECT_TRUE(guion.allUsed());
        ASSERT_FALSE(guion.seen().isEmpty());
        EXPECT_EQ(guion.seen().size(), caso.aviso ? 2 : 1);
        EXPECT_EQ(guion.seen().first().messageNumber, 4);
        if (caso.aviso) {
            EXPECT_TRUE(guion.seen().last().text.contains(QString::fromUtf8(caso.aviso)));
        }

        QStringList quedan;
        for (const QString& cita : citasGuardadas())
            quedan << cita.section(QLatin1Char(';'), 0, 1);
        EXPECT_EQ(quedan, caso.quedan);
        // The day shows the appointments as they now stand: Eva's line is gone only with her
        // appointment.
        const bool evaCitada = caso.quedan.contains(QStringLiteral("09:30;2"));
        EXPECT_EQ(ventana->lineas().join(QLatin1Char('|')).contains(QStringLiteral("Eva")), evaCitada);
        EXPECT_EQ(datos->AgendaConsulta->State(), db::DataSetState::Browse);
    }
}

VELMORA_ENGINE_TESTS(AgendaOtroPuestoTest);

} // namespace
} // namespace velmora::test
