#pragma once

#include <QString>
#include <QVariant>

namespace velmora {

class TDatos;

namespace db {
class DataSource;
class Table;
} // namespace db

// The rules the store's windows share, as functions of the data module that tests run without a
// window: the numbers of new documents and the codes of new articles and suppliers, the kinds of
// article and supplier each document sees, a document's header and its lines, the header's
// supplier and the deletion of a whole document.
namespace almacen {

// The filters that tell the kinds apart: consumables ("SI") from prostheses (empty), plain
// suppliers (empty) from prosthesis laboratories ("SI").
inline const QString kSoloFungibles = QStringLiteral("(FUNGIBLE='SI')");
inline const QString kSoloProtesis = QStringLiteral("(FUNGIBLE<>'SI')");
inline const QString kSoloProveedores = QStringLiteral("(LABORATORIOS<>'SI')");
inline const QString kSoloLaboratorios = QStringLiteral("(LABORATORIOS='SI')");

// The text of a new document's number: PrefijoDocumento followed by the counter's value, filled
// on the left with "0" to at least four characters (7 gives "0007", 12345 gives "12345").
QString numeroDocumento(qint64 contador);
// The text of a new article's or supplier's code: the counter's value filled on the left with
// "0" to at least five characters (42 gives "00042", 100000 gives "100000").
QString codigoCatalogo(qint64 contador);

// One kind of store document: its header and lines tables, the fields that number and date it,
// its counter, whether its header names a supplier, and the kinds of article and supplier it sees.
struct TipoDocumento
{
    QString formulario;                      // the name its window claims tables under
    db::Table* TDatos::*cabecera;            // one row per document, keyed by its number
    db::DataSource* TDatos::*fuenteCabecera; // the header's data source
    db::Table* TDatos::*lineas;              // its lines, keyed by (number, auto-increment)
    db::DataSource* TDatos::*fuenteLineas;
    QString numero;   // the number field of the header and of the lines
    QString fecha;    // the header's date field
    QString contador; // the field of ContadoresDental that numbers it
    bool proveedor;   // the header names a supplier (CODIGO_PROVEEDOR, NOMBRE_PROVEEDOR)
    QString filtroMateriales;
    QString filtroProveedores;
};

const TipoDocumento& pedidoMaterial();
const TipoDocumento& entradaMaterial();
const TipoDocumento& salidaMaterial();
const TipoDocumento& pedidoProtesis();
const TipoDocumento& entradaProtesis();

db::Table& cabecera(TDatos& datos, const TipoDocumento& tipo);
db::Table& lineas(TDatos& datos, const TipoDocumento& tipo);

// Gives the shared tables the conditions a window of `tipo` works with: Materiales and
// Proveedores filtered to its kinds, its lines limited to the header's current document. Only
// what differs is set, so a window can call it whenever another window may have changed them.
// Tables that are not open are left alone.
void ponerCondiciones(TDatos& datos, const TipoDocumento& tipo);
// Limits the lines to the header's current document (none when the header has no row).
void seguirLineas(TDatos& datos, const TipoDocumento& tipo);
// Whether the header's current document has lines.
bool tieneLineas(TDatos& datos, const TipoDocumento& tipo);

// Creates a document: takes the next number from its counter (a number some document already
// carries is passed over), appends the header with that number and today's date and stores it,
// all in one transaction. The header stands on the new document. Returns its number.
QString nuevoDocumento(TDatos& datos, const TipoDocumento& tipo);

// The name of supplier `codigo` (null when there is no such supplier or no code).
QVariant nombreProveedor(TDatos& datos, const QVariant& codigo);
// Stores a change of the header's supplier: when the code the header holds (in its edit buffer, or
// as stored) is not `codigoAnterior` (the code the document had before), the header with that code
// and the name of the supplier it names (empty without one), and the code on every line of the
// document, in one transaction. With the same code nothing is written: a document keeps the name
// it copied, also of a supplier since deleted. An accepted order (as stored, read under its record
// lock) keeps its supplier: the header's typing is dropped and false returned. Whatever fails
// leaves the header as stored and the error goes on.
bool ponerProveedor(TDatos& datos, const TipoDocumento& tipo, const QVariant& codigoAnterior);
// The supplier just picked in a supplier field, whose code the header's edit buffer holds: stored
// by ponerProveedor against the code stored before the pick. Nothing when the header is not being
// edited (nothing was picked, or the pick was refused).
bool elegirProveedor(TDatos& datos, const TipoDocumento& tipo);
// Clears the header's supplier code and name and its lines' code, in one transaction; false, and
// nothing written, for an accepted order.
bool quitarProveedor(TDatos& datos, const TipoDocumento& tipo);

// Deletes the header's current document with all its lines, in one transaction: when anything
// fails nothing is deleted and the error goes on. Nothing the document did to other tables is
// given back. False, and nothing deleted, for an order that is accepted as stored under the
// header's record lock (also when another workstation accepted it a moment before).
bool borrarDocumento(TDatos& datos, const TipoDocumento& tipo);

// The template file of a printed document: `nombre` ("Impreso Pedido Material") with "2" before
// ".rtm" for the layout without the practice's letterhead (CHECK_EMPRESA set).
QString plantillaDocumento(const QString& nombre, bool checkEmpresa);

} // namespace almacen

} // namespace velmora
