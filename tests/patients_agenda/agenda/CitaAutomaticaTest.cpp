// The automatic booking: the search of a free hour that fits the patient's preferences, the next
// day with slots, and the dialogue of the agenda window driven as a person does, on both engines.
#include "patients_agenda/CitaAutomatica.h"
#include "AgendaFixture.h"
#include "core/Reloj.h"
#include "patients_agenda/ConCitaAsignada.h"
#include "patients_agenda/ConCitasAgenda.h"
#include "patients_agenda/ConPreferenciasPaciente.h"
#include "patients_agenda/ConSeleccionarDoctor.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace velmora {
void registrarVentanasCitasAgenda();
void registrarVentanasConfiguracionAgenda();
} // namespace velmora

namespace velmora::test {
namespace {

const QString kAna = QStringLiteral("ANA");
// A moment before every day the routines' tests search.
const QDateTime kAntes(QDate(2026, 1, 1), QTime(0, 0));

// ---- a day's free hour ----------------------------------------------------------------------

struct CasoHora
{
    const char* nombre;
    QStringList lineas;
    QStringList citadas;
    PreferenciasCita preferencias;
    QStringList rechazadas;
    const char* esperada;
    const char* desde = ""; // the current minute on the day searched
};

PreferenciasCita prefs(bool manianas, bool indiferente, bool cercano, const char* dia = "indiferente")
{
    return {manianas, indiferente, cercano, QString::fromUtf8(dia)};
}

TEST(HoraLibreDelDia, ChoosesTheFirstFittingFreeHour)
{
    const QDate lunes(2026, 3, 9);
    // The day's windows: an hour added before the morning (08:30), the afternoon from 16:00.
    const HorarioCita horario{QStringLiteral("08:30"), QStringLiteral("14:00"), QStringLiteral("16:00")};
    const CasoHora casos[] = {
        {"any time: the first free hour",
         {"08:30", "09:00", "16:00"},
         {"08:30"},
         prefs(false, true, true),
         {},
         "09:00"},
        {"mornings: an hour added before the shift",
         {"08:30", "09:00", "16:00"},
         {},
         prefs(true, false, true),
         {},
         "08:30"},
        {"mornings: 16:00 is not one", {"14:30", "16:00"}, {}, prefs(true, false, true), {}, ""},
        {"afternoons from 16:00", {"13:30", "16:00", "20:30"}, {}, prefs(false, false, true), {}, "16:00"},
        {"afternoons: 13:30 is not one", {"13:30"}, {}, prefs(false, false, true), {}, ""},
        {"a Tuesday wanted on a Monday", {"09:00"}, {}, prefs(false, true, false, "martes"), {}, ""},
        {"a Monday wanted on a Monday", {"09:00"}, {}, prefs(false, true, false, "lunes"), {}, "09:00"},
        {"the nearest day overrides the weekday",
         {"09:00"},
         {},
         prefs(false, true, true, "martes"),
         {},
         "09:00"},
        {"a bare-hour appointment is booked",
         {"09:00", "09:30"},
         {"09:00"},
         prefs(false, true, true),
         {},
         "09:30"},
        {"refused hours are passed over",
         {"09:00", "09:30"},
         {},
         prefs(false, true, true),
         {"09:00"},
         "09:30"},
        {"a fully booked day", {"09:00"}, {"09:00"}, prefs(false, true, true), {}, ""},
        {"the hours gone are not free",
         {"09:00", "17:00", "17:30"},
         {},
         prefs(false, true, true),
         {},
         "17:30",
         "17:01"},
        {"the current minute is not gone",
         {"16:00", "17:00"},
         {},
         prefs(false, false, true),
         {},
         "17:00",
         "17:00"},
        {"the nearest day at any time, from now on",
         {"09:00", "17:00"},
         {},
         prefs(false, true, true, "martes"),
         {},
         "17:00",
         "17:00"},
    };
    for (const CasoHora& c : casos) {
        SCOPED_TRACE(c.nombre);
        DiaAgenda dia;
        dia.conConsulta = true;
        dia.lineas = c.lineas;
        dia.horasCitadas = c.citadas;
        QSet<QString> rechazadas;
        for (const QString& hora : c.rechazadas)
            rechazadas.insert(claveRechazo(lunes, hora));
        EXPECT_EQ(horaLibreDelDia(dia, lunes, c.preferencias, c.preferencias.busquedaManiana(), horario,
                                  rechazadas, QString::fromLatin1(c.desde)),
                  QString::fromUtf8(c.esperada));
    }
    EXPECT_EQ(nombreDia(QDate(2026, 3, 11)), QStringLiteral("miércoles"));
}

// ---- the store ------------------------------------------------------------------------------

class CitaAutomaticaTest : public AgendaTest
{
protected:
    void SetUp() override
    {
        AgendaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        registrarVentanasCitasAgenda();
        registrarVentanasConfiguracionAgenda();
        DiaPreferido.clear();
        HoraPropuesta.clear();
        AgendaManualForzada = 0;
        // The agenda's today and the hours gone are those of a fixed moment, not the wall clock.
        ponerHora(QTime(8, 0));
        anadirPaciente(QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("Ruiz"),
                       QStringLiteral("911"));
    }
    void TearDown() override
    {
        ventana.reset();
        ponerReloj({});
        AgendaTest::TearDown();
    }
    // The clock stands at `hora` of `hoy`.
    void ponerHora(const QTime& hora)
    {
        ponerReloj([fijo = QDateTime(hoy, hora)] { return fijo; });
    }
    std::optional<QDate> siguiente(const QDate& desde) { return siguienteDiaConsulta(*datos, kAna, desde); }
    void automatica(bool activa)
    {
        datos->SistemaCalendario->Edit();
        datos->SistemaCalendarioAGENDA_AUTOMATICA->setAsBoolean(activa);
        datos->SistemaCalendario->Post();
    }
    bool automaticaGuardada()
    {
        return guardado(QStringLiteral("SELECT AGENDA_AUTOMATICA FROM SistemaCalendario WHERE USUARIO = ?"),
                        {kAna})
            .toBool();
    }
    TCitasAgenda& abrir()
    {
        ventana = std::make_unique<TCitasAgenda>();
        ventana->show();
        return *ventana;
    }
    // The preferences dialog answered with "&Continuar" after `elegir`.
    void preferencias(ScriptedDialogs& guion, std::function<void(TPreferenciasPaciente&)> elegir = {})
    {
        guion.onDialog(QStringLiteral("TPreferenciasPaciente"), [elegir](QDialog& d) {
            auto& p = static_cast<TPreferenciasPaciente&>(d);
            if (elegir)
                elegir(p);
            p.BotonAceptar->click();
            return p.result();
        });
    }
    // A proposal answered with `boton`; `vista` receives the proposal's labels.
    void propuesta(ScriptedDialogs& guion, QPushButton* TCitaAsignada::*boton, QStringList* vistas = nullptr,
                   std::function<void()> antes = {})
    {
        guion.onDialog(QStringLiteral("TCitaAsignada"), [boton, vistas, antes](QDialog& d) {
            auto& c = static_cast<TCitaAsignada&>(d);
            if (vistas)
                *vistas << c.EtiquetaFecha->text();
            if (antes)
                antes();
            (c.*boton)->click();
            return c.result();
        });
    }

    const QDate hoy{2026, 3, 11}; // a Wednesday
    std::unique_ptr<TCitasAgenda> ventana;
};

TEST_P(CitaAutomaticaTest, TheNextDayWithSlotsCountsSixtyDaysAndMonthEndsAreFree)
{
    // From 1 March: 30 counted days to 31 March, 29 in April, the 60th is 2 May.
    anadirHuecos(kAna, QDate(2026, 5, 2), {"09:00"});
    EXPECT_EQ(siguiente(QDate(2026, 3, 1)), QDate(2026, 5, 2));
    EXPECT_EQ(siguiente(QDate(2026, 5, 2)), std::nullopt) << "the day itself is never examined";
    // From 31 May the first move (to 1 June) costs nothing: 2 August is the 60th counted day.
    anadirHuecos(kAna, QDate(2026, 8, 2), {"09:00"});
    EXPECT_EQ(siguiente(QDate(2026, 5, 31)), QDate(2026, 8, 2));
    EXPECT_EQ(siguiente(QDate(2026, 6, 1)), QDate(2026, 8, 2));
    // Another doctor's only slot on 3 August: the 61st counted day from 31 May.
    anadirHuecos(QStringLiteral("LUIS"), QDate(2026, 8, 3), {"09:00"});
    EXPECT_EQ(siguienteDiaConsulta(*datos, QStringLiteral("LUIS"), QDate(2026, 5, 31)), std::nullopt);
    EXPECT_EQ(siguienteDiaConsulta(*datos, QStringLiteral("LUIS"), QDate(2026, 6, 2)), QDate(2026, 8, 3));
    anadirHuecos(kAna, QDate(2026, 6, 1), {"09:00"});
    EXPECT_EQ(siguiente(QDate(2026, 5, 31)), QDate(2026, 6, 1));
}

TEST_P(CitaAutomaticaTest, TheSearchReadsTheDoctorsOwnLimitsAndRefusalsWhateverHisName)
{
    const QString oneil = QStringLiteral("O'NEIL");
    const QDate lunes(2026, 3, 9);
    anadirUsuario(oneil);
    // O'NEIL's month: 09:00-14:00; another doctor's month starts at 07:00.
    generarHorario(*datos, oneil, 3, 3, 2026, ParametrosMes{});
    ParametrosMes temprano;
    temprano.hInicio1 = QStringLiteral("07:00");
    generarHorario(*datos, kAna, 3, 3, 2026, temprano);
    datos->Database1->exec(QStringLiteral("INSERT INTO ConfiguracionAgenda (MES, ANIO, DIA, HORA, DOCTOR, "
                                          "HORA_MODIFICADA) VALUES (3, 2026, 9, '08:30', ?, 1)"),
                           {oneil});
    datos->Database1->noteLocalChange();
    const HorarioCita horario = horarioDia(*datos, oneil, lunes);
    EXPECT_EQ(horario.inicioManiana, QStringLiteral("08:30"));
    EXPECT_EQ(horario.finManiana, QStringLiteral("14:00"));
    EXPECT_EQ(horario.inicioTarde, QStringLiteral("16:00"));

    // Mornings: 08:30 first; refused, then 09:00.
    const PreferenciasCita manianas = prefs(true, false, true);
    PropuestaCita p = buscarHoraLibre(*datos, oneil, lunes, manianas, OpcionesLineas{}, kAntes);
    EXPECT_TRUE(p.encontrada);
    EXPECT_EQ(p.hora, QStringLiteral("08:30"));
    anotarRechazo(*datos, lunes, QStringLiteral("08:30"), oneil);
    EXPECT_EQ(rechazosGuardados(*datos, oneil), QSet<QString>{claveRechazo(lunes, QStringLiteral("08:30"))});
    p = buscarHoraLibre(*datos, oneil, lunes, manianas, OpcionesLineas{}, kAntes);
    EXPECT_EQ(p.hora, QStringLiteral("09:00"));
    EXPECT_EQ(p.fecha, lunes);
    vaciarRechazos(*datos);
    EXPECT_TRUE(rechazosGuardados(*datos, oneil).isEmpty());
}

TEST_P(CitaAutomaticaTest, ADayWithoutConsultationOrFullyBookedMovesTheSearchOn)
{
    const QDate lunes(2026, 3, 9);
    anadirHuecos(kAna, lunes.addDays(1), {"09:00"});
    anadirCita(kAna, lunes.addDays(1), QStringLiteral("09:00"), QStringLiteral("1"));
    anadirHuecos(kAna, lunes.addDays(3), {"09:00", "09:30"});
    // An appointment whose patient no longer exists still takes its hour.
    anadirCita(kAna, lunes.addDays(3), QStringLiteral("09:00"), QStringLiteral("99"));
    const PropuestaCita p =
        buscarHoraLibre(*datos, kAna, lunes, prefs(false, true, true), OpcionesLineas{}, kAntes);
    EXPECT_TRUE(p.encontrada);
    EXPECT_EQ(p.fecha, lunes.addDays(3));
    EXPECT_EQ(p.hora, QStringLiteral("09:30"));
    // A Tuesday only: the search steps over the other days.
    anadirHuecos(kAna, lunes.addDays(8), {"10:00"});
    const PropuestaCita martes =
        buscarHoraLibre(*datos, kAna, lunes, prefs(false, true, false, "martes"), OpcionesLineas{}, kAntes);
    EXPECT_EQ(martes.fecha, lunes.addDays(8));
    EXPECT_EQ(martes.hora, QStringLiteral("10:00"));
    // Nothing within 60 days.
    EXPECT_FALSE(
        buscarHoraLibre(*datos, kAna, lunes.addDays(9), prefs(false, true, true), OpcionesLineas{}, kAntes)
            .encontrada);
}

TEST_P(CitaAutomaticaTest, OtherHourTwiceThenOtherDayThenAccept)
{
    anadirHuecos(kAna, hoy, {"09:00", "09:30", "10:00"});
    anadirHuecos(kAna, hoy.addDays(1), {"11:00"});
    automatica(true);
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    ScriptedDialogs guion;
    QStringList vistas;
    preferencias(guion);
    propuesta(guion, &TCitaAsignada::BotonOtraHora, &vistas);
    propuesta(guion, &TCitaAsignada::BotonOtraHora, &vistas);
    propuesta(guion, &TCitaAsignada::BotonOtraHora, &vistas);
    propuesta(guion, &TCitaAsignada::BotonAceptar, &vistas);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_TRUE(guion.allUsed());
    ASSERT_EQ(vistas.size(), 4);
    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    EXPECT_EQ(vistas[0],
              espanol.toString(hoy, QLocale::LongFormat).toUpper() + QStringLiteral(" ; 09:00 Hrs."));
    EXPECT_TRUE(vistas[1].endsWith(QStringLiteral(" ; 09:30 Hrs.")));
    EXPECT_TRUE(vistas[2].endsWith(QStringLiteral(" ; 10:00 Hrs.")));
    EXPECT_EQ(vistas[3], espanol.toString(hoy.addDays(1), QLocale::LongFormat).toUpper() +
                             QStringLiteral(" ; 11:00 Hrs."));
    EXPECT_EQ(cuentaCitas(), 1);
    EXPECT_EQ(campoCita(kAna, hoy.addDays(1), QStringLiteral("11:00"), QStringLiteral("CODIGO_PACIENTE"))
                  .toString(),
              QStringLiteral("1"));
    EXPECT_EQ(v.fecha(), hoy.addDays(1));
    // The options row keeps what the dialog showed.
    EXPECT_TRUE(datos->SistemaCalendarioINDIFERENCIA_PREFERENCIA->AsBoolean());
    EXPECT_TRUE(datos->SistemaCalendarioDIA_CERCANO->AsBoolean());
}

// Today only the hours from now on are proposed; a day whose hours are all gone passes the search
// on to the next day with slots.
TEST_P(CitaAutomaticaTest, NoHourThatHasPassedIsProposed)
{
    datos->Database1->exec(QStringLiteral("INSERT INTO SistemaAgenda (MES, ANIO, DOCTOR, HINICIO1, HFINAL1, "
                                          "HINICIO2, HFINAL2, INTERVALO) VALUES (?, ?, ?, '09:00', '14:00', "
                                          "'16:00', '21:00', 30)"),
                           {hoy.month(), hoy.year(), kAna});
    datos->Database1->noteLocalChange();
    anadirHuecos(kAna, hoy, {"09:00", "12:00", "17:00", "17:30"});
    anadirHuecos(kAna, hoy.addDays(1), {"09:00"});
    const struct
    {
        const char* nombre;
        QTime ahora;
        bool manianas;
        QDate fecha;
        const char* hora;
    } casos[] = {
        {"before the day begins", QTime(8, 0), false, hoy, "09:00"},
        {"at an hour", QTime(17, 0), false, hoy, "17:00"},
        {"a minute after it", QTime(17, 1), false, hoy, "17:30"},
        {"after the last hour", QTime(18, 0), false, hoy.addDays(1), "09:00"},
        {"mornings, the morning gone", QTime(12, 1), true, hoy.addDays(1), "09:00"},
    };
    automatica(true);
    ponerPacienteActual(*datos, QStringLiteral("1"));
    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ponerHora(caso.ahora);
        TCitasAgenda& v = abrir();
        ScriptedDialogs guion;
        preferencias(guion, [&caso](TPreferenciasPaciente& p) {
            if (caso.manianas)
                p.CampoManianas->setChecked(true);
        });
        QStringList vistas;
        propuesta(guion, &TCitaAsignada::BotonCancelar, &vistas);
        QTest::keyClick(&v, Qt::Key_F5);
        ASSERT_TRUE(guion.allUsed());
        ASSERT_EQ(vistas.size(), 1);
        EXPECT_EQ(vistas[0], espanol.toString(caso.fecha, QLocale::LongFormat).toUpper() +
                                 QStringLiteral(" ; ") + QLatin1String(caso.hora) + QStringLiteral(" Hrs."));
        EXPECT_EQ(cuentaCitas(), 0);
        ventana.reset();
    }
}

TEST_P(CitaAutomaticaTest, CancelManualAndEscEndTheDialogueWithoutBooking)
{
    anadirHuecos(kAna, hoy.addDays(1), {"09:00"});
    automatica(true);
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    ScriptedDialogs guion;

    // Esc in the preferences: no search, the options shown are stored.
    guion.onDialog(QStringLiteral("TPreferenciasPaciente"), [](QDialog& d) {
        auto& p = static_cast<TPreferenciasPaciente&>(d);
        EXPECT_FALSE(p.PreferenciaDia->isEnabled());
        p.CampoManianas->setChecked(true);
        QTest::keyClick(&p, Qt::Key_Escape);
        return p.result();
    });
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_TRUE(guion.allUsed());
    EXPECT_TRUE(
        guardado(QStringLiteral("SELECT PREFERENCIA FROM SistemaCalendario WHERE USUARIO = ?"), {kAna})
            .toBool());

    // "Cancelar": nothing booked, today shown.
    preferencias(guion);
    propuesta(guion, &TCitaAsignada::BotonCancelar);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_TRUE(guion.allUsed());
    EXPECT_EQ(cuentaCitas(), 0);
    EXPECT_EQ(v.fecha(), hoy);

    // "Manual": the automatic agenda goes off and the next "Nueva" books the selected hour.
    preferencias(guion);
    propuesta(guion, &TCitaAsignada::BotonManual);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_TRUE(guion.allUsed());
    EXPECT_EQ(cuentaCitas(), 0);
    EXPECT_FALSE(automaticaGuardada());
    EXPECT_EQ(AgendaManualForzada, 1);
    v.irAFecha(hoy.addDays(1));
    v.seleccionarLinea(0);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_EQ(guion.seen().size(), 5) << "no dialog for the manual booking";
    EXPECT_EQ(cuentaCitas(), 1);
}

TEST_P(CitaAutomaticaTest, NoFreeHourFallsBackToManualWithMessage13)
{
    automatica(true);
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    ScriptedDialogs guion;
    preferencias(guion);
    guion.onMessageNumber(13);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_TRUE(guion.allUsed());
    EXPECT_EQ(v.fecha(), hoy);
    EXPECT_EQ(AgendaManualForzada, 1);
    EXPECT_FALSE(automaticaGuardada()) << "the morning search switches the automatic agenda off";
    EXPECT_TRUE(v.AgendaManual1->isChecked());
    EXPECT_TRUE(v.Panel1->isVisible());
    EXPECT_FALSE(v.PanelBuscando->isVisible());
}

TEST_P(CitaAutomaticaTest, AProposalBookedElsewhereMeanwhileIsToldAndNothingIsWritten)
{
    anadirHuecos(kAna, hoy, {"09:00", "09:30"});
    automatica(true);
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    ScriptedDialogs guion;
    preferencias(guion);
    propuesta(guion, &TCitaAsignada::BotonAceptar, nullptr,
              [this] { anadirCita(kAna, hoy, QStringLiteral("09:00"), QStringLiteral("77")); });
    guion.onMessageBox(QMessageBox::Ok);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_TRUE(guion.allUsed());
    EXPECT_TRUE(guion.seen().last().text.contains(QStringLiteral("09:00")));
    EXPECT_EQ(cuentaCitas(), 1);
    EXPECT_EQ(campoCita(kAna, hoy, QStringLiteral("09:00"), QStringLiteral("CODIGO_PACIENTE")).toString(),
              QStringLiteral("77"));
}

TEST_P(CitaAutomaticaTest, AUserWhoBooksForOtherDoctorsSearchesThePickedDoctorsDayWithHisLimits)
{
    // ANA books for other doctors but does not configure their agendas: the picked doctor's
    // limits and slots decide, not ANA's own month.
    datos->Doctores->Edit();
    datos->DoctoresCITAS_CONSULTA->setAsBoolean(true);
    datos->Doctores->Post();
    const auto mes = [this](const QString& doctor, const char* inicio, const char* fin) {
        datos->Database1->exec(
            QStringLiteral("INSERT INTO SistemaAgenda (MES, ANIO, DOCTOR, HINICIO1, HFINAL1, "
                           "HINICIO2, HFINAL2, INTERVALO) VALUES (?, ?, ?, ?, ?, '16:00', "
                           "'21:00', 30)"),
            {hoy.month(), hoy.year(), doctor, QLatin1String(inicio), QLatin1String(fin)});
        datos->Database1->noteLocalChange();
    };
    mes(QStringLiteral("LUIS"), "09:00", "14:00");
    mes(kAna, "10:00", "12:00");
    anadirHuecos(QStringLiteral("LUIS"), hoy, {"12:30", "16:00"});
    // The agenda works with the picked doctor's options row.
    datos->Database1->exec(
        QStringLiteral("UPDATE SistemaCalendario SET AGENDA_AUTOMATICA = ? WHERE USUARIO = ?"),
        {true, QStringLiteral("LUIS")});
    datos->Database1->noteLocalChange();
    ponerPacienteActual(*datos, QStringLiteral("1"));
    ScriptedDialogs guion;
    elegirEnSelector(guion, QStringLiteral("LUIS"));
    TCitasAgenda& v = abrir();
    ASSERT_EQ(v.DoctorAgenda(), QStringLiteral("LUIS"));
    preferencias(guion, [](TPreferenciasPaciente& p) { p.CampoManianas->setChecked(true); });
    QStringList vistas;
    propuesta(guion, &TCitaAsignada::BotonAceptar, &vistas);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_TRUE(guion.allUsed());
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].endsWith(QStringLiteral(" ; 12:30 Hrs."))) << vistas[0].toStdString();
    EXPECT_EQ(
        campoCita(QStringLiteral("LUIS"), hoy, QStringLiteral("12:30"), QStringLiteral("CODIGO_PACIENTE"))
            .toString(),
        QStringLiteral("1"));
}

// ---- the dialogue without the window ------------------------------------------------------

struct CasoDialogo
{
    const char* nombre;
    std::vector<RespuestaPropuesta> respuestas;
    FinCitaAutomatica::Tipo tipo;
    bool agendaManual;
    QStringList pasos;              // what the agenda was asked to do, in order
    const char* reservada;          // "MM-dd hh:nn" of patient 1's appointment; "" for none
    bool soloDomingos = false;      // the preferences: Sundays only, no nearest day, no mornings
    bool ocupadaEntretanto = false; // another workstation books the first proposal meanwhile
    bool rechazoAnterior = false;   // a refusal of 09:00 left from an earlier booking
};

TEST_P(CitaAutomaticaTest, TheDialogueShowsEachProposedDayAndEndsAsAnswered)
{
    using R = RespuestaPropuesta;
    using F = FinCitaAutomatica;
    const QStringList primera{"busca", "fin", "ver 03-11", "propone 09:00"};
    const CasoDialogo casos[] = {
        {"accepted at once", {R::Aceptar}, F::Reservada, false, primera, "03-11 09:00"},
        {"another hour searches the same day again",
         {R::OtraHora, R::Aceptar},
         F::Reservada,
         false,
         primera + QStringList{"busca", "fin", "ver 03-11", "propone 09:30"},
         "03-11 09:30"},
        {"another day searches from the next day with slots",
         {R::OtroDia, R::Aceptar},
         F::Reservada,
         false,
         primera + QStringList{"ver 03-12", "busca", "fin", "ver 03-12", "propone 11:00"},
         "03-12 11:00"},
        {"manual switches the automatic agenda off", {R::Manual}, F::Manual, true, primera, ""},
        {"cancel goes back to today",
         {R::Cancelar},
         F::Cancelada,
         false,
         primera + QStringList{"ver 03-11"},
         ""},
        {"every hour refused: back to today, by hand",
         {R::OtraHora, R::OtraHora, R::OtraHora},
         F::SinHoraLibre,
         true,
         primera + QStringList{"busca", "fin", "ver 03-11", "propone 09:30", "busca", "fin", "ver 03-12",
                               "propone 11:00", "busca", "fin", "ver 03-11"},
         ""},
        {"no hour without mornings keeps the automatic agenda",
         {},
         F::SinHoraLibre,
         false,
         {"busca", "fin", "ver 03-11"},
         "",
         true},
        {"an hour booked elsewhere meanwhile", {R::Aceptar}, F::Ocupada, false, primera, "", false, true},
        {"an earlier booking's refusal does not count",
         {R::Aceptar},
         F::Reservada,
         false,
         primera,
         "03-11 09:00",
         false,
         false,
         true},
    };
    anadirHuecos(kAna, hoy, {"09:00", "09:30"});
    anadirHuecos(kAna, hoy.addDays(1), {"11:00"});
    for (const CasoDialogo& c : casos) {
        SCOPED_TRACE(c.nombre);
        datos->Database1
            ->execWrite(QStringLiteral("DELETE FROM AgendaConsulta"), {}, QStringLiteral("AgendaConsulta"))
            .finish();
        automatica(true);
        datos->SistemaCalendario->Edit();
        datos->SistemaCalendarioPREFERENCIA->setAsBoolean(false);
        datos->SistemaCalendarioINDIFERENCIA_PREFERENCIA->setAsBoolean(!c.soloDomingos);
        datos->SistemaCalendarioDIA_CERCANO->setAsBoolean(!c.soloDomingos);
        datos->SistemaCalendario->Post();
        DiaPreferido = c.soloDomingos ? QStringLiteral("domingo") : QStringLiteral("indiferente");
        if (c.rechazoAnterior)
            anotarRechazo(*datos, hoy, QStringLiteral("09:00"), kAna);

        QStringList pasos;
        size_t respondidas = 0;
        AgendaCitaAutomatica agenda;
        agenda.irAFecha = [&](const QDate& d) {
            pasos << QStringLiteral("ver ") + d.toString(QStringLiteral("MM-dd"));
        };
        agenda.buscando = [&](bool b) { pasos << (b ? QStringLiteral("busca") : QStringLiteral("fin")); };
        agenda.proponer = [&] {
            pasos << QStringLiteral("propone ") + HoraPropuesta;
            if (c.ocupadaEntretanto && respondidas == 0)
                anadirCita(kAna, hoy, HoraPropuesta, QStringLiteral("77"));
            return respondidas < c.respuestas.size() ? c.respuestas[respondidas++] : R::Cancelar;
        };
        AgendaManualForzada = 0;
        const F fin = asignarCitaAutomatica(*datos, kAna, kAna, QStringLiteral("1"), hoy, agenda);

        EXPECT_EQ(fin.tipo, c.tipo);
        EXPECT_EQ(fin.agendaManual, c.agendaManual);
        EXPECT_EQ(respondidas, c.respuestas.size());
        EXPECT_EQ(pasos, c.pasos);
        EXPECT_EQ(automaticaGuardada(), !c.agendaManual);
        EXPECT_EQ(AgendaManualForzada, c.tipo == F::Manual || c.tipo == F::SinHoraLibre ? 1 : 0);
        const QString reservada = QString::fromLatin1(c.reservada);
        EXPECT_EQ(guardado(QStringLiteral("SELECT count(*) FROM AgendaConsulta WHERE CODIGO_PACIENTE = '1'"))
                      .toLongLong(),
                  reservada.isEmpty() ? 0 : 1);
        if (!reservada.isEmpty()) {
            const QDate dia =
                QDate::fromString(QStringLiteral("2026-") + reservada.left(5), QStringLiteral("yyyy-MM-dd"));
            EXPECT_EQ(campoCita(kAna, dia, reservada.mid(6), QStringLiteral("CODIGO_PACIENTE")).toString(),
                      "1");
            EXPECT_EQ(campoCita(kAna, dia, reservada.mid(6), QStringLiteral("USUARIO")).toString(), kAna);
        }
        if (c.ocupadaEntretanto) {
            EXPECT_EQ(
                campoCita(kAna, hoy, QStringLiteral("09:00"), QStringLiteral("CODIGO_PACIENTE")).toString(),
                "77");
        }
    }
}

TEST_P(CitaAutomaticaTest, ThePreferencesAreReadFromTheOptionsRowWithTheChosenWeekday)
{
    datos->SistemaCalendario->Edit();
    datos->SistemaCalendarioPREFERENCIA->setAsBoolean(true);
    datos->SistemaCalendarioINDIFERENCIA_PREFERENCIA->setAsBoolean(false);
    datos->SistemaCalendarioDIA_CERCANO->setAsBoolean(false);
    datos->SistemaCalendario->Post();
    DiaPreferido = QStringLiteral("jueves");
    const PreferenciasCita p = preferenciasGuardadas(*datos);
    EXPECT_TRUE(p.manianas);
    EXPECT_FALSE(p.indiferente);
    EXPECT_FALSE(p.diaCercano);
    EXPECT_EQ(p.diaPreferido, QStringLiteral("jueves"));

    // Without an options row: any time, the nearest day.
    datos->SistemaCalendario->setFilter(filtroUsuario(QStringLiteral("NADIE")));
    const PreferenciasCita sinFila = preferenciasGuardadas(*datos);
    EXPECT_FALSE(sinFila.manianas);
    EXPECT_TRUE(sinFila.indiferente);
    EXPECT_TRUE(sinFila.diaCercano);
    ponerAgendaAutomatica(*datos, true); // nothing to write, nothing thrown
    datos->SistemaCalendario->setFilter(filtroUsuario(kAna));
    ponerAgendaAutomatica(*datos, true);
    EXPECT_TRUE(automaticaGuardada());
    ponerAgendaAutomatica(*datos, false);
    EXPECT_FALSE(automaticaGuardada());
}

TEST_P(CitaAutomaticaTest, Screenshot)
{
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TPreferenciasPaciente preferencias;
    preferencias.show();
    preferencias.grab().save(QStringLiteral("/tmp/h29/preferencias.png"));
    HoraPropuesta = QStringLiteral("09:30");
    TCitaAsignada propuesta;
    propuesta.show();
    propuesta.grab().save(QStringLiteral("/tmp/h29/cita_asignada.png"));
}

VELMORA_ENGINE_TESTS(CitaAutomaticaTest);

} // namespace
} // namespace velmora::test
