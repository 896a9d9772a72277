/*
 * Adds, changes and deletes the lines of prosthesis orders and deliveries, turns pending order
 * lines into delivery lines, and creates the notices for delivered work. Line operations run
 * through enTransaccion, whose callback gets the header already in edit state and must post or
 * cancel it. Order lines carry no amount, while delivery lines move the delivery's TOTAL. A
 * validated delivery line keeps the order line's number and AUTO, so deleting it can make that
 * order line pending again. Notices are tied to a delivery's number and line AUTO, and are deleted
 * in the same transaction as the line or delivery.
 */
#include "store/LineasProtesis.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "store/Almacen.h"
#include "store/LineasDocumento.h"

#include <QSqlQuery>

#include <algorithm>

namespace velmora::almacen {

using namespace detalle;

namespace {

// Null, empty and all-blank values count as no code, so callers skip the lookup for them.
bool sinTexto(const QVariant& valor)
{
    return valor.isNull() || valor.toString().trimmed().isEmpty();
}

// The catalogue row of prosthesis `codigo`, edited apart; none for another code or a consumable.
std::unique_ptr<FilaAparte> editarProtesis(TDatos& datos, const QVariant& codigo)
{
    // Holding the returned row keeps the material locked for the work, unlike protesis(), which
    // only reads it. The caller must call guardar(), since the destructor cancels an edit still
    // open.
    if (sinTexto(codigo))
        return nullptr;
    auto protesis = std::make_unique<FilaAparte>(*datos.Materiales);
    // editar must come first: it puts the cursor on the row whose FUNGIBLE is then read. A
    // consumable is already in edit state here, and leaving the function destroys the FilaAparte,
    // which cancels that edit.
    if (!protesis->editar({codigo}) || (*protesis)["FUNGIBLE"].AsString() == kSi)
        return nullptr;
    return protesis;
}

// The patient's code and listed name of a line: both empty unless `codigo` is a patient.
void ponerPaciente(TDatos& datos, db::Table& filas, const QVariant& codigo)
{
    // Code and name are set or cleared as a pair, so a line never keeps the name of one patient
    // beside the code of another. An unknown code is dropped without failing the line.
    const std::optional<QString> nombre = nombrePaciente(datos, codigo);
    db::Field& campoCodigo = *filas.FieldByName(QStringLiteral("CODIGO_PACIENTE"));
    db::Field& campoNombre = *filas.FieldByName(QStringLiteral("PACIENTE"));
    if (nombre) {
        campoCodigo.setValue(codigo);
        campoNombre.setAsString(*nombre);
    } else {
        campoCodigo.Clear();
        campoNombre.Clear();
    }
}

void ponerTexto(db::Table& filas, const char* campo, const QString& texto)
{
    // Outer blanks are dropped before storing: " A2 " is kept as "A2".
    filas.FieldByName(QString::fromLatin1(campo))->setAsString(texto.trimmed());
}

// The pending notices of the delivery's lines (of line `autoLinea`, or of all), deleted in the
// work under way.
void borrarAvisos(TDatos& datos, const QVariant& entrada, const std::optional<QVariant>& autoLinea)
{
    // The delete goes straight to the table by SQL, so it does not depend on the row or filter of
    // a shared cursor. With std::nullopt the condition stays on the delivery's number alone and
    // takes the notices of all its lines.
    db::Database& base = *datos.Database1;
    QString sql = QStringLiteral("DELETE FROM %1 WHERE NUMERO_ENTRADA = ?").arg(base.identifier("AuxAvisos"));
    QVariantList valores{entrada};
    if (autoLinea) {
        sql += QStringLiteral(" AND %1 = ?").arg(base.identifier(QStringLiteral("AUTO")));
        valores << *autoLinea;
    }
    base.execWrite(sql, valores, QStringLiteral("AuxAvisos")).finish();
}

} // namespace

std::optional<Protesis> protesis(TDatos& datos, const QVariant& codigo)
{
    // Reads without a record lock, which is enough where the material is not written. A missing
    // row gives an empty list, so the size is tested before any element is used.
    if (sinTexto(codigo))
        return std::nullopt;
    const QVariantList fila =
        leerAparte(*datos.Materiales, {codigo},
                   {QStringLiteral("DESCRIPCION"), QStringLiteral("PRECIO"), QStringLiteral("FUNGIBLE")});
    if (fila.size() < 3 || fila.at(2).toString() == kSi)
        return std::nullopt;
    return Protesis{fila.at(0).toString(), fila.at(1).toDouble()};
}

std::optional<QString> nombrePaciente(TDatos& datos, const QVariant& codigo)
{
    // The name is built as surname, comma, given name: "Ruiz" and "Ana" give "Ruiz, Ana". The
    // result is empty for a blank code or one with no row in Pacientes.
    if (sinTexto(codigo))
        return std::nullopt;
    const QVariantList fila =
        leerAparte(*datos.Pacientes, {codigo}, {QStringLiteral("APELLIDOS"), QStringLiteral("NOMBRE")});
    if (fila.size() < 2)
        return std::nullopt;
    return fila.at(0).toString() + QStringLiteral(", ") + fila.at(1).toString();
}

// ---- prosthesis orders ----

Efecto anadirLineaPedidoProtesis(TDatos& datos, const LineaProtesis& linea)
{
    // The code is looked up before anything is appended, so SinMaterial leaves with no line begun.
    // The document's number and supplier come from the locked header through anadirLinea.
    return enTransaccion(datos, pedidoProtesis(), nullptr, [&](Documento& pedido) {
        const std::optional<Protesis> elegida = protesis(datos, linea.codigo);
        if (!elegida)
            return Efecto::SinMaterial;
        anadirLinea(pedido, pedidoProtesis(), linea.codigo, elegida->descripcion);
        db::Table& filas = pedido.lineas;
        filas.FieldByName(QStringLiteral("CANTIDAD"))->setAsInteger(linea.cantidad);
        ponerTexto(filas, "PIEZA", linea.pieza);
        ponerTexto(filas, "COLOR", linea.color);
        ponerPaciente(datos, filas, linea.paciente);
        ponerTexto(filas, "USUARIO", linea.doctor);
        filas.Post();
        // The order has no total: the header was only locked for the work.
        pedido.cabecera.Cancel();
        return Efecto::Hecho;
    });
}

Efecto modificarLineaPedidoProtesis(TDatos& datos, const ClaveLinea& linea, int cantidad,
                                    const QString& pieza, const QString& color)
{
    // Only quantity, piece and shade change; the material, patient and doctor stay as they were
    // when the line was added. The header edit is cancelled because nothing in the order depends
    // on these values.
    return enTransaccion(datos, pedidoProtesis(), &linea, [&](Documento& pedido) {
        pedido.lineas.FieldByName(QStringLiteral("CANTIDAD"))->setAsInteger(cantidad);
        ponerTexto(pedido.lineas, "PIEZA", pieza);
        ponerTexto(pedido.lineas, "COLOR", color);
        pedido.lineas.Post();
        pedido.cabecera.Cancel();
        return Efecto::Hecho;
    });
}

Efecto borrarLineaPedidoProtesis(TDatos& datos, const ClaveLinea& linea)
{
    // enTransaccion has already found the line by its key and put it in edit state, so Delete acts
    // on that line and not on whichever one the window showed.
    return enTransaccion(datos, pedidoProtesis(), &linea, [&](Documento& pedido) {
        pedido.lineas.Delete();
        pedido.cabecera.Cancel();
        return Efecto::Hecho;
    });
}

// ---- prosthesis deliveries ----

Efecto anadirLineaEntradaProtesis(TDatos& datos, const LineaProtesis& linea)
{
    // Takes the material's row for editing before adding the line, because the line's price is
    // written back to it. Line, TOTAL and catalogue price are then committed together or not at
    // all.
    return enTransaccion(datos, entradaProtesis(), nullptr, [&](Documento& entrada) {
        const std::unique_ptr<FilaAparte> elegida = editarProtesis(datos, linea.codigo);
        if (!elegida)
            return Efecto::SinMaterial;
        // The amount is plain quantity times price, with no discount, VAT or rounding: 3 × 45.50
        // gives 136.50.
        const double importe = double(linea.cantidad) * linea.precio;
        anadirLinea(entrada, entradaProtesis(), linea.codigo, (*elegida)["DESCRIPCION"].Value());
        db::Table& filas = entrada.lineas;
        filas.FieldByName(QStringLiteral("CANTIDAD"))->setAsInteger(linea.cantidad);
        filas.FieldByName(QStringLiteral("PRECIO"))->setAsFloat(linea.precio);
        filas.FieldByName(QStringLiteral("IMPORTE"))->setAsFloat(importe);
        ponerTexto(filas, "PIEZA", linea.pieza);
        ponerPaciente(datos, filas, linea.paciente);
        ponerTexto(filas, "USUARIO", linea.doctor);
        ponerTexto(filas, "ALBARAN", linea.albaran);
        filas.Post();
        sumarTotal(entrada, importe);
        (*elegida)["PRECIO"].setAsFloat(linea.precio);
        // The price typed on the delivery becomes the catalogue price, which protesis() then
        // returns for later lines.
        elegida->guardar();
        return Efecto::Hecho;
    });
}

Efecto modificarLineaEntradaProtesis(TDatos& datos, const ClaveLinea& linea, int cantidad, double precio,
                                     const QString& pieza, const QString& albaran)
{
    return enTransaccion(datos, entradaProtesis(), &linea, [&](Documento& entrada) {
        // The old amount must be read before IMPORTE is overwritten, since TOTAL moves by the
        // difference. Going from 2 × 50 to 3 × 60 adds 180 − 100 = 80. The catalogue price is left
        // alone here, unlike on adding.
        const double anterior = valorLinea(entrada, "IMPORTE");
        const double importe = double(cantidad) * precio;
        db::Table& filas = entrada.lineas;
        filas.FieldByName(QStringLiteral("CANTIDAD"))->setAsInteger(cantidad);
        filas.FieldByName(QStringLiteral("PRECIO"))->setAsFloat(precio);
        filas.FieldByName(QStringLiteral("IMPORTE"))->setAsFloat(importe);
        ponerTexto(filas, "PIEZA", pieza);
        ponerTexto(filas, "ALBARAN", albaran);
        filas.Post();
        sumarTotal(entrada, importe - anterior);
        return Efecto::Hecho;
    });
}

Efecto borrarLineaEntradaProtesis(TDatos& datos, const ClaveLinea& linea)
{
    return enTransaccion(datos, entradaProtesis(), &linea, [&](Documento& entrada) {
        // Everything taken from the line (amount, order key, notice key) is read while the cursor
        // still stands on it, so the Delete comes last.
        sumarTotal(entrada, -valorLinea(entrada, "IMPORTE"));
        const QVariant pedido = datos.EntradaProtesisLineasNUMERO_PEDIDO->Value();
        // A line typed by hand has no order number and skips this step.
        if (!sinTexto(pedido)) {
            FilaAparte pedida(*datos.PedidoProtesisLineas);
            // NUMERO_PEDIDO and AUTO_PEDIDO together are the key of the order line this one was
            // validated from. Clearing REALIZADO makes it pending again; if the order line is
            // gone, the deletion carries on without it.
            if (pedida.editar({pedido, datos.EntradaProtesisLineasAUTO_PEDIDO->Value()})) {
                pedida["REALIZADO"].Clear();
                pedida.guardar();
            }
        }
        borrarAvisos(datos, datos.EntradaProtesisLineasNUMERO_ENTRADA->Value(),
                     datos.EntradaProtesisLineasAUTO->Value());
        entrada.lineas.Delete();
        return Efecto::Hecho;
    });
}

void borrarEntradaProtesis(TDatos& datos)
{
    db::Table& entradas = *datos.EntradaProtesis;
    if (!conFila(entradas))
        return;
    // Typing still held in the header is stored before the transaction opens, so it is not part of
    // the deletion's unit of work.
    guardarTecleado(entradas);
    db::TransactionGuard transaccion(*datos.Database1, {&entradas, datos.EntradaProtesisLineas});
    // The notices go first, while the header still stands on the delivery and gives its number.
    // The commit comes after both deletions, so neither is kept without the other.
    borrarAvisos(datos, datos.EntradaProtesisNUMERO_ENTRADA->Value(), std::nullopt);
    borrarDocumento(datos, entradaProtesis());
    transaccion.commit();
}

std::vector<LineaPendiente> protesisPendientes(TDatos& datos)
{
    if (!conFila(*datos.EntradaProtesis))
        return {};
    // Orders are matched to the delivery by supplier code alone; whether an order is accepted is
    // not tested. The lambda can hold this string by reference because pendientesPorIndice calls
    // it only before returning.
    const QString laboratorio = datos.EntradaProtesisCODIGO_PROVEEDOR->AsString();
    return pendientesPorIndice(
        *datos.PedidoProtesisLineas, *datos.PedidoProtesis, true, [&laboratorio](db::Table& pedido) {
            return pedido.FieldByName(QStringLiteral("CODIGO_PROVEEDOR"))->AsString() == laboratorio;
        });
}

bool validarLineaProtesis(TDatos& datos, const LineaPendiente& linea)
{
    // validarPendiente locks the order line and checks that it is still pending before this
    // callback runs, then marks it "SI" afterwards. The callback must therefore leave the delivery
    // line and the header posted. The price comes from the catalogue at this moment and, unlike on
    // a typed line, is not written back to it.
    return validarPendiente(
        datos, entradaProtesis(), *datos.PedidoProtesisLineas, linea,
        [&](Documento& entrada, FilaAparte& pedida) {
            const QVariant codigo = pedida["CODIGO_ARTICULO"].Value();
            // A prosthesis no longer in the catalogue is priced 0, to be corrected by hand.
            const double precio = protesis(datos, codigo).value_or(Protesis{}).precio;
            const double cantidad = comoNumero(pedida["CANTIDAD"]);
            const double importe = cantidad * precio;
            anadirLinea(entrada, entradaProtesis(), codigo, pedida["DESCRIPCION"].Value());
            for (const char* campo :
                 {"CANTIDAD", "PIEZA", "CODIGO_PACIENTE", "PACIENTE", "USUARIO", "NUMERO_PEDIDO"})
                entrada.lineas.FieldByName(QString::fromLatin1(campo))->setValue(pedida[campo].Value());
            // The delivery keeps as much of the shade as its field holds.
            const int tamanoColor = entrada.lineas.definition().field(QStringLiteral("COLOR"))->size;
            // The text is cut to the size of the delivery's column: with a size of 10, a shade of
            // 14 characters keeps its first 10.
            datos.EntradaProtesisLineasCOLOR->setAsString(pedida["COLOR"].AsString().left(tamanoColor));
            // Together with the NUMERO_PEDIDO copied above, this is the key
            // borrarLineaEntradaProtesis uses to reopen the order line.
            datos.EntradaProtesisLineasAUTO_PEDIDO->setValue(pedida["AUTO"].Value());
            datos.EntradaProtesisLineasPRECIO->setAsFloat(precio);
            datos.EntradaProtesisLineasIMPORTE->setAsFloat(importe);
            entrada.lineas.Post();
            sumarTotal(entrada, importe);
        });
}

int avisarEntradaProtesis(TDatos& datos)
{
    db::Table& entradas = *datos.EntradaProtesis;
    // A delivery still being typed gives no notices: the header must be stored and in browse
    // state.
    if (!conFila(entradas) || entradas.State() != db::DataSetState::Browse)
        return 0;
    db::Database& base = *datos.Database1;
    const QVariant numero = datos.EntradaProtesisNUMERO_ENTRADA->Value();
    const QString autoLinea = base.identifier(QStringLiteral("AUTO"));
    // Columns, placeholders and, further down, values all follow the order of avisos.fields. They
    // must keep doing so, since the values are bound by position.
    const db::TableDef& avisos = datos.AuxAvisos->definition();
    QStringList columnas;
    QStringList marcas;
    for (const db::FieldDef& campo : avisos.fields) {
        columnas << base.identifier(campo.name);
        marcas << QStringLiteral("?");
    }
    // An insert that passes over a notice already there: two workstations leaving at once make
    // it once, without a key violation.
    const QString insertar = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING")
                                 .arg(base.identifier(avisos.name), columnas.join(QLatin1Char(',')),
                                      marcas.join(QLatin1Char(',')));
    db::TransactionGuard transaccion(base);
    // The left join keeps lines without a patient, with null address and telephone. AVISADO needs
    // its own null test because in SQL a null is not "different from" SI, so those lines would be
    // left out.
    QSqlQuery q = base.exec(
        QStringLiteral("SELECT l.USUARIO, l.CODIGO_PACIENTE, l.%1, l.PACIENTE, l.DESCRIPCION, l.PIEZA, "
                       "p.DIRECCION, p.POBLACION, p.TELEFONO FROM EntradaProtesisLineas l "
                       "LEFT JOIN Pacientes p ON p.CODIGO_PACIENTE = l.CODIGO_PACIENTE "
                       "WHERE l.NUMERO_ENTRADA = ? AND (l.AVISADO IS NULL OR l.AVISADO <> ?) ORDER BY l.%1")
            .arg(autoLinea),
        {numero, kSi});
    // The rows are gathered and the query finished before the first insert, so no read stays open
    // while the notices are written.
    std::vector<QVariantMap> nuevos;
    while (q.next())
        nuevos.push_back({{QStringLiteral("DOCTOR"), q.value(0)},
                          {QStringLiteral("CODIGO_PACIENTE"), q.value(1)},
                          {QStringLiteral("NUMERO_ENTRADA"), numero},
                          {QStringLiteral("AUTO"), q.value(2)},
                          {QStringLiteral("PACIENTE"), q.value(3)},
                          {QStringLiteral("DIRECCION"), q.value(6)},
                          {QStringLiteral("POBLACION"), q.value(7)},
                          {QStringLiteral("TELEFONO"), q.value(8)},
                          {QStringLiteral("DESCRIPCION"), q.value(4)},
                          {QStringLiteral("PIEZA"), q.value(5)}});
    q.finish();
    int hechos = 0;
    for (const QVariantMap& aviso : nuevos) {
        QVariantList valores;
        for (const db::FieldDef& campo : avisos.fields)
            valores << base.toSql(campo.type, base.fromSql(campo.type, aviso.value(campo.name)));
        QSqlQuery escrita = base.execWrite(insertar, valores, avisos.name);
        // A notice that already exists counts 0 rows, so with three lines and one notice already
        // there the result is 2. Qt reports -1 when the number is unknown, and max keeps that from
        // lowering the count.
        hechos += std::max(0, escrita.numRowsAffected());
        escrita.finish();
    }
    transaccion.commit();
    return hechos;
}

} // namespace velmora::almacen
