#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace velmora {

class TDatos;

// The lines of the store's documents and what each one does to the rest, as functions of the data
// module that tests run without a window: the order lines and the order's acceptance, the goods
// entry lines with the stock and prices they move, the validation of ordered lines into an entry,
// and the output lines that lower the stock.
//
// Every operation works on the document on which the header table stands and, for a change or a
// deletion, on the line of the key it is given, found again by that key under its record lock, and
// is one unit of work: the line, the
// material, the header and the order line it touches are all written or none is. Each row is
// edited under its record lock, read again under it, and the lock lasts until the work ends, so
// a total or a stock another workstation changed meanwhile is added to, never overwritten.
// Materiales and the order lines are written by key through cursors of their own: the shared
// tables keep the index, range, filter and row other windows gave them.
namespace almacen {

struct TipoDocumento;

// What a line operation came to.
enum class Efecto {
    Hecho,          // written
    PedidoAceptado, // the order is accepted (here or at another workstation): nothing written
    SinDocumento,   // there is no document
    SinMaterial,    // the chosen code is not a consumable of the catalogue: nothing written
    LineaBorrada,   // the line is no longer stored (deleted at another workstation, or its whole
                    // document): nothing written anywhere
};

// The key of one line of a document: the values of its lines table's primary key, the document's
// number and the line's own auto-increment number (never given twice). A change dialog keeps the
// key of the line it was opened on, the line deletion the key of the line its question named, and
// each writes to the line of that key or to nothing.
using ClaveLinea = QVariantList;
// The key of the line on which the lines of the document shown stand; empty when it has none.
ClaveLinea lineaActual(TDatos& datos, const TipoDocumento& tipo);

// A typed quantity, discount or VAT as stored: the nearest whole number, a half to the even one.
int numeroEntero(double tecleado);

// The amount of a valued line: net = Q × P − Q × P × D / 100, gross = net + net × V / 100, cut to
// `decimales` decimals: a positive amount rounds on its stored value, a fraction above the half
// going up (TDatos::Redondear), a negative one is truncated toward zero. 2 × 10.00 with 5 %
// discount and 16 % VAT gives 22.04.
double importeLinea(int cantidad, double precio, int descuento, int iva, int decimales);

// The decimals amounts are rounded to: 3 with the three-decimal switch, else 2. The line dialogs
// set NumeroDecimales to it.
int decimalesImporte();

// What the person gives a valued line (orders and entries).
struct ValoresLinea
{
    int cantidad = 0;
    double precio = 0;
    int descuento = 0;
    int iva = 0;
};

// A material's figures the add-line dialogs start from: quantity 1, its price, no discount, its
// VAT. Empty when `codigo` is not a consumable of the catalogue.
std::optional<ValoresLinea> valoresMaterial(TDatos& datos, const QVariant& codigo);

// ---- material orders ----

// Whether the order shown is accepted, as stored.
bool pedidoAceptado(TDatos& datos);
// Appends a line of material `codigo` to the order shown and adds its amount to the order's
// TOTAL.
Efecto anadirLineaPedido(TDatos& datos, const QVariant& codigo, const ValoresLinea& valores);
// Gives the order's line `linea` `valores`, its amount computed again, and moves the order's TOTAL
// by the difference of the amounts.
Efecto modificarLineaPedido(TDatos& datos, const ClaveLinea& linea, const ValoresLinea& valores);
// Deletes the order's line `linea` and takes its amount off the order's TOTAL.
Efecto borrarLineaPedido(TDatos& datos, const ClaveLinea& linea);
// Marks the order shown accepted ("SI").
Efecto aceptarPedido(TDatos& datos);

// ---- goods entries ----

// Appends a line of material `codigo` to the entry shown: the entry's TOTAL grows by its amount,
// the material's stock by its quantity, and the material takes the line's price (the price it had
// becomes its previous price) and VAT.
Efecto anadirLineaEntrada(TDatos& datos, const QVariant& codigo, const ValoresLinea& valores);
// Gives the entry's line `linea` `valores`: TOTAL and stock move by the differences, and the
// material takes the new price and VAT as on adding.
Efecto modificarLineaEntrada(TDatos& datos, const ClaveLinea& linea, const ValoresLinea& valores);
// Deletes the entry's line `linea`: TOTAL and stock go back by its amount and quantity, the
// material's price goes back to its previous price, and the order line it was validated from is
// pending again.
Efecto borrarLineaEntrada(TDatos& datos, const ClaveLinea& linea);

// An order line that waits for an entry: what the validation dialog lists and hands back.
struct LineaPendiente
{
    QString pedido;       // NUMERO_PEDIDO
    QString articulo;     // CODIGO_ARTICULO
    QString descripcion;  // DESCRIPCION
    QString paciente;     // PACIENTE (prosthesis order lines only)
    qint64 autoLinea = 0; // AUTO: with the order's number, the key of the very line listed
};

// The pending lines (REALIZADO not "SI", blank included) of the accepted orders whose supplier is
// the entry's (orders without supplier for an entry without one), by order number and line.
std::vector<LineaPendiente> lineasPendientes(TDatos& datos);
// Validates `linea` into the entry shown: the order line of its key (NUMERO_PEDIDO, AUTO), when it
// is still pending once its record lock is taken, becomes an entry line with its quantity, price,
// discount, VAT and amount, which moves TOTAL, stock and prices as a typed line does, and is
// marked done. Another line of the same order and article is never taken for it. False when the
// line is not pending any longer (another workstation validated it meanwhile, or it is gone):
// nothing is written.
bool validarLinea(TDatos& datos, const LineaPendiente& linea);

// ---- material outputs ----

// Appends a line of `cantidad` units of material `codigo` taken by `doctor` to the output shown:
// its TOTAL grows and the stock falls by the quantity (it may become negative).
Efecto anadirLineaSalida(TDatos& datos, const QVariant& codigo, int cantidad, const QString& doctor);
// Gives the output's line `linea` a new quantity and doctor: TOTAL and stock move by the
// difference of the quantities.
Efecto modificarLineaSalida(TDatos& datos, const ClaveLinea& linea, int cantidad, const QString& doctor);
// Deletes the output's line `linea`: TOTAL falls and the stock rises by its quantity.
Efecto borrarLineaSalida(TDatos& datos, const ClaveLinea& linea);

// Every user, by name, for the outputs' "Doctor" fields: read apart from the shared Doctores,
// which stays limited to the logged-in user.
QStringList doctores(TDatos& datos);

} // namespace almacen

} // namespace velmora
