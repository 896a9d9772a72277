#pragma once

#include "patients_agenda/DiaAgenda.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace velmora {

class TDatos;

// The automatic booking: the first free hour, from a shown day onwards, that fits the patient's
// preferences. Plain routines over the shared store; the agenda window drives the dialogue.

// The hour under consideration and, after a successful search, the proposed hour.
extern QString HoraPropuesta;
// When set, the agenda's "Nueva" books by hand although the automatic agenda is on.
extern quint8 AgendaManualForzada;
// The weekday chosen in the preferences dialog ("indiferente", "lunes" .. "domingo").
extern QString DiaPreferido;
// The preferences dialog was left with Esc.
extern quint8 PreferenciasCanceladas;

// The weekday names of the preferences list, "indiferente" first.
QStringList diasPreferencia();
// The Spanish long name of `fecha`'s weekday, as the list writes it ("miércoles").
QString nombreDia(const QDate& fecha);

// What the patient prefers, as the options row holds it after the preferences dialog.
struct PreferenciasCita
{
    bool manianas = false;   // PREFERENCIA
    bool indiferente = true; // INDIFERENCIA_PREFERENCIA: morning or afternoon does not matter
    bool diaCercano = true;  // DIA_CERCANO
    QString diaPreferido;    // empty or "indiferente": any weekday

    // The morning search runs unless the patient prefers afternoons.
    bool busquedaManiana() const { return manianas || indiferente; }
};

// A day's shift windows: the morning shift widened by the hours added before and after it, and
// the afternoon's start widened by the hours added before it ("hh:nn" texts; empty without a
// SistemaAgenda row for the month).
struct HorarioCita
{
    QString inicioManiana;
    QString finManiana;
    QString inicioTarde;
};
// The windows of `doctor`'s day: the month's configured limits and the day's added slots, both
// of that doctor.
HorarioCita horarioDia(TDatos& datos, const QString& doctor, const QDate& fecha);

// A refused proposal's key (date and hour).
QString claveRechazo(const QDate& fecha, const QString& hora);
// The proposals refused during this booking for `doctor` (rows of AuxAgendaAutomatica).
QSet<QString> rechazosGuardados(TDatos& datos, const QString& doctor);
// Empties AuxAgendaAutomatica: no refusal outlives its booking.
void vaciarRechazos(TDatos& datos);
// Remembers a refused proposal.
void anotarRechazo(TDatos& datos, const QDate& fecha, const QString& hora, const QString& doctor);

// The first fitting free hour of a loaded day; empty when none. An hour is free only when no
// appointment is stored at it (also an appointment whose patient no longer exists) and it is not
// before `desde` ("hh:nn"; empty: any hour of the day).
QString horaLibreDelDia(const DiaAgenda& dia, const QDate& fecha, const PreferenciasCita& preferencias,
                        bool busquedaManiana, const HorarioCita& horario, const QSet<QString>& rechazadas,
                        const QString& desde = {});

// The next day with slots after `desde` (never `desde` itself): at most 60 counted moves of one
// day, a move from a month's last day to the next month's first not counted. nullopt when none.
std::optional<QDate> siguienteDiaConsulta(TDatos& datos, const QString& doctor, const QDate& desde);

// The outcome of a search.
struct PropuestaCita
{
    bool encontrada = false;
    QDate fecha;
    QString hora;
};
// Searches from `desde` (that day first), day with slots after day with slots, until a fitting
// free hour turns up or 60 counted days in a row have no slots. No hour that has passed at
// `ahora` is proposed: on its day only the hours from its minute on, none on a day before it.
PropuestaCita buscarHoraLibre(TDatos& datos, const QString& doctor, const QDate& desde,
                              const PreferenciasCita& preferencias, const OpcionesLineas& opciones,
                              const QDateTime& ahora);

// The patient's preferences as the options row (SistemaCalendario) holds them after the
// preferences dialog, with the weekday chosen there (DiaPreferido).
PreferenciasCita preferenciasGuardadas(TDatos& datos);
// Switches the automatic agenda on or off in the options row; nothing without a row.
void ponerAgendaAutomatica(TDatos& datos, bool automatica);

// The answers to a proposal.
enum class RespuestaPropuesta { Aceptar, Manual, OtroDia, OtraHora, Cancelar };

// What the dialogue of an automatic booking needs of the agenda it runs in.
struct AgendaCitaAutomatica
{
    std::function<void(const QDate&)> irAFecha; // the agenda shows that day
    std::function<void(bool)> buscando;         // the search's notice, on while a search runs
    // Shows the proposal (HoraPropuesta on the day shown last) and returns the answer.
    std::function<RespuestaPropuesta()> proponer;
};

// How the dialogue ended.
struct FinCitaAutomatica
{
    enum Tipo {
        Reservada,    // the accepted proposal is booked
        Ocupada,      // another workstation booked the accepted hour meanwhile: nothing written
        Manual,       // the person books by hand from now on (AgendaManualForzada)
        SinHoraLibre, // no fitting free hour: by hand from now on, on today (AgendaManualForzada)
        Cancelada,    // given up: back on today
    } tipo = Cancelada;
    // The agenda went over to manual booking (the options row's switch off, when there is a row).
    bool agendaManual = false;
};

// The automatic booking of `paciente` with `doctor` from the day `desde`, once the preferences
// are stored: no refusal of an earlier booking counts; each search shows the day it proposes
// and asks. "Otra Hora" refuses the hour and searches the same day again, "Otro Día" searches
// from the next day with slots (today when there is none), "Manual" switches the automatic
// agenda off. Without a fitting free hour the agenda goes back to today, and a search that
// included mornings switches the automatic agenda off. Cancelling goes back to today.
FinCitaAutomatica asignarCitaAutomatica(TDatos& datos, const QString& usuario, const QString& doctor,
                                        const QString& paciente, const QDate& desde,
                                        const AgendaCitaAutomatica& agenda);

} // namespace velmora
