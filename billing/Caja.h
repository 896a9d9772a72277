#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <utility>

class QWidget;

namespace velmora::db {
class Table;
}

namespace velmora::ui {
class DateEdit;
}

namespace velmora::report {
class Report;
}

namespace velmora::caja {

// The column of the cash book an entry's amount is written in.
enum class TipoApunte { Ingreso, Gasto };

// One entry of the cash book as the entry dialogs show and write it.
struct Apunte
{
    QDate fecha;
    double importe = 0.0;
    TipoApunte tipo = TipoApunte::Gasto;
    QString concepto;
};

// The text an amount box holds, read as a number: blank is 0; text that is no number gives
// nothing, so it is never taken for 0.
std::optional<double> leerImporte(const QString& texto);
// The text a date box holds ("1/2/2024", blanks dropped), read as a date; nothing when it is
// blank or no date.
std::optional<QDate> leerFecha(const QString& texto);

// What the person is told when the amount or the date typed cannot be read.
QString textoImporteNoValido(const QString& texto);
QString textoFechaNoValida(const QString& texto);

// The days typed in `desde` and `hasta`, read as dates before any filter text exists. At the
// first box that holds no date: a warning in `ventana`'s name saying why, the focus on that box,
// and nothing.
std::optional<std::pair<QDate, QDate>> leerRangoFechas(QWidget* ventana, ui::DateEdit* desde,
                                                       ui::DateEdit* hasta);

// Appends `apunte` to the cash book (open, browsing) and posts it: the amount goes in its
// column and the other stays empty. The table stays on the new row. When the post fails the
// new row is given up and the error goes on to the caller.
void anadirApunte(db::Table& cajas, const Apunte& apunte);

// The current entry as the change dialog shows it. An entry is an expense when only its
// expense column is filled, or when its expense is above 0; otherwise it is income, with 0
// for an empty income. `tipo` is also the column the amount was taken from.
Apunte leerApunte(const db::Table& cajas);

// Writes `apunte` over the current entry: `origen` (the column its amount was read from) is
// emptied, then the date, the amount in the column of `apunte.tipo` and the concept are
// written and posted. When the edit or the post fails the entry stays as it was stored and the
// error goes on to the caller.
void modificarApunte(db::Table& cajas, TipoApunte origen, const Apunte& apunte);

// The filter text of the cash report: both days included, written "dd/mm/yyyy".
QString filtroFechas(const QDate& desde, const QDate& hasta);

// The cash report's template: without the practice's letterhead when the company setting
// CHECK_EMPRESA is set, with it otherwise.
QString plantillaInforme(bool sinMembrete);
// The amounts of the cash report: two decimals, three with the three-decimal switch.
QString formatoImporteInforme(bool tresDecimales);

// Loads the cash report for the company row `empresas` stands on (its CHECK_EMPRESA chooses
// the template, its name, description and logo print in the letterhead) over the entries of
// `cajas`, and gives the amounts and their totals their format.
void prepararInforme(report::Report& informe, db::Table& cajas, db::Table& empresas, bool tresDecimales);

} // namespace velmora::caja
