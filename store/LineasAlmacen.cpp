/*
 * Carries out the line commands of material orders, goods entries and outputs, keeping line,
 * document total and stock in step. Each change runs as a function inside enTransaccion, which
 * hands it the document; the Efecto returned tells the dialog what happened. Orders pass through
 * enPedidoAbierto as well, which refuses accepted ones, and they leave stock alone; entries raise
 * it and outputs lower it. Old figures are read before the row is overwritten or deleted, because
 * totals and stock are corrected by the difference.
 */
#include "store/LineasAlmacen.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "platform/db/Database.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "store/Almacen.h"
#include "store/LineasDocumento.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace velmora::almacen {

using namespace detalle;

namespace {

// The material row of a consumable, edited apart; none for another code or a prosthesis.
std::unique_ptr<FilaAparte> editarMaterial(TDatos& datos, const QVariant& codigo)
{
    // A blank code is turned away before any search. The two tests below also return null, so
    // callers have one case to handle: no consumable to update.
    if (codigo.isNull() || codigo.toString().trimmed().isEmpty())
        return nullptr;
    auto material = std::make_unique<FilaAparte>(*datos.Materiales);
    if (!material->editar({codigo}))
        return nullptr;
    if ((*material)["FUNGIBLE"].AsString() != kSi)
        return nullptr;
    return material;
}

// Fills in the row but does not post it; the caller still has to call Post.
void ponerValores(db::Table& filas, const ValoresLinea& valores, double importe)
{
    filas.FieldByName(QStringLiteral("CANTIDAD"))->setAsInteger(valores.cantidad);
    filas.FieldByName(QStringLiteral("PRECIO"))->setAsFloat(valores.precio);
    filas.FieldByName(QStringLiteral("DESCUENTO"))->setAsInteger(valores.descuento);
    filas.FieldByName(QStringLiteral("IVA"))->setAsInteger(valores.iva);
    filas.FieldByName(QStringLiteral("IMPORTE"))->setAsFloat(importe);
}

// Rounds to the global NumeroDecimales, which TDialogoLinea sets when it opens; other callers need
// it set beforehand.
double importeDe(const ValoresLinea& v)
{
    return importeLinea(v.cantidad, v.precio, v.descuento, v.iva, NumeroDecimales);
}

// An entry's effect on its material: the stock moves by `cantidad`, the price becomes the line's
// and the one it replaces the previous price, the VAT becomes the line's.
void entrarMaterial(FilaAparte& material, double cantidad, double precio, const QVariant& iva)
{
    sumar(material["EXISTENCIAS"], cantidad);
    material["IVA"].setValue(iva);
    // The old price must be saved before the next line replaces it. With a price of 10 and a line
    // at 12, PRECIO_ANTERIOR becomes 10 and PRECIO 12.
    material["PRECIO_ANTERIOR"].setValue(material["PRECIO"].Value());
    material["PRECIO"].setAsFloat(precio);
    material.guardar();
}

// An order operation: refused (nothing written) when the order is accepted as stored under its
// lock, also by another workstation meanwhile.
template <class Trabajo> Efecto enPedidoAbierto(TDatos& datos, const ClaveLinea* linea, Trabajo trabajo)
{
    // The acceptance test sits inside the transaction, ahead of `trabajo`, so a refused operation
    // has touched neither line nor total. `linea` is null for operations that are not about an
    // existing line.
    const Efecto efecto = enTransaccion(datos, pedidoMaterial(), linea, [&](Documento& pedido) {
        if (datos.PedidoArticuloACEPTADO->AsString() == kSi)
            return Efecto::PedidoAceptado;
        return trabajo(pedido);
    });
    // An accepted order without lines says so too.
    if (efecto == Efecto::SinDocumento && pedidoAceptado(datos))
        return Efecto::PedidoAceptado;
    return efecto;
}

// Nullopt means no such consumable, which differs from a consumable whose description is empty. A
// list shorter than the fields asked for is taken as a material not found.
std::optional<QString> descripcionMaterial(TDatos& datos, const QVariant& codigo)
{
    if (codigo.isNull())
        return std::nullopt;
    const QVariantList material =
        leerAparte(*datos.Materiales, {codigo}, {QStringLiteral("DESCRIPCION"), QStringLiteral("FUNGIBLE")});
    if (material.size() < 2 || material.at(1).toString() != kSi)
        return std::nullopt;
    return material.at(0).toString();
}

} // namespace

int numeroEntero(double tecleado)
{
    return int(std::nearbyint(tecleado));
}

// Discount comes off first, VAT is added on what remains, and rounding happens once at the end.
// Three units at 10.00 with 10% discount and 21% VAT: 30, then 27, then 32.67. Negative results go
// through Truncar instead of Redondear.
double importeLinea(int cantidad, double precio, int descuento, int iva, int decimales)
{
    const double bruto = double(cantidad) * precio;
    const double neto = bruto - bruto * (double(descuento) / 100.0);
    const double conIva = neto + neto * (double(iva) / 100.0);
    return conIva < 0 ? TDatos::Truncar(decimales, conIva) : TDatos::Redondear(decimales, conIva);
}

int decimalesImporte()
{
    return activo(TresDecimales) ? 3 : 2;
}

// Proposes one unit at the material's present price and VAT with no discount. Nullopt for a null
// code, a code not found or a material that is not a consumable.
std::optional<ValoresLinea> valoresMaterial(TDatos& datos, const QVariant& codigo)
{
    if (codigo.isNull())
        return std::nullopt;
    const QVariantList material =
        leerAparte(*datos.Materiales, {codigo},
                   {QStringLiteral("PRECIO"), QStringLiteral("IVA"), QStringLiteral("FUNGIBLE")});
    if (material.size() < 3 || material.at(2).toString() != kSi)
        return std::nullopt;
    return ValoresLinea{1, material.at(0).toDouble(), 0, material.at(1).toInt()};
}

// An empty key means there is no line, either because the document has no row or because it has no
// lines. The lines are made to follow the header first, so the row read belongs to the document
// shown.
ClaveLinea lineaActual(TDatos& datos, const TipoDocumento& tipo)
{
    if (!conFila(cabecera(datos, tipo)))
        return {};
    seguirLineas(datos, tipo);
    db::Table& filas = lineas(datos, tipo);
    if (!conFila(filas))
        return {};
    ClaveLinea clave;
    // The values go in primary key order, so the key works for any of the line tables, however
    // many fields theirs has.
    for (const QString& campo : filas.definition().primaryKey)
        clave << filas.FieldByName(campo)->Value();
    return clave;
}

// ---- material orders ----

bool pedidoAceptado(TDatos& datos)
{
    db::Table& pedidos = *datos.PedidoArticulo;
    if (!conFila(pedidos))
        return false;
    // Reads the stored flag again by order number instead of using the loaded row, which may be
    // older than another workstation's acceptance. An order not found gives an empty value, hence
    // false.
    return leerAparte(pedidos, {datos.PedidoArticuloNUMERO_PEDIDO->Value()}, {QStringLiteral("ACEPTADO")})
               .value(0)
               .toString() == kSi;
}

Efecto anadirLineaPedido(TDatos& datos, const QVariant& codigo, const ValoresLinea& valores)
{
    return enPedidoAbierto(datos, nullptr, [&](Documento& pedido) {
        // Looked up before anadirLinea, so an unknown material is refused with no row begun.
        const std::optional<QString> descripcion = descripcionMaterial(datos, codigo);
        if (!descripcion)
            return Efecto::SinMaterial;
        const double importe = importeDe(valores);
        anadirLinea(pedido, pedidoMaterial(), codigo, *descripcion);
        ponerValores(pedido.lineas, valores, importe);
        pedido.lineas.Post();
        sumarTotal(pedido, importe);
        return Efecto::Hecho;
    });
}

Efecto modificarLineaPedido(TDatos& datos, const ClaveLinea& linea, const ValoresLinea& valores)
{
    return enPedidoAbierto(datos, &linea, [&](Documento& pedido) {
        // Taken before ponerValores overwrites it; the total then moves by the difference. Going
        // from three units to two at 10.00, 10% discount and 21% VAT changes 32.67 to 21.78, so
        // the total moves by -10.89.
        const double anterior = valorLinea(pedido, "IMPORTE");
        const double importe = importeDe(valores);
        ponerValores(pedido.lineas, valores, importe);
        pedido.lineas.Post();
        sumarTotal(pedido, importe - anterior);
        return Efecto::Hecho;
    });
}

Efecto borrarLineaPedido(TDatos& datos, const ClaveLinea& linea)
{
    return enPedidoAbierto(datos, &linea, [&](Documento& pedido) {
        // The amount comes from the line itself, so the total is corrected before the row is
        // deleted.
        sumarTotal(pedido, -valorLinea(pedido, "IMPORTE"));
        pedido.lineas.Delete();
        return Efecto::Hecho;
    });
}

Efecto aceptarPedido(TDatos& datos)
{
    return enPedidoAbierto(datos, nullptr, [&](Documento& pedido) {
        // Once this is stored, enPedidoAbierto refuses further changes to the order, including a
        // second acceptance.
        datos.PedidoArticuloACEPTADO->setAsString(kSi);
        pedido.cabecera.Post();
        return Efecto::Hecho;
    });
}

// ---- goods entries ----

Efecto anadirLineaEntrada(TDatos& datos, const QVariant& codigo, const ValoresLinea& valores)
{
    return enTransaccion(datos, entradaMaterial(), nullptr, [&](Documento& entrada) {
        // The material is obtained before the line is begun: without one the entry is left as it
        // was. Line, material and total then change in the same transaction.
        const std::unique_ptr<FilaAparte> material = editarMaterial(datos, codigo);
        if (!material)
            return Efecto::SinMaterial;
        const double importe = importeDe(valores);
        anadirLinea(entrada, entradaMaterial(), codigo, (*material)["DESCRIPCION"].Value());
        ponerValores(entrada.lineas, valores, importe);
        entrada.lineas.Post();
        entrarMaterial(*material, valores.cantidad, valores.precio, valores.iva);
        sumarTotal(entrada, importe);
        return Efecto::Hecho;
    });
}

Efecto modificarLineaEntrada(TDatos& datos, const ClaveLinea& linea, const ValoresLinea& valores)
{
    return enTransaccion(datos, entradaMaterial(), &linea, [&](Documento& entrada) {
        const double importeAnterior = valorLinea(entrada, "IMPORTE");
        const double cantidadAnterior = valorLinea(entrada, "CANTIDAD");
        // Found by the code stored in the line, as a change does not alter the material. If it is
        // no longer a consumable this is null, and the line and total still change without
        // touching stock.
        const std::unique_ptr<FilaAparte> material =
            editarMaterial(datos, datos.EntradaArticulosLineasCODIGO_ARTICULO->Value());
        const double importe = importeDe(valores);
        ponerValores(entrada.lineas, valores, importe);
        entrada.lineas.Post();
        if (material)
            entrarMaterial(*material, valores.cantidad - cantidadAnterior, valores.precio, valores.iva);
        sumarTotal(entrada, importe - importeAnterior);
        return Efecto::Hecho;
    });
}

Efecto borrarLineaEntrada(TDatos& datos, const ClaveLinea& linea)
{
    return enTransaccion(datos, entradaMaterial(), &linea, [&](Documento& entrada) {
        // All the undoing reads the line's own fields, so Delete has to come last.
        sumarTotal(entrada, -valorLinea(entrada, "IMPORTE"));
        if (const std::unique_ptr<FilaAparte> material =
                editarMaterial(datos, datos.EntradaArticulosLineasCODIGO_ARTICULO->Value())) {
            sumar((*material)["EXISTENCIAS"], -valorLinea(entrada, "CANTIDAD"));
            (*material)["PRECIO"].setValue((*material)["PRECIO_ANTERIOR"].Value());
            material->guardar();
        }
        // A line that validarLinea created carries the order line it came from; clearing REALIZADO
        // there undoes its mark. Lines without an order number skip this.
        const QVariant pedido = datos.EntradaArticulosLineasNUMERO_PEDIDO->Value();
        if (!pedido.isNull() && !pedido.toString().trimmed().isEmpty()) {
            FilaAparte lineaPedido(*datos.PedidoArticulosLineas);
            if (lineaPedido.editar({pedido, datos.EntradaArticulosLineasAUTO_PEDIDO->Value()})) {
                lineaPedido["REALIZADO"].Clear();
                lineaPedido.guardar();
            }
        }
        entrada.lineas.Delete();
        return Efecto::Hecho;
    });
}

// Offers order lines from accepted orders of the entry's own supplier, compared by code. Without a
// current entry there is no supplier to compare with, so the list is empty.
std::vector<LineaPendiente> lineasPendientes(TDatos& datos)
{
    if (!conFila(*datos.EntradaArticulo))
        return {};
    const QString proveedor = datos.EntradaArticuloCODIGO_PROVEEDOR->AsString();
    return pendientesPorIndice(
        *datos.PedidoArticulosLineas, *datos.PedidoArticulo, false, [&proveedor](db::Table& pedido) {
            return pedido.FieldByName(QStringLiteral("ACEPTADO"))->AsString() == kSi &&
                   pedido.FieldByName(QStringLiteral("CODIGO_PROVEEDOR"))->AsString() == proveedor;
        });
}

bool validarLinea(TDatos& datos, const LineaPendiente& linea)
{
    return validarPendiente(
        datos, entradaMaterial(), *datos.PedidoArticulosLineas, linea,
        [&](Documento& entrada, FilaAparte& pedida) {
            anadirLinea(entrada, entradaMaterial(), pedida["CODIGO_ARTICULO"].Value(),
                        pedida["DESCRIPCION"].Value());
            // Figures are copied as the order holds them, the amount included, so it is not worked
            // out again with today's decimals.
            for (const char* campo : {"CANTIDAD", "PRECIO", "DESCUENTO", "IVA", "IMPORTE"})
                entrada.lineas.FieldByName(QString::fromLatin1(campo))->setValue(pedida[campo].Value());
            // These two fields are the link back to the order line, which borrarLineaEntrada later
            // uses to find it.
            datos.EntradaArticulosLineasNUMERO_PEDIDO->setValue(pedida["NUMERO_PEDIDO"].Value());
            datos.EntradaArticulosLineasAUTO_PEDIDO->setValue(pedida["AUTO"].Value());
            entrada.lineas.Post();
            // An ordered material that is not a consumable still gets its entry line and counts in
            // the total; just the stock and price update is skipped.
            if (const std::unique_ptr<FilaAparte> material =
                    editarMaterial(datos, pedida["CODIGO_ARTICULO"].Value()))
                entrarMaterial(*material, comoNumero(pedida["CANTIDAD"]), comoNumero(pedida["PRECIO"]),
                               pedida["IVA"].Value());
            sumarTotal(entrada, comoNumero(pedida["IMPORTE"]));
        });
}

// ---- material outputs ----

Efecto anadirLineaSalida(TDatos& datos, const QVariant& codigo, int cantidad, const QString& doctor)
{
    return enTransaccion(datos, salidaMaterial(), nullptr, [&](Documento& salida) {
        const std::unique_ptr<FilaAparte> material = editarMaterial(datos, codigo);
        if (!material)
            return Efecto::SinMaterial;
        anadirLinea(salida, salidaMaterial(), codigo, (*material)["DESCRIPCION"].Value());
        datos.SalidasArticulosLineasCANTIDAD->setAsInteger(cantidad);
        datos.SalidasArticulosLineasDOCTOR->setAsString(doctor);
        salida.lineas.Post();
        // Outputs carry no price, so the document's total counts units: the same quantity leaves
        // the stock and is added to the total.
        sumar((*material)["EXISTENCIAS"], -cantidad);
        material->guardar();
        sumarTotal(salida, cantidad);
        return Efecto::Hecho;
    });
}

Efecto modificarLineaSalida(TDatos& datos, const ClaveLinea& linea, int cantidad, const QString& doctor)
{
    return enTransaccion(datos, salidaMaterial(), &linea, [&](Documento& salida) {
        // Measured against the stored quantity before it is overwritten. From 5 units to 8 the
        // difference is 3: stock falls by 3 and the total rises by 3. From 8 to 5 both signs turn
        // round.
        const double diferencia = cantidad - valorLinea(salida, "CANTIDAD");
        const std::unique_ptr<FilaAparte> material =
            editarMaterial(datos, datos.SalidasArticulosLineasCODIGO_ARTICULO->Value());
        datos.SalidasArticulosLineasCANTIDAD->setAsInteger(cantidad);
        datos.SalidasArticulosLineasDOCTOR->setAsString(doctor);
        salida.lineas.Post();
        if (material) {
            sumar((*material)["EXISTENCIAS"], -diferencia);
            material->guardar();
        }
        sumarTotal(salida, diferencia);
        return Efecto::Hecho;
    });
}

Efecto borrarLineaSalida(TDatos& datos, const ClaveLinea& linea)
{
    return enTransaccion(datos, salidaMaterial(), &linea, [&](Documento& salida) {
        // Kept in a variable because it is used twice, taken off the total and given back to the
        // stock. The material may be gone, in which case the line is deleted all the same.
        const double cantidad = valorLinea(salida, "CANTIDAD");
        sumarTotal(salida, -cantidad);
        if (const std::unique_ptr<FilaAparte> material =
                editarMaterial(datos, datos.SalidasArticulosLineasCODIGO_ARTICULO->Value())) {
            sumar((*material)["EXISTENCIAS"], cantidad);
            material->guardar();
        }
        salida.lineas.Delete();
        return Efecto::Hecho;
    });
}

QStringList doctores(TDatos& datos)
{
    QStringList nombres;
    db::Database& base = datos.Doctores->database();
    // The ordering expression comes from the database object, so names sort by its rules for text
    // and not by plain column order.
    QSqlQuery q = base.exec(QStringLiteral("SELECT DOCTOR FROM Doctores ORDER BY %1")
                                .arg(base.sortExpression(QStringLiteral("DOCTOR"), db::FieldType::String)));
    while (q.next())
        nombres << q.value(0).toString();
    q.finish();
    return nombres;
}

} // namespace velmora::almacen
