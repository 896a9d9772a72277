// The daily consultation hub driven as the doctor drives it: keys and clicks, with the
// consultation commands checked on the tables and the numbered messages captured.

#include "ConsultaFixture.h"

#include "clinical/ConConsultaDiaria.h"
#include "clinical/VentanasClinica.h"
#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/PacienteActual.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FunctionKeyButton.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

#include "clinical/ConMotivoConsulta.h"
#include "platform/ui/DateEdit.h"

namespace velmora::test {
namespace {

class ConConsultaDiariaTest : public ConsultaTest
{
protected:
    const QDate hoy = QDate::currentDate();

    void SetUp() override
    {
        ConsultaTest::SetUp();
        if (!datos)
            return;
        registrarVentanasClinica();
        ConsultaDesdeAgenda = 0;
        ModoListaPacientes = 1;
        EdicionReducida = 0;
        anadirPaciente(QStringLiteral("00001"), QStringLiteral("Ana"), QStringLiteral("Alonso"));
        anadirPaciente(QStringLiteral("00002"), QStringLiteral("Berta"), QStringLiteral("Bueno"));
    }
    void TearDown() override
    {
        ventana.reset();
        ConsultaDesdeAgenda = 0;
        ConsultaTest::TearDown();
    }

    void anadirPaciente(const QString& codigo, const QString& nombre, const QString& apellidos,
                        const QString& antecedentes = {})
    {
        insertar(datos->Pacientes, {{"CODIGO_PACIENTE", codigo},
                                    {"NOMBRE", nombre},
                                    {"APELLIDOS", apellidos},
                                    {"ANTECEDENTES", antecedentes.isEmpty() ? QVariant() : antecedentes}});
    }
    void anadirCita(const QString& doctor, const QDate& fecha, const QString& hora, const QString& paciente)
    {
        datos->Database1
            ->execWrite(
                QStringLiteral("INSERT INTO AgendaConsulta (MES, DIA, ANIO, HORA, DOCTOR, CODIGO_PACIENTE, "
                               "EN_ESPERA, EN_CONSULTA, FIN_CONSULTA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {fecha.month(), fecha.day(), fecha.year(), hora, doctor, paciente, true, false, false},
                QStringLiteral("AgendaConsulta"))
            .finish();
    }

    TConsultaDiaria& abrir()
    {
        ventana = std::make_unique<TConsultaDiaria>();
        ventana->show();
        return *ventana;
    }
    // Answers the reason dialog with `fecha` and `motivo`.
    static void motivo(ScriptedDialogs& guion, const QDate& fecha, const QString& texto)
    {
        guion.onDialog(QStringLiteral("TMotivoConsulta"), [fecha, texto](QDialog& d) {
            auto& dialogo = static_cast<TMotivoConsulta&>(d);
            dialogo.DateEdit1->setDate(fecha);
            dialogo.Edit1->setText(texto);
            dialogo.BotonContinuarClick();
            return d.result();
        });
    }

    std::unique_ptr<TConsultaDiaria> ventana;
};

TEST_P(ConConsultaDiariaTest, ListsTheConsultationsOldestFirstAndSelectsTheNewest)
{
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 1, 2), QStringLiteral("SEGUNDA"),
                   QStringLiteral("LUIS"));
    anadirConsulta(QStringLiteral("00001"), QDate(2025, 11, 30), QStringLiteral("PRIMERA"));
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 3), QStringLiteral("TERCERA"));
    TConsultaDiaria& v = abrir();

    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Consulta Diaria"));
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00001"));
    EXPECT_EQ(v.lineasConsultas(),
              (QStringList{QStringLiteral("30/11/2025;;PRIMERA"), QStringLiteral("02/01/2026;LUIS;SEGUNDA"),
                           QStringLiteral("03/02/2026;;TERCERA")}));
    EXPECT_EQ(v.ListaConsultas->currentItem(), v.ListaConsultas->topLevelItem(2));
    EXPECT_EQ(FechaConsultaActiva, QStringLiteral("03/02/2026"));
    EXPECT_TRUE(v.BotonCierre->isEnabled());
    v.seleccionarConsulta(0);
    EXPECT_EQ(FechaConsultaActiva, QStringLiteral("30/11/2025"));

    // A patient without consultations: every consultation command is off, and its keys do nothing.
    ventana.reset();
    ConsultaDesdeAgenda = 1;
    PacienteCita = QStringLiteral("00002");
    TConsultaDiaria& otra = abrir();
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00002"));
    EXPECT_TRUE(otra.lineasConsultas().isEmpty());
    for (QWidget* w :
         {static_cast<QWidget*>(otra.BotonBorrarConsulta), static_cast<QWidget*>(otra.BotonCierre),
          static_cast<QWidget*>(otra.BotonFinConsulta), static_cast<QWidget*>(otra.ListaBotones)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    ScriptedDialogs guion;
    for (Qt::Key k : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F9, Qt::Key_F10, Qt::Key_F12})
        QTest::keyClick(&otra, k);
    EXPECT_TRUE(guion.seen().isEmpty());
}

TEST_P(ConConsultaDiariaTest, NewConsultationOnePerPatientAndDate)
{
    TConsultaDiaria& v = abrir();
    ScriptedDialogs guion;
    motivo(guion, hoy, QStringLiteral("DOLOR"));
    QTest::keyClick(&v, Qt::Key_F4);
    EXPECT_EQ(v.lineasConsultas(),
              QStringList{hoy.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(";;DOLOR")});

    // The same date again: message 16, nothing added.
    motivo(guion, hoy, QStringLiteral("OTRA"));
    guion.onMessageNumber(16);
    QTest::keyClick(&v, Qt::Key_F4);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 1);
    EXPECT_TRUE(informacion->MemoDetalles->toPlainText().contains(QStringLiteral("Para la fecha ") +
                                                                  hoy.toString(QStringLiteral("dd/MM/yyyy")) +
                                                                  QStringLiteral(" ya existe")));

    // A cancelled dialog adds nothing and says nothing.
    guion.onDialog(QStringLiteral("TMotivoConsulta"), [](QDialog& d) {
        static_cast<TMotivoConsulta&>(d).BotonCancelarClick();
        return d.result();
    });
    QTest::keyClick(&v, Qt::Key_F4);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 1);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(guion.messageNumbers(), QList<int>{16});
}

TEST_P(ConConsultaDiariaTest, CloseStoresTheUserAndRefusesASecondClose)
{
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 3), QStringLiteral("GRIPE"));
    TConsultaDiaria& v = abrir();
    ScriptedDialogs guion;
    guion.onMessageNumber(29, QDialog::Rejected);
    QTest::keyClick(&v, Qt::Key_F10);
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("03/02/2026;;GRIPE")});

    guion.onMessageNumber(29, QDialog::Accepted).onMessageNumber(123);
    QTest::keyClick(&v, Qt::Key_F10);
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("03/02/2026;ANA;GRIPE")});

    guion.onMessageNumber(124);
    QTest::keyClick(&v, Qt::Key_F10);
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("03/02/2026;ANA;GRIPE")});
    EXPECT_TRUE(guion.allUsed());
}

TEST_P(ConConsultaDiariaTest, DeletionAsksAndIsRefusedSilentlyOnAnotherUsersClosedConsultation)
{
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 3), QStringLiteral("DE LUIS"),
                   QStringLiteral("LUIS"));
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 4), QStringLiteral("MIA"), QStringLiteral("ANA"));
    insertar(datos->InformesPacientes, {{"CODIGO_PACIENTE", QStringLiteral("00001")},
                                        {"CONSULTA", QStringLiteral("040226")},
                                        {"NOMBRE_INFORME", QStringLiteral("INFORME")}});
    TConsultaDiaria& v = abrir();
    ScriptedDialogs guion;

    v.seleccionarConsulta(0);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_TRUE(guion.seen().isEmpty());
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 2);

    v.seleccionarConsulta(1);
    guion.onMessageNumber(8, QDialog::Rejected);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 2);

    guion.onMessageNumber(8, QDialog::Accepted);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("03/02/2026;LUIS;DE LUIS")});
    EXPECT_EQ(filas(QStringLiteral("InformesPacientes")), 0);
    EXPECT_EQ(ConsultaSoloLectura, 0);
    EXPECT_EQ(ConsultaCerradaPropia, 0);
    EXPECT_TRUE(guion.allUsed());
}

// Every section sees the lock flags of the selected consultation while it is open, and they are
// clear again afterwards.
struct CasoSeccion
{
    const char* usuario;
    quint8 soloLectura;
    quint8 cerradaPropia;
};

TEST_P(ConConsultaDiariaTest, SectionsSeeTheEditRightsOfTheSelectedConsultation)
{
    registrarVentana(QStringLiteral("THistoriaActual"), [](QWidget* padre) {
        auto* seccion = new ui::FormBase(QStringLiteral("HistoriaActual"), padre);
        seccion->setObjectName(QStringLiteral("THistoriaActual"));
        return seccion;
    });
    const CasoSeccion casos[] = {{"", 0, 0}, {"ANA", 0, 1}, {"LUIS", 1, 0}};
    for (const CasoSeccion& caso : casos) {
        SCOPED_TRACE(caso.usuario);
        ventana.reset();
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Consulta"), {}, QStringLiteral("Consulta"))
            .finish();
        anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 3), QStringLiteral("ELEGIDA"),
                       QString::fromLatin1(caso.usuario));
        anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 9), QStringLiteral("ULTIMA"));
        TConsultaDiaria& v = abrir();
        v.seleccionarConsulta(0);
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("THistoriaActual"), [&caso](QDialog&) {
            EXPECT_EQ(ConsultaSoloLectura, caso.soloLectura);
            EXPECT_EQ(ConsultaCerradaPropia, caso.cerradaPropia);
            EXPECT_EQ(FechaConsultaActiva, QStringLiteral("03/02/2026"));
            // Consulta stands on the section's consultation.
            EXPECT_EQ(Datos->ConsultaDIAGNOSTICO->AsString(), QStringLiteral("ELEGIDA"));
            EXPECT_EQ(Datos->Consulta->RecordCount(), 1);
            return int(QDialog::Accepted);
        });
        QTest::keyClick(&v, Qt::Key_F6);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(ConsultaSoloLectura, 0);
        EXPECT_EQ(ConsultaCerradaPropia, 0);
    }
}

TEST_P(ConConsultaDiariaTest, UnbuiltSectionsAndChargeOnlyShowTheNotice)
{
    anadirConsulta(QStringLiteral("00001"), hoy, QStringLiteral("GRIPE"));
    insertar(datos->AuxPacientes, {{"CODIGO_PACIENTE", QStringLiteral("00001")},
                                   {"NOMBRE", QStringLiteral("Ana")},
                                   {"APELLIDOS", QStringLiteral("Alonso")}});
    anadirCita(QStringLiteral("ANA"), hoy, QStringLiteral("09:00"), QStringLiteral("00001"));
    TConsultaDiaria& v = abrir();
    ScriptedDialogs guion;
    guion.onMessageBox(QMessageBox::Ok);
    QTest::keyClick(&v, Qt::Key_F12);
    guion.onMessageBox(QMessageBox::Ok);
    QTest::keyClick(&v, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_TRUE(guion.allUsed());
    ASSERT_EQ(guion.seen().size(), 2);
    EXPECT_TRUE(guion.seen().at(1).text.contains(QStringLiteral("Cobro")));

    // "Cobro" changed nothing: the visit is not finished and the patient is still waiting.
    EXPECT_EQ(filas(QStringLiteral("AuxPacientes")), 1);
    EXPECT_EQ(filas(QStringLiteral("AgendaConsulta"), QStringLiteral("FIN_CONSULTA = ?"), {false}), 1);
    EXPECT_EQ(filas(QStringLiteral("Consulta"), QStringLiteral("USUARIO IS NULL")), 1);
}

TEST_P(ConConsultaDiariaTest, PatientSources)
{
    anadirConsulta(QStringLiteral("00002"), QDate(2026, 2, 3), QStringLiteral("DE BERTA"));
    TConsultaDiaria& v = abrir();
    EXPECT_EQ(v.ListaBotones2->item(0)->text(), QStringLiteral("Sala de espera"));
    ScriptedDialogs guion;

    // An empty waiting room and nobody booked today: messages 60 and 65, the list unchanged.
    guion.onMessageNumber(60).onMessageNumber(65);
    v.ListaBotones2Elegir(0);
    v.ListaBotones2Elegir(1);
    EXPECT_EQ(ModoListaPacientes, 1);
    EXPECT_EQ(v.Caja2->text(), QStringLiteral(" Pacientes "));

    // Two appointments of the same patient today for ANA, one for LUIS's patient.
    anadirCita(QStringLiteral("ANA"), hoy, QStringLiteral("09:00"), QStringLiteral("00002"));
    anadirCita(QStringLiteral("ANA"), hoy, QStringLiteral("10:00"), QStringLiteral("00002"));
    anadirCita(QStringLiteral("LUIS"), hoy, QStringLiteral("09:00"), QStringLiteral("00001"));
    v.ListaBotones2Elegir(1);
    EXPECT_EQ(ModoListaPacientes, 3);
    EXPECT_EQ(v.Caja2->text(), QStringLiteral(" Pacientes citados hoy "));
    EXPECT_TRUE(v.ListaPacientesHoy2->isVisible());
    EXPECT_EQ(datos->Database2->scalar(QStringLiteral("SELECT COUNT(*) FROM AuxPacientes2")).toInt(), 1);
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00002"));
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("03/02/2026;;DE BERTA")});

    // The waiting room with a patient: its first patient becomes the patient in hand.
    insertar(datos->AuxPacientes, {{"CODIGO_PACIENTE", QStringLiteral("00001")},
                                   {"NOMBRE", QStringLiteral("Ana")},
                                   {"APELLIDOS", QStringLiteral("Alonso")}});
    v.ListaBotones2Elegir(0);
    EXPECT_EQ(ModoListaPacientes, 2);
    EXPECT_EQ(v.Caja2->text(), QStringLiteral(" Pacientes citados hoy en sala de espera "));
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00001"));
    EXPECT_EQ(v.ListaBotones2->item(0)->text(), QStringLiteral("Citados hoy"));
    v.ListaBotones2Elegir(1);
    EXPECT_EQ(ModoListaPacientes, 1);
    EXPECT_TRUE(v.ListaPacientes->isVisible());
    EXPECT_TRUE(guion.allUsed());
}

VELMORA_ENGINE_TESTS(ConConsultaDiariaTest);

} // namespace
} // namespace velmora::test
