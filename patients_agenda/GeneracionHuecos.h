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
