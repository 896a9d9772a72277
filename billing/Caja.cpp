/*
 * Reads the amounts and dates typed by the user, carries cash entries between an Apunte and a
 * table row, and prepares the cash report. To change an entry, leerApunte fills the struct from
 * the current row, and the tipo it found goes back to modificarApunte as `origen`. Both writing
 * functions put the table in edit or insert state first, then fill and post the row through one
 * shared helper that cancels on failure.
 */
#include "billing/Caja.h"

#include "core/EdicionCatalogo.h"
#include "platform/db/Errors.h"
#include "platform/db/FieldType.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DialogRunner.h"

namespace velmora::caja {

namespace {

const QString kFecha = QStringLiteral("FECHA");
const QString kIngreso = QStringLiteral("INGRESO");
const QString kGasto = QStringLiteral("GASTO");
const QString kConcepto = QStringLiteral("CONCEPTO");

const QString& columna(TipoApunte tipo)
{
    return tipo == TipoApunte::Ingreso ? kIngreso : kGasto;
}

QString fechaFiltro(const QDate& fecha)
{
    return fecha.toString(QStringLiteral("dd/MM/yyyy"));
}

// Writes the entry's fields into the row being edited or inserted and posts it. A failed
// write gives the row up, so no half-written entry stays in hand and the record lock goes.
template <class Escribir> void escribirYGrabar(db::Table& cajas, Escribir escribir)
{
    try {
        escribir();
        cajas.Post();
    } catch (...) {
        // The error may arrive with the row no longer being edited, so the state is checked before
        // cancelling. The bare throw then passes on the error that started this.
        if (editando(cajas))
            ui::guard([&] { cajas.Cancel(); });
        throw;
    }
}

void escribirApunte(db::Table& cajas, const Apunte& apunte)
{
    db::Field* concepto = cajas.FieldByName(kConcepto);
    cajas.FieldByName(kFecha)->setAsDate(apunte.fecha);
    // Only the column of `tipo` is written. Emptying the other one is left to the caller, which is
    // why modificarApunte clears the old column first.
    cajas.FieldByName(columna(apunte.tipo))->setAsFloat(apunte.importe);
    // A concept longer than its field is cut to fit: with a size of 40, the first 40 characters
    // stay. A size of 0 is taken as no limit.
    concepto->setAsString(concepto->Size() > 0 ? apunte.concepto.left(concepto->Size()) : apunte.concepto);
}

} // namespace

std::optional<double> leerImporte(const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return 0.0;
    try {
        return db::valueFromText(db::FieldType::Float, texto).toDouble();
    } catch (const db::EConvertError&) {
        // Only a conversion error means "no number"; any other exception goes on to the caller.
        return std::nullopt;
    }
}

std::optional<QDate> leerFecha(const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return std::nullopt;
    try {
        const QDate fecha = db::valueFromText(db::FieldType::Date, texto).toDate();
        // A conversion that does not throw can still give an invalid QDate, so both cases end in
        // the empty result below.
        if (fecha.isValid())
            return fecha;
    } catch (const db::EConvertError&) {
    }
    return std::nullopt;
}

QString textoImporteNoValido(const QString& texto)
{
    return QStringLiteral("El importe «%1» no es un número válido. Escríbalo sólo con cifras y el punto "
                          "decimal, por ejemplo 1250.50.")
        .arg(texto.trimmed());
}

QString textoFechaNoValida(const QString& texto)
{
    // Blank text gets its own message, since the other one would quote nothing between «».
    if (texto.trimmed().isEmpty())
        return QStringLiteral("Debe introducir una fecha con el formato dd/mm/aaaa.");
    return QStringLiteral("La fecha «%1» no es una fecha válida. Escríbala con el formato dd/mm/aaaa.")
        .arg(texto.trimmed());
}

std::optional<std::pair<QDate, QDate>> leerRangoFechas(QWidget* ventana, ui::DateEdit* desde,
                                                       ui::DateEdit* hasta)
{
    std::optional<QDate> dias[2];
    ui::DateEdit* cajas[2] = {desde, hasta};
    for (int i = 0; i < 2; ++i) {
        // `hasta` is not read until `desde` holds a date, so one call gives at most one warning.
        dias[i] = leerFecha(cajas[i]->dateText());
        if (!dias[i]) {
            ui::DialogRunner::message(QMessageBox::Warning, ventana, ventana->windowTitle(),
                                      textoFechaNoValida(cajas[i]->dateText()));
            cajas[i]->setFocus(Qt::OtherFocusReason);
            return std::nullopt;
        }
    }
    return std::pair{*dias[0], *dias[1]};
}

void anadirApunte(db::Table& cajas, const Apunte& apunte)
{
    cajas.Append();
    escribirYGrabar(cajas, [&] { escribirApunte(cajas, apunte); });
}

Apunte leerApunte(const db::Table& cajas)
{
    const db::Field* ingreso = cajas.FieldByName(kIngreso);
    const db::Field* gasto = cajas.FieldByName(kGasto);
    Apunte apunte;
    apunte.fecha = cajas.FieldByName(kFecha)->AsDate();
    apunte.concepto = cajas.FieldByName(kConcepto)->AsString();
    // An expense of 0 or below is still an expense: taking it for an empty income would move
    // it to the income column and lose its amount on "Aceptar".
    const bool gastoSolo = !gasto->IsNull() && ingreso->IsNull();
    // With INGRESO empty and GASTO -5 this is an expense of -5; with INGRESO 20 and GASTO 0, an
    // income of 20; with 20 and 5, an expense of 5.
    if (gastoSolo || gasto->AsFloat() > 0) {
        apunte.tipo = TipoApunte::Gasto;
        apunte.importe = gasto->AsFloat();
    } else {
        apunte.tipo = TipoApunte::Ingreso;
        apunte.importe = ingreso->IsNull() ? 0.0 : ingreso->AsFloat();
    }
    return apunte;
}

void modificarApunte(db::Table& cajas, TipoApunte origen, const Apunte& apunte)
{
    cajas.Edit();
    escribirYGrabar(cajas, [&] {
        // Clearing must come before writing: when the type has not changed, both steps touch the
        // same column, and the reverse order would wipe the new amount. Turning an income of 50
        // into an expense empties INGRESO and puts 50 in GASTO.
        cajas.FieldByName(columna(origen))->Clear();
        escribirApunte(cajas, apunte);
    });
}

QString filtroFechas(const QDate& desde, const QDate& hasta)
{
    // For 1 to 31 January 2024 this gives (FECHA>='01/01/2024')and(FECHA<='31/01/2024').
    return QStringLiteral("(FECHA>='") + fechaFiltro(desde) + QStringLiteral("')and") +
           QStringLiteral("(FECHA<='") + fechaFiltro(hasta) + QStringLiteral("')");
}

QString plantillaInforme(bool sinMembrete)
{
    return sinMembrete ? QStringLiteral("Informe de Caja.rtm") : QStringLiteral("Informe de Caja2.rtm");
}

QString formatoImporteInforme(bool tresDecimales)
{
    return tresDecimales ? QStringLiteral("###,###,##0.000") : QStringLiteral("###,###,##0.00");
}

void prepararInforme(report::Report& informe, db::Table& cajas, db::Table& empresas, bool tresDecimales)
{
    // The emptiness test comes first so that CHECK_EMPRESA is read only from an existing row;
    // without a company row the result is false.
    const bool sinMembrete =
        !empresas.IsEmpty() && empresas.FieldByName(QStringLiteral("CHECK_EMPRESA"))->AsBoolean();
    informe.loadTemplate(plantillaInforme(sinMembrete));
    informe.bindPipeline(QStringLiteral("Cajas"), &cajas);
    informe.bindPipeline(QStringLiteral("Empresas"), &empresas);
    const QString formato = formatoImporteInforme(tresDecimales);
    for (const char* nombre : {"ppDBIngreso", "ppDBGasto", "ppTotalIngreso", "ppTotalGasto"})
        informe.component(QString::fromLatin1(nombre))->setDisplayFormat(formato);
}

} // namespace velmora::caja
