/*
 * Keeps the budgets and the patients' works in the shared tables of TDatos, and also prints and
 * searches the budgets. Line changes and acceptance pass through cambiarPresupuesto, which opens a
 * transaction, puts the header in edit, turns away an accepted budget and only then runs the
 * caller's lambda; inside it, sumarACabecera moves the header total by the line's difference.
 * borrarPresupuesto repeats that sequence itself because it ends by deleting the header instead of
 * posting it. Works have no header to keep in step, so their functions edit one row and cancel it
 * themselves on an error. The line routines rely on limitarLineas having tied the lines cursor to
 * the header shown.
 */
#include "billing/Presupuestos.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "core/TableDefinitions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/RowExists.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

#include <QSqlQuery>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace velmora::presupuestos {

namespace {

const QString kNumero = QStringLiteral("NUMERO_PRESUPUESTO");
const QString kTotal = QStringLiteral("TOTAL");
const QString kSi = QStringLiteral("SI");

db::Table& cabecera(TDatos& d)
{
    return *d.PresupuestosCabecera;
}

db::Table& lineas(TDatos& d)
{
    return *d.Presupuestos;
}

double valor(const db::Table& tabla, const QString& campo)
{
    return tabla.FieldByName(campo)->AsFloat();
}

// Surrounding blanks are ignored but case is not: "SI " counts as yes, "si" does not.
bool esSi(const db::Table& tabla, const QString& campo)
{
    return tabla.FieldByName(campo)->AsString().trimmed() == kSi;
}

// Needs the header already in edit and leaves the posting to cambiarPresupuesto. It takes a
// difference, not a new total: a line going from 30 to 45 passes 15, and a header of 100 becomes
// 115.
void sumarACabecera(TDatos& d, double importe)
{
    db::Field& total = *cabecera(d).FieldByName(kTotal);
    total.setAsFloat(total.AsFloat() + importe);
}

// One change of the budget shown and its lines: the header is put in edit first (its record
// lock, its stored row read again), then `cambio` writes the lines and the header total; the
// header is posted and the whole committed. An accepted budget is left as it is: false.
bool cambiarPresupuesto(TDatos& d, const std::function<void()>& cambio)
{
    db::Table& cab = cabecera(d);
    if (!cab.Active() || cab.IsEmpty())
        return false;
    // Opened before the header is put in edit, so that everything cambio writes belongs to it. An
    // exception from cambio is not caught here: it skips the commit and goes on to the caller.
    db::TransactionGuard transaccion(*d.Database1, {&cab, &lineas(d)});
    cab.Edit();
    // Tested after Edit, not before, because Edit reads the stored row again and another
    // workstation may have accepted the budget since it was shown.
    if (esSi(cab, QStringLiteral("ACEPTADO"))) {
        cab.Cancel();
        return false;
    }
    cambio();
    // The header is posted after cambio because sumarACabecera changes its TOTAL while it is still
    // in edit.
    cab.Post();
    transaccion.commit();
    return true;
}

// Puts `tabla` in edit on its row `aux` (its AUX; null: the row it stands on), found again by
// that key among the rows it shows and read again under its lock. A row that is gone: "record
// deleted", the cursor where it was.
void editarFila(db::Table& tabla, const QVariant& aux)
{
    // Locate runs only when a key was given and the cursor is not already on that row; the error
    // is thrown only when Locate finds nothing.
    if (!aux.isNull() &&
        !(tabla.FieldByName(QStringLiteral("AUX"))->Value() == aux && tabla.currentRowId() != 0) &&
        !tabla.Locate(QStringLiteral("AUX"), {aux}))
        throw db::EDBEngineError::recordDeleted(tabla.TableName());
    tabla.Edit();
}

int decimalesDinero()
{
    return activo(TresDecimales) ? 3 : 2;
}

} // namespace

QString textoNumero(qint64 numero)
{
    return PrefijoDocumento + numeroComoTexto(numero, 4);
}

QString tomarNumeroPresupuesto(TDatos& d, Clase clase, const QString& formulario)
{
    ReclamoTabla contadores(clase == Clase::Estandar ? *d.Contadores : *d.ContadoresDental, formulario);
    for (;;) {
        // Each pass draws a new counter value, so a number already in use is spent and not tried
        // again. If "0012" with its prefix exists, the loop goes on to the next value. The header
        // table is the one to check because both kinds of budget are stored there.
        const QString numero = textoNumero(tomarNumero(*contadores, kNumero));
        if (!db::rowExists(cabecera(d), QStringLiteral("NUMERO_PRESUPUESTO"), numero))
            return numero;
    }
}

void nuevoPresupuesto(TDatos& d, Clase clase, const QString& formulario, const QString& paciente)
{
    db::Table& cab = cabecera(d);
    // Counted before Append so that the new row is left out: with 5 headers shown,
    // CONTADOR_PRESUPUESTO becomes 6.
    const qint64 anteriores = cab.RecordCount();
    // Drawn before the row is opened. If the post then fails, the number is not returned to the
    // counter and the sequence keeps a gap.
    const QString numero = tomarNumeroPresupuesto(d, clase, formulario);
    // Read once so that both dates start from the same day even around midnight. In a common year,
    // 10 January gives a validity date of 10 April.
    const QDate hoy = QDate::currentDate();
    cab.Append();
    try {
        cab.FieldByName(kNumero)->setAsString(numero);
        cab.FieldByName(QStringLiteral("FECHA_PRESUPUESTO"))->setAsDate(hoy);
        cab.FieldByName(QStringLiteral("FECHA_VALIDEZ"))->setAsDate(hoy.addDays(90));
        cab.FieldByName(QStringLiteral("CONTADOR_PRESUPUESTO"))->setAsInteger(anteriores + 1);
        if (clase == Clase::Estandar)
            cab.FieldByName(QStringLiteral("DOCTOR"))->setAsString(UsuarioActual);
        else
            cab.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(paciente);
        cab.Post();
    } catch (...) {
        // The shared cursor must not stay in insert after a failure. The state is checked first so
        // that Cancel runs only if the insert is still pending.
        if (cab.State() == db::DataSetState::Insert)
            cab.Cancel();
        throw;
    }
}

void limitarLineas(TDatos& d)
{
    db::Table& cab = cabecera(d);
    db::Table& lin = lineas(d);
    // A range applies to the current index, so an index chosen elsewhere is dropped before the
    // range is compared or set.
    if (!lin.IndexName().isEmpty())
        lin.setIndexName(QString());
    // Without a header the range is still set, on an empty number, so the lines of the budget
    // shown before do not stay in view.
    const QVariant numero =
        cab.Active() && !cab.IsEmpty() ? cab.FieldByName(kNumero)->Value() : QVariant(QString());
    // A range already on this number is left as it is, which makes repeated calls cheap.
    if (lin.rangeActive() && lin.rangeStart() == QVariantList{numero} &&
        lin.rangeEnd() == QVariantList{numero})
        return;
    lin.SetRange({numero}, {numero});
}

bool tieneLineas(TDatos& d)
{
    return lineas(d).Active() && !lineas(d).IsEmpty();
}

// Answers from the row as the cursor holds it, which is enough for display. A change does not rely
// on it: cambiarPresupuesto and borrarPresupuesto test the flag again once the header is in edit.
bool aceptado(TDatos& d)
{
    db::Table& cab = cabecera(d);
    return cab.Active() && !cab.IsEmpty() && esSi(cab, QStringLiteral("ACEPTADO"));
}

// 3 units at 12.50 less 10 % give 37.50 - 3.75 = 33.75. Rounding is left to the caller; of the
// callers here, cambiarCargo rounds.
double totalLinea(qint64 cantidad, double precio, qint64 descuento)
{
    const double bruto = double(cantidad) * precio;
    return bruto - bruto * (double(descuento) / 100.0);
}

// 2.6 becomes 3, while 2.5 becomes 2 and 3.5 becomes 4.
qint64 numeroEntero(double tecleado)
{
    // The default rounding mode goes to the even neighbour on a half.
    return qint64(std::nearbyint(tecleado));
}

bool anadirLinea(TDatos& d, const Linea& linea)
{
    return cambiarPresupuesto(d, [&] {
        db::Table& lin = lineas(d);
        // Quantity and discount are rounded before the total is worked out, so the total agrees
        // with the stored columns: 2.6 units at 10 are stored as 3 and come to 30.
        const qint64 cantidad = numeroEntero(linea.cantidad);
        const qint64 descuento = numeroEntero(linea.descuento);
        const double total = totalLinea(cantidad, linea.precio, descuento);
        // The new row takes number, patient and date from the header in edit.
        lin.Append();
        lin.FieldByName(QStringLiteral("CODIGO_PRUEBA"))->setAsInteger(linea.concepto);
        lin.FieldByName(QStringLiteral("NOMBRE_PRUEBA"))->setAsString(linea.nombre);
        lin.FieldByName(QStringLiteral("CANTIDAD"))->setAsInteger(cantidad);
        lin.FieldByName(QStringLiteral("PRECIO"))->setAsFloat(linea.precio);
        lin.FieldByName(QStringLiteral("DESCUENTO"))->setAsFloat(double(descuento));
        lin.FieldByName(kTotal)->setAsFloat(total);
        // A line without a doctor stores null, not an empty text.
        lin.FieldByName(QStringLiteral("USUARIO"))
            ->setValue(linea.doctor.isEmpty() ? QVariant() : linea.doctor);
        if (!linea.pieza.isNull())
            lin.FieldByName(QStringLiteral("PIEZA"))->setValue(linea.pieza);
        lin.Post();
        sumarACabecera(d, total);
    });
}

bool modificarLinea(TDatos& d, const Cambio& cambio, const QVariant& linea)
{
    if (!tieneLineas(d)) {
        // A line asked for by key must exist, so an empty cursor means it is gone. With no key
        // there was simply no selected line, and the result is false.
        if (!linea.isNull())
            throw db::EDBEngineError::recordDeleted(lineas(d).TableName());
        return false;
    }
    return cambiarPresupuesto(d, [&] {
        db::Table& lin = lineas(d);
        // The line is put in edit after the header, the same order borrarLinea and cambiarCargo
        // use, so two workstations changing one budget meet at the header first.
        editarFila(lin, linea);
        const qint64 cantidad = numeroEntero(cambio.cantidad);
        const qint64 descuento = numeroEntero(cambio.descuento);
        lin.FieldByName(QStringLiteral("CANTIDAD"))->setAsInteger(cantidad);
        lin.FieldByName(QStringLiteral("PRECIO"))->setAsFloat(cambio.precio);
        lin.FieldByName(QStringLiteral("DESCUENTO"))->setAsFloat(double(descuento));
        if (!cambio.pieza.isNull())
            lin.FieldByName(QStringLiteral("PIEZA"))->setValue(cambio.pieza);
        // The quantity, price and discount above are stored for a free line too, because
        // cambiarCargo works out the amount from them when the line is charged again.
        if (!esSi(lin, QStringLiteral("SIN_CARGO"))) {
            // Has to be read before TOTAL is overwritten. A line going from 40 to 55 adds 15 to
            // the header.
            const double anterior = valor(lin, kTotal);
            const double total = totalLinea(cantidad, cambio.precio, descuento);
            lin.FieldByName(kTotal)->setAsFloat(total);
            sumarACabecera(d, total - anterior);
        }
        lin.Post();
    });
}

bool borrarLinea(TDatos& d, Clase)
{
    if (!tieneLineas(d))
        return false;
    return cambiarPresupuesto(d, [&] {
        db::Table& lin = lineas(d);
        // The line's stored total, read under its lock.
        lin.Edit();
        // The stored total comes off, not a recomputed one: a line that is free, or was rounded by
        // cambiarCargo, can differ from quantity times price less discount.
        sumarACabecera(d, -valor(lin, kTotal));
        lin.Delete();
    });
}

bool lineaSinCargo(TDatos& d)
{
    return tieneLineas(d) && esSi(lineas(d), QStringLiteral("SIN_CARGO"));
}

// Switches between the two states according to the SIN_CARGO value read after Edit, not the one on
// screen. Line and header move inside the same transaction.
bool cambiarCargo(TDatos& d, Clase clase)
{
    if (!tieneLineas(d))
        return false;
    return cambiarPresupuesto(d, [&] {
        db::Table& lin = lineas(d);
        lin.Edit();
        db::Field& total = *lin.FieldByName(kTotal);
        db::Field& sinCargo = *lin.FieldByName(QStringLiteral("SIN_CARGO"));
        if (sinCargo.AsString().trimmed() != kSi) {
            // Must come before TOTAL is zeroed or cleared below, since total refers to the field
            // itself and the old amount would be lost.
            sumarACabecera(d, -total.AsFloat());
            sinCargo.setAsString(kSi);
            if (clase == Clase::Estandar)
                total.setAsFloat(0.0);
            else
                total.Clear();
        } else {
            sinCargo.Clear();
            // The amount is rebuilt from the stored columns, as the old total was dropped when the
            // line became free. One unit at 9.99 less 15 % is 8.4915, which gives 8.49 with two
            // decimals. Line and header receive the same rounded figure, so the header still
            // equals the sum of its lines.
            const double importe = TDatos::Redondear(
                decimalesDinero(), totalLinea(lin.FieldByName(QStringLiteral("CANTIDAD"))->AsInteger(),
                                              valor(lin, QStringLiteral("PRECIO")),
                                              numeroEntero(valor(lin, QStringLiteral("DESCUENTO")))));
            total.setAsFloat(importe);
            sumarACabecera(d, importe);
        }
        lin.Post();
    });
}

// A second call on the same budget returns false, because cambiarPresupuesto finds it accepted
// already.
bool aceptarPresupuesto(TDatos& d)
{
    return cambiarPresupuesto(d,
                              [&] { cabecera(d).FieldByName(QStringLiteral("ACEPTADO"))->setAsString(kSi); });
}

bool borrarPresupuesto(TDatos& d)
{
    db::Table& cab = cabecera(d);
    if (!cab.Active() || cab.IsEmpty())
        return false;
    db::Table& lin = lineas(d);
    // The loop below deletes whatever the lines cursor shows, so the cursor has to be limited to
    // this budget first; otherwise lines of other budgets would go with it.
    limitarLineas(d);
    db::TransactionGuard transaccion(*d.Database1, {&cab, &lin});
    // Nothing is edited here: the call takes the record lock and reads the stored row again, so
    // that the test for acceptance uses the current value.
    cab.Edit();
    if (esSi(cab, QStringLiteral("ACEPTADO"))) {
        cab.Cancel();
        return false;
    }
    lin.First();
    // No Next is needed, as each Delete takes a row out of the range until none is left.
    while (!lin.IsEmpty())
        lin.Delete();
    cab.Delete();
    transaccion.commit();
    // The header cursor no longer stands on the deleted budget, so the lines are tied again to the
    // one it shows now, or to none.
    limitarLineas(d);
    return true;
}

namespace {

// Writes the priced fields of a line of `tabla` (in edit or insert) and returns its total.
double escribirImporte(db::Table& tabla, double cantidadTecleada, double precio, double descuentoTecleado,
                       const QVariant& pieza)
{
    const qint64 cantidad = numeroEntero(cantidadTecleada);
    const qint64 descuento = numeroEntero(descuentoTecleado);
    tabla.FieldByName(QStringLiteral("CANTIDAD"))->setAsInteger(cantidad);
    tabla.FieldByName(QStringLiteral("PRECIO"))->setAsFloat(precio);
    tabla.FieldByName(QStringLiteral("DESCUENTO"))->setAsFloat(double(descuento));
    if (!pieza.isNull())
        tabla.FieldByName(QStringLiteral("PIEZA"))->setValue(pieza);
    // Returned but not written, because modificarTrabajo must leave the TOTAL of a free work
    // untouched.
    return totalLinea(cantidad, precio, descuento);
}

} // namespace

// Only one row is written and no header total depends on it, so no transaction is opened. On an
// error the pending insert is cancelled and the exception passed on, which keeps the shared cursor
// out of insert.
void anadirTrabajo(TDatos& d, const Linea& linea, const QString& paciente)
{
    db::Table& trabajos = *d.Trabajos;
    trabajos.Append();
    try {
        trabajos.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(paciente);
        trabajos.FieldByName(QStringLiteral("FECHA"))->setAsDate(QDate::currentDate());
        trabajos.FieldByName(QStringLiteral("CODIGO_PRUEBA"))->setAsInteger(linea.concepto);
        trabajos.FieldByName(QStringLiteral("NOMBRE_PRUEBA"))->setAsString(linea.nombre);
        const double total =
            escribirImporte(trabajos, linea.cantidad, linea.precio, linea.descuento, linea.pieza);
        trabajos.FieldByName(kTotal)->setAsFloat(total);
        trabajos.FieldByName(QStringLiteral("PENDIENTE"))->setAsFloat(total);
        trabajos.FieldByName(QStringLiteral("USUARIO"))
            ->setValue(linea.doctor.isEmpty() ? QVariant() : linea.doctor);
        trabajos.Post();
    } catch (...) {
        if (trabajos.State() == db::DataSetState::Insert)
            trabajos.Cancel();
        throw;
    }
}

bool modificarTrabajo(TDatos& d, const Cambio& cambio, const QVariant& trabajo)
{
    db::Table& trabajos = *d.Trabajos;
    if (!trabajos.Active() || trabajos.IsEmpty()) {
        if (!trabajo.isNull())
            throw db::EDBEngineError::recordDeleted(trabajos.TableName());
        // False is reserved for a work that has been charged. Having no work to change is not that
        // case, so the answer is true.
        return true;
    }
    editarFila(trabajos, trabajo);
    // Read again under its lock: a work charged meanwhile keeps its amounts.
    if (std::fabs(trabajos.FieldByName(QStringLiteral("COBRADO"))->AsFloat()) >= 0.0005) {
        // The tolerance absorbs floating point residue: 0.0004 still counts as nothing charged,
        // while 0.001 stops the change. A negative amount stops it too, because the absolute value
        // is compared. Cancel ends the edit opened by editarFila.
        trabajos.Cancel();
        return false;
    }
    try {
        const double total =
            escribirImporte(trabajos, cambio.cantidad, cambio.precio, cambio.descuento, cambio.pieza);
        // A free work takes the new quantity, price and discount but keeps both amounts as they
        // are.
        if (!esSi(trabajos, QStringLiteral("SIN_CARGO"))) {
            trabajos.FieldByName(kTotal)->setAsFloat(total);
            trabajos.FieldByName(QStringLiteral("PENDIENTE"))->setAsFloat(total);
        }
        trabajos.Post();
    } catch (...) {
        if (trabajos.State() == db::DataSetState::Edit)
            trabajos.Cancel();
        throw;
    }
    return true;
}

// A null aux writes to the row the cursor stands on, through editarFila. A closed or empty table
// is reported as a deleted record even then, since there is no row to hold the notes.
void guardarNotas(db::Table& tabla, const QVariant& aux, const QString& notas)
{
    if (!tabla.Active() || tabla.IsEmpty())
        throw db::EDBEngineError::recordDeleted(tabla.TableName());
    editarFila(tabla, aux);
    try {
        tabla.FieldByName(QStringLiteral("OBSERVACIONES"))->setAsString(notas);
        tabla.Post();
    } catch (...) {
        if (tabla.State() == db::DataSetState::Edit)
            tabla.Cancel();
        throw;
    }
}

// A standard budget without letterhead gives "Impreso Presupuesto Estandar2.rtm".
QString plantillaImpreso(Clase clase, bool sinMembrete)
{
    const QString nombre = clase == Clase::Estandar ? QStringLiteral("Impreso Presupuesto Estandar")
                                                    : QStringLiteral("Impreso Presupuesto");
    return nombre + (sinMembrete ? QStringLiteral("2.rtm") : QStringLiteral(".rtm"));
}

void prepararImpreso(report::Report& informe, TDatos& d, Clase clase, db::Table& empresas, bool tres)
{
    const bool sinMembrete = empresas.Active() && !empresas.IsEmpty() &&
                             empresas.FieldByName(QStringLiteral("CHECK_EMPRESA"))->AsBoolean();
    // Done before the pipelines are bound, so that the report runs through the lines of this
    // budget only.
    limitarLineas(d);
    // The template has to be loaded before the components below can be looked up by name.
    informe.loadTemplate(plantillaImpreso(clase, sinMembrete));
    informe.bindPipeline(QStringLiteral("Presupuestos"), &lineas(d));
    informe.bindPipeline(QStringLiteral("PresupuestosCabecera"), &cabecera(d));
    informe.bindPipeline(QStringLiteral("Empresas"), &empresas);

    const QVariant paciente = cabecera(d).FieldByName(QStringLiteral("CODIGO_PACIENTE"))->Value();
    QString destinatario;
    // An empty result, as for a budget without a known patient, leaves the addressee blank.
    if (const QVariantList p = camposPaciente(d, paciente, QStringLiteral("NOMBRE, APELLIDOS")); !p.isEmpty())
        destinatario = p.at(0).toString() + QStringLiteral("  ") + p.at(1).toString();
    informe.component(QStringLiteral("ppDestinatario"))->setCaption(destinatario);
    informe.component(QStringLiteral("ppAcepto"))->setVisible(aceptado(d));
    // Looked up with findComponent and tested, so a template without this component still prints.
    if (report::Component* provincia = informe.findComponent(QStringLiteral("ppProvincia"))) {
        const QVariant codigo = empresas.Active() && !empresas.IsEmpty()
                                    ? empresas.FieldByName(QStringLiteral("PROVINCIA"))->Value()
                                    : QVariant();
        provincia->setCaption(nombreProvincia(d, codigo));
    }
    const QString formato = tres ? QStringLiteral("###,###,##0.000") : QStringLiteral("###,###,##0.00");
    for (const char* nombre : {"ppPrecio", "ppTotal", "ppImporteTotal"})
        informe.component(QString::fromLatin1(nombre))->setDisplayFormat(formato);
}

// The query is returned already open and belongs to the caller.
std::unique_ptr<db::Query> consultaDoctores(TDatos& d)
{
    auto consulta = std::make_unique<db::Query>(*d.Database1, QStringLiteral("CDoctoresPresupuesto"));
    consulta->setSQL(QStringLiteral("SELECT DOCTOR FROM Doctores ORDER BY DOCTOR"));
    consulta->Open();
    return consulta;
}

// Builds one condition and its values according to argumento, then runs the statement on the
// caller's query. That query stays open afterwards, so the caller can show the rows found.
bool buscarPresupuestos(db::Query& consulta, Argumento argumento, const ValorBuscado& valorBuscado)
{
    const QString tabla = QStringLiteral("PresupuestosCabecera");
    auto texto = [&](const QString& columna) {
        return db::searchedText(valorBuscado.texto.trimmed(), fieldSize(tabla, columna));
    };
    // Typing 12 searches for "%12%", which finds the digits at any position.
    auto envuelto = [&](const QString& columna) {
        return QString(QLatin1Char('%') + texto(columna) + QLatin1Char('%'));
    };
    QString condicion;
    // Values are collected with their parameter names because they can be assigned only once the
    // statement has been set.
    std::vector<std::pair<QString, QVariant>> valores;
    switch (argumento) {
    case Argumento::FechaPresupuesto:
    case Argumento::FechaValidez:
        condicion = argumento == Argumento::FechaPresupuesto
                        ? QStringLiteral("WHERE FECHA_PRESUPUESTO = :FECHA")
                        : QStringLiteral("WHERE FECHA_VALIDEZ = :FECHA");
        valores = {{QStringLiteral("FECHA"), valorBuscado.fecha}};
        break;
    case Argumento::Numero:
        condicion = QStringLiteral("WHERE NUMERO_PRESUPUESTO LIKE :TEXTO");
        valores = {{QStringLiteral("TEXTO"), envuelto(kNumero)}};
        break;
    case Argumento::CodigoPaciente:
        // No wildcards are added here, unlike for the number and the user, so a code typed without
        // any must match whole. An empty text leaves the condition empty and the statement without
        // WHERE.
        if (!valorBuscado.texto.trimmed().isEmpty()) {
            condicion = QStringLiteral("WHERE CODIGO_PACIENTE LIKE :TEXTO");
            valores = {{QStringLiteral("TEXTO"), texto(QStringLiteral("CODIGO_PACIENTE"))}};
        }
        break;
    case Argumento::Total: {
        // What shows as the typed amount: within half a unit of its last decimal; an empty
        // total is a budget without lines, shown as 0.
        const double mitad = 0.5 / std::pow(10.0, valorBuscado.decimales);
        // 12.30 typed with two decimals gives a half of 0.005 and finds totals from 12.295 up to,
        // but not including, 12.305.
        const double desde = valorBuscado.total - mitad;
        const double hasta = valorBuscado.total + mitad;
        // Empty totals join in only when the interval contains zero. Typing 0 with two decimals
        // spans -0.005 to 0.005 and includes them; typing 0.01 starts at 0.005 and does not.
        condicion = desde <= 0 && hasta > 0
                        ? QStringLiteral("WHERE (TOTAL IS NULL OR (TOTAL >= :DESDE AND TOTAL < :HASTA))")
                        : QStringLiteral("WHERE (TOTAL >= :DESDE AND TOTAL < :HASTA)");
        valores = {{QStringLiteral("DESDE"), desde}, {QStringLiteral("HASTA"), hasta}};
        break;
    }
    case Argumento::Usuario:
        condicion = QStringLiteral("WHERE DOCTOR LIKE :TEXTO");
        valores = {{QStringLiteral("TEXTO"), envuelto(QStringLiteral("DOCTOR"))}};
        break;
    }
    consulta.Close();
    // Only one of the fixed conditions above is put into the text; what the user typed travels as
    // parameters.
    consulta.setSQL(QStringLiteral("SELECT * FROM PresupuestosCabecera \n%1\n ORDER BY NUMERO_PRESUPUESTO")
                        .arg(condicion));
    for (const auto& [nombre, dato] : valores)
        consulta.ParamByName(nombre)->Value = dato;
    consulta.Open();
    return !consulta.IsEmpty();
}

} // namespace velmora::presupuestos
