#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace velmora {

class TDatos;

// The slot grid of the agenda: one ConfiguracionAgenda row per doctor, day and bookable hour.
// These routines make and unmake it for the schedule configuration window, and read what the
// window shows. Every write runs in its own transaction (one per month when a range of months
// is generated), so a sequence never stops half way; the table cursors are left untouched.

bool EsBisiesto(int anio);
int DiasDelMes(int mes, int anio);

// The colour of index 1 to 12 of the agenda calendars' colour table; any other index gives the
// colour 0 (black), which the calendar paints plainly.
QColor ObtenerColor(int indice);

// The slot intervals the window offers, in minutes; 60 is "1 hora".
inline constexpr std::array<int, 12> kIntervalos = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60};
// The value stored in SistemaAgenda.INTERVALO for an interval (60 is stored as 1).
int intervaloGuardado(int minutos);
// The interval in minutes of a stored INTERVALO; 0 for a value outside the list.
int intervaloDeGuardado(int guardado);

// Minutes after midnight of an hour text "hh:mm" (" 9:30" with the mask's leading blank too);
// nullopt when the text is not a valid time of day.
std::optional<int> leerHora(const QString& texto);
// The same, raising EConvertError "'texto' is not a valid time" when the text is not one.
int horaObligatoria(const QString& texto);
// "hh:nn" of minutes after midnight.
QString textoHora(int minutos);

// The parameters a month is generated with.
struct ParametrosMes
{
    int intervalo = 30; // minutes (kIntervalos); 0 when no interval is chosen
    QString hInicio1 = QStringLiteral("09:00");
    QString hFinal1 = QStringLiteral("14:00");
    QString hInicio2 = QStringLiteral("16:00");
    QString hFinal2 = QStringLiteral("21:00");
    std::array<bool, 7> anular = {false, false, false, false, false, true, true}; // Monday .. Sunday

    bool operator==(const ParametrosMes&) const = default;
};

// The shift order check of a generation: nullopt when morning start <= morning end < afternoon
// start <= afternoon end; otherwise the text the refusal quotes (the last failing test wins).
// Raises EConvertError when an hour text is not a valid time.
std::optional<QString> comprobarOrden(const ParametrosMes& p);

// The slot hours of one day, in minutes. A generation (`generacion` true) gives no slot for a
// shift whose start equals its end; the reconfiguration of a single day gives one. A shift's
// end is a slot when it lies on the step from its start. `intervalo` must be positive.
QList<int> horasDelDia(int hi1, int hf1, int hi2, int hf2, int intervalo, bool generacion);

// Whether the parameters leave `fecha`'s weekday out.
bool diaAnulado(const QDate& fecha, const ParametrosMes& p);

// The outcome of a generation.
struct ResultadoGeneracion
{
    enum class Estado { Hecha, SinIntervalo, OrdenIncorrecto };
    Estado estado = Estado::Hecha;
    QString textoOrden;                   // OrdenIncorrecto: the text message 3 quotes
    std::array<bool, 13> mesConHorario{}; // [1..12]: the month already had slots and was left
    qint64 huecos = 0;                    // slot rows written
};

// Generates the slots of months `desde` to `hasta` of `anio` for `doctor`, each month in one
// transaction: a month that already has slots is left as it is; every other month gets its
// slots and one SistemaAgenda row with the parameters (even when every day is left out).
// Refused, writing nothing, without an interval or with shifts out of order.
ResultadoGeneracion generarHorario(TDatos& datos, const QString& doctor, int desde, int hasta, int anio,
                                   const ParametrosMes& p);

// Generates one day's slots (no order or weekday check; a shift whose start equals its end gives
// one slot). Rows that already exist are kept. Returns the rows written; -1 without interval.
qint64 reconfigurarDia(TDatos& datos, const QString& doctor, int dia, int mes, int anio,
                       const ParametrosMes& p);

// Deletes a month's slots, cancelled hours and SistemaAgenda rows, in one transaction.
void borrarMes(TDatos& datos, const QString& doctor, int mes, int anio);
// Deletes a day's slots and cancelled hours, in one transaction.
void borrarDia(TDatos& datos, const QString& doctor, int dia, int mes, int anio);

// ---- one day's hours, as the day-hours dialog changes them ----

// A slot or a cancelled hour of a day with its HORA_MODIFICADA code (an empty code reads 0):
// 0 regular, 1 added before the morning shift, 2 after it, 3 before the afternoon shift, 4 after it.
struct HoraDia
{
    QString hora;
    int codigo = 0;

    bool operator==(const HoraDia&) const = default;
};
// The day's slots (ConfiguracionAgenda) and cancelled hours (ConfiguracionAgenda2), by hour.
QList<HoraDia> huecosDia(TDatos& datos, const QString& doctor, int dia, int mes, int anio);
QList<HoraDia> horasAnuladasDia(TDatos& datos, const QString& doctor, int dia, int mes, int anio);

// Cancels the given slot hours of the day, in one transaction: each slot leaves the grid and its
// hour goes to ConfiguracionAgenda2 with the slot's code (a cancelled row already there is kept
// as it is). An hour that is not a slot is passed over. Appointments are never touched.
void anularHoras(TDatos& datos, const QString& doctor, int dia, int mes, int anio, const QStringList& horas);
// Puts a cancelled hour back as a slot with its former code and deletes the cancelled row, in
// one transaction. An hour that is already a slot only loses its cancelled row. Returns the code
// the slot got (0 when the hour had no cancelled row).
int insertarHora(TDatos& datos, const QString& doctor, int dia, int mes, int anio, const QString& hora);

// The extension dialog's fields when it opens: the earliest code-1 slot, the latest code-2 slot,
// the earliest code-3 slot and the latest code-4 slot of the day, each else the configured bound.
// Only the four hour texts of the result are meaningful.
ParametrosMes camposAmpliacion(const QList<HoraDia>& huecos, const ParametrosMes& configurados);
// The code of an hour (minutes) that the extension adds to the morning or to the afternoon,
// given the dialog's fields and the month's configured bounds.
int codigoHoraManiana(int hora, const ParametrosMes& campos, const ParametrosMes& configurados);
int codigoHoraTarde(int hora, const ParametrosMes& campos, const ParametrosMes& configurados);

// The outcome of an extension.
struct ResultadoAmpliacion
{
    bool ordenIncorrecto = false;
    QString textoOrden;      // the text message 3 quotes
    QList<HoraDia> anadidas; // the slots written, in the order the walk added them
};
// Extends the day's shifts to the dialog's fields (`campos`: the four hours; `intervalo` minutes,
// positive), walking from the configured bounds in whole minutes, all in one transaction. An hour
// that is already a slot is left; an added hour that was cancelled loses its cancelled row.
// Shifts out of order write nothing. Raises EConvertError when an hour text is not a valid time.
ResultadoAmpliacion ampliarHorario(TDatos& datos, const QString& doctor, int dia, int mes, int anio,
                                   int intervalo, const ParametrosMes& campos,
                                   const ParametrosMes& configurados);

// Deletes every appointment, slot and cancelled hour of the years `desde` to `hasta` (all doctors)
// in one transaction, one statement per table; nothing when `desde` is after `hasta`. Returns the
// rows deleted.
qint64 borrarCitasAntiguas(TDatos& datos, int desde, int hasta);

// The days of a month that have slots, ascending.
QList<int> diasConHuecos(TDatos& datos, const QString& doctor, int mes, int anio);
bool diaConHuecos(TDatos& datos, const QString& doctor, int dia, int mes, int anio);
// Whether AgendaConsulta holds appointments in the month or on the day.
bool hayCitasMes(TDatos& datos, const QString& doctor, int mes, int anio);
bool hayCitasDia(TDatos& datos, const QString& doctor, int dia, int mes, int anio);
// The first SistemaAgenda row of the month (in the order rows were written); nullopt when none.
// An INTERVALO outside the list gives intervalo 0; empty hours stay empty.
std::optional<ParametrosMes> parametrosGuardados(TDatos& datos, const QString& doctor, int mes, int anio);

// Share of the month's days with slots, 0 to 100, rounded to the nearest whole number.
int ocupacionMes(int diasConHuecos, int diasMes);

} // namespace velmora
