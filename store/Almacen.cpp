/*
 * Creates, changes and deletes the store's documents through the shared tables of TDatos. A
 * TipoDocumento describes each kind of document, and the functions reach its tables, fields and
 * counter through that description, so the same code serves all five kinds. They act on the
 * header's current row, while seguirLineas() keeps the lines table on that document by a range; it
 * has to run before lines are counted, walked or deleted. Creating, deleting and changing the
 * supplier each run in a transaction whose commit comes last, and the latter two first put the
 * header in edit to see whether the order is accepted.
 */
#include "store/Almacen.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/RowExists.h"
#include "platform/db/Table.h"

#include <QDate>

namespace velmora::almacen {

namespace {

// The header and the lines both use this field name; the Proveedores table calls its own key
// CODIGO_PROVEEDORES.
const QString kCodigoProveedor = QStringLiteral("CODIGO_PROVEEDOR");
const QString kNombreProveedor = QStringLiteral("NOMBRE_PROVEEDOR");

// Filters `tabla` with `filtro` unless it already is. A table not open, or holding typing not yet
// stored, is left as it is.
void filtrar(db::Table& tabla, const QString& filtro)
{
    // A matching text with the filter switched off does not count as filtered: it goes on to be
    // switched on.
    if (!tabla.Active() || editando(tabla) || (tabla.Filtered() && tabla.Filter() == filtro))
        return;
    if (tabla.Filtered()) {
        tabla.setFilter(filtro);
    } else {
        // The text is set before switching on, so an older filter text is never applied in
        // between.
        tabla.setFilter(filtro);
        tabla.setFiltered(true);
    }
}

// Null means there is no current document: the header table is closed or has no rows.
QVariant numeroMostrado(TDatos& datos, const TipoDocumento& tipo)
{
    db::Table& documentos = cabecera(datos, tipo);
    if (!documentos.Active() || documentos.IsEmpty())
        return {};
    return documentos.FieldByName(tipo.numero)->Value();
}

bool mismoValor(const QVariant& a, const QVariant& b)
{
    // Two nulls are equal and a null differs from any code. Settling this first keeps nulls away
    // from QVariant's ==, which may tell nulls of different types apart.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

// The four characters count the number alone; the prefix comes on top of them.
QString numeroDocumento(qint64 contador)
{
    return PrefijoDocumento + numeroComoTexto(contador, 4);
}

// As text these codes sort in numeric order up to 99999; "100000" already sorts before "99999".
QString codigoCatalogo(qint64 contador)
{
    return numeroComoTexto(contador, 5);
}

// Built on the first call and kept for the rest of the program, so callers may hold the reference.
// The values are positional and must follow the order of TipoDocumento's fields; swapping two
// neighbouring strings would still compile. The tables are named by member pointers, so the
// description is not tied to one TDatos object.
const TipoDocumento& pedidoMaterial()
{
    static const TipoDocumento tipo{QStringLiteral("PedidoMaterial"),
                                    &TDatos::PedidoArticulo,
                                    &TDatos::PedidoArticuloSource,
                                    &TDatos::PedidoArticulosLineas,
                                    &TDatos::PedidoArticulosLineasSource,
                                    QStringLiteral("NUMERO_PEDIDO"),
                                    QStringLiteral("FECHA_PEDIDO"),
                                    QStringLiteral("NUMERO_PEDIDO"),
                                    true,
                                    kSoloFungibles,
                                    kSoloProveedores};
    return tipo;
}

// Sees the same articles and suppliers as a material order but takes its numbers from a counter of
// its own.
const TipoDocumento& entradaMaterial()
{
    static const TipoDocumento tipo{QStringLiteral("EntradaMaterial"),
                                    &TDatos::EntradaArticulo,
                                    &TDatos::EntradaArticuloSource,
                                    &TDatos::EntradaArticulosLineas,
                                    &TDatos::EntradaArticulosLineasSource,
                                    QStringLiteral("NUMERO_ENTRADA"),
                                    QStringLiteral("FECHA_ENTRADA"),
                                    QStringLiteral("NUMERO_ENTRADA"),
                                    true,
                                    kSoloFungibles,
                                    kSoloProveedores};
    return tipo;
}

// The `false` says the header names no supplier: the functions that set or clear one return true
// without touching anything. The supplier filter is still applied by ponerCondiciones().
const TipoDocumento& salidaMaterial()
{
    static const TipoDocumento tipo{QStringLiteral("SalidaMaterial"),
                                    &TDatos::SalidasArticulos,
                                    &TDatos::SalidasArticulosSource,
                                    &TDatos::SalidasArticulosLineas,
                                    &TDatos::SalidasArticulosLineasSource,
                                    QStringLiteral("NUMERO_SALIDA"),
                                    QStringLiteral("FECHA_SALIDA"),
                                    QStringLiteral("NUMERO_SALIDA"),
                                    false,
                                    kSoloFungibles,
                                    kSoloProveedores};
    return tipo;
}

// The number field is NUMERO_PEDIDO as in material orders, but the counter is NUM_PED_PROTESIS.
// The two kinds count separately, so the same number can appear in both header tables.
const TipoDocumento& pedidoProtesis()
{
    static const TipoDocumento tipo{QStringLiteral("PedidoProtesico"),
                                    &TDatos::PedidoProtesis,
                                    &TDatos::PedidoProtesisSource,
                                    &TDatos::PedidoProtesisLineas,
                                    &TDatos::PedidoProtesisLineasSource,
                                    QStringLiteral("NUMERO_PEDIDO"),
                                    QStringLiteral("FECHA_PEDIDO"),
                                    QStringLiteral("NUM_PED_PROTESIS"),
                                    true,
                                    kSoloProtesis,
                                    kSoloLaboratorios};
    return tipo;
}

// Here too the counter's field differs from the document's number field.
const TipoDocumento& entradaProtesis()
{
    static const TipoDocumento tipo{QStringLiteral("EntradaProtesico"),
                                    &TDatos::EntradaProtesis,
                                    &TDatos::EntradaProtesisSource,
                                    &TDatos::EntradaProtesisLineas,
                                    &TDatos::EntradaProtesisLineasSource,
                                    QStringLiteral("NUMERO_ENTRADA"),
                                    QStringLiteral("FECHA_ENTRADA"),
                                    QStringLiteral("NUM_ENT_PROTESIS"),
                                    true,
                                    kSoloProtesis,
                                    kSoloLaboratorios};
    return tipo;
}

// Applies the member pointer to `datos` and dereferences the table pointer found there, so TDatos
// must already have its tables. The table may be closed; callers that can meet that case test
// Active().
db::Table& cabecera(TDatos& datos, const TipoDocumento& tipo)
{
    return *(datos.*tipo.cabecera);
}

db::Table& lineas(TDatos& datos, const TipoDocumento& tipo)
{
    return *(datos.*tipo.lineas);
}

// Materiales and Proveedores are shared by every kind: going from a material to a prosthesis order
// replaces (FUNGIBLE='SI') with (FUNGIBLE<>'SI'). A table being edited keeps its old filter until
// a later call finds it free.
void ponerCondiciones(TDatos& datos, const TipoDocumento& tipo)
{
    filtrar(*datos.Materiales, tipo.filtroMateriales);
    filtrar(*datos.Proveedores, tipo.filtroProveedores);
    seguirLineas(datos, tipo);
}

void seguirLineas(TDatos& datos, const TipoDocumento& tipo)
{
    db::Table& filas = lineas(datos, tipo);
    if (!filas.Active())
        return;
    // Only the first part of the lines' key (number, auto-increment) is given. The same value as
    // start and end takes in all lines of that number.
    const QVariantList clave{numeroMostrado(datos, tipo)};
    // When the range is already right, nothing is touched: the current line stays where it is, and
    // a line in edit is not posted.
    if (filas.IndexName().isEmpty() && filas.rangeActive() && filas.rangeStart() == clave &&
        filas.rangeEnd() == clave)
        return;
    // A line left in edit is stored before its document's lines are chosen again.
    if (editando(filas))
        filas.Post();
    // A range applies to the index in use, so the table goes back to its primary key, the empty
    // index name, before the range is set.
    if (!filas.IndexName().isEmpty())
        filas.setIndexName(QString());
    filas.SetRange(clave, clave);
}

// The range comes first so that IsEmpty() speaks of this document alone. Moving the range can post
// a line left in edit.
bool tieneLineas(TDatos& datos, const TipoDocumento& tipo)
{
    seguirLineas(datos, tipo);
    db::Table& filas = lineas(datos, tipo);
    return filas.Active() && !numeroMostrado(datos, tipo).isNull() && !filas.IsEmpty();
}

QString nuevoDocumento(TDatos& datos, const TipoDocumento& tipo)
{
    db::Table& documentos = cabecera(datos, tipo);
    // Stores the typing in the current header before Append() leaves that row. This happens
    // outside the transaction, so it stays stored even if creating the new document fails.
    if (editando(documentos))
        documentos.Post();
    // Declared before the transaction, so the claim on the counters is destroyed after the
    // transaction has ended.
    ReclamoTabla contadores(*datos.ContadoresDental, tipo.formulario);
    db::TransactionGuard transaccion(*datos.Database1, {&documentos, &*contadores});
    QString numero;
    // Each pass takes another number from the counter. If 12 is already used by some document, the
    // loop goes on with the next one.
    do
        numero = numeroDocumento(tomarNumero(*contadores, tipo.contador));
    while (db::rowExists(documentos, tipo.numero, numero));
    documentos.Append();
    documentos.FieldByName(tipo.numero)->setAsString(numero);
    documentos.FieldByName(tipo.fecha)->setAsDate(QDate::currentDate());
    documentos.Post();
    // An exception before this point leaves neither the new header nor the advanced counter
    // stored.
    transaccion.commit();
    return numero;
}

// Reads with SQL instead of searching the Proveedores table, so the filter and current row of that
// table neither matter nor change.
QVariant nombreProveedor(TDatos& datos, const QVariant& codigo)
{
    if (codigo.isNull())
        return {};
    return datos.Database1->scalar(
        QStringLiteral("SELECT DESCRIPCION FROM Proveedores WHERE CODIGO_PROVEEDORES = ?"), {codigo});
}

namespace {

// Whether the header's row is an accepted order (only orders have ACEPTADO).
bool aceptado(db::Table& documentos)
{
    const db::Field* marca = documentos.FindField(QStringLiteral("ACEPTADO"));
    // Kinds without the field give a null `marca` and are never accepted; any text other than "SI"
    // also counts as not accepted.
    return marca && marca->AsString() == QLatin1String("SI");
}

// Stores the header's supplier (cleared first with `quitar`) with its name, and its code on every
// line, in one transaction, unless the header is an accepted order (false).
bool guardarProveedor(TDatos& datos, const TipoDocumento& tipo, bool quitar)
{
    db::Table& documentos = cabecera(datos, tipo);
    db::Table& filas = lineas(datos, tipo);
    // Done before the transaction: a line left in edit is stored on its own, and the loop below
    // meets only this document's lines.
    seguirLineas(datos, tipo);
    try {
        db::TransactionGuard transaccion(*datos.Database1, {&documentos, &filas});
        // Editing takes the record lock and reads the row again: an order accepted at another
        // workstation is seen as accepted.
        if (!editando(documentos))
            documentos.Edit();
        // Cancel() drops the typed supplier along with the edit; returning without commit() leaves
        // nothing written.
        if (aceptado(documentos)) {
            documentos.Cancel();
            return false;
        }
        db::Field* codigo = documentos.FieldByName(kCodigoProveedor);
        if (quitar)
            codigo->Clear();
        // Read after the optional Clear(), so when removing it is null, and the name and the code
        // on every line become null too.
        const QVariant elegido = codigo->Value();
        documentos.FieldByName(kNombreProveedor)->setValue(nombreProveedor(datos, elegido));
        documentos.Post();
        // The loop moves the cursor of a table the windows share, so the row it stood on is kept
        // across it.
        db::CursorState lineaMostrada(filas, db::CursorState::KeepRow);
        db::Field* codigoLinea = filas.FieldByName(kCodigoProveedor);
        // The supplier code is not part of the lines' key, so posting does not move a line within
        // the range and each one is visited once.
        for (filas.First(); !filas.Eof(); filas.Next()) {
            filas.Edit();
            codigoLinea->setValue(elegido);
            filas.Post();
        }
        // When something above throws, the guard is destroyed before the handler below runs, so
        // the transaction is already over when the header's edit is cancelled.
        transaccion.commit();
    } catch (...) {
        // The header shows what is stored, not a supplier that was not.
        if (editando(documentos))
            documentos.Cancel();
        throw;
    }
    return true;
}

} // namespace

// True means the change was not refused, which includes having nothing to do. False comes only
// from an accepted order.
bool ponerProveedor(TDatos& datos, const TipoDocumento& tipo, const QVariant& codigoAnterior)
{
    db::Table& documentos = cabecera(datos, tipo);
    if (!tipo.proveedor || documentos.IsEmpty())
        return true;
    // With an unchanged code the header is left as it is, still in edit if it was.
    if (mismoValor(documentos.FieldByName(kCodigoProveedor)->Value(), codigoAnterior))
        return true;
    return guardarProveedor(datos, tipo, false);
}

// The edit buffer already holds the picked code, so the earlier one is read from the database with
// SQL. Table and field names cannot be bound as parameters and go into the text; the document's
// number is bound.
bool elegirProveedor(TDatos& datos, const TipoDocumento& tipo)
{
    db::Table& documentos = cabecera(datos, tipo);
    if (!tipo.proveedor || documentos.IsEmpty() || !editando(documentos))
        return true;
    // The stored row cannot change meanwhile: the edit holds its record lock.
    const QVariant guardado =
        datos.Database1->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                    .arg(kCodigoProveedor, documentos.definition().name, tipo.numero),
                                {documentos.FieldByName(tipo.numero)->Value()});
    // Picking the supplier that is already stored gives equal codes, and nothing is written.
    return ponerProveedor(datos, tipo, guardado);
}

// Makes no comparison with an earlier code: a header without a supplier is also written again, and
// its lines are brought to null with it.
bool quitarProveedor(TDatos& datos, const TipoDocumento& tipo)
{
    db::Table& documentos = cabecera(datos, tipo);
    if (!tipo.proveedor || documentos.IsEmpty())
        return true;
    return guardarProveedor(datos, tipo, true);
}

bool borrarDocumento(TDatos& datos, const TipoDocumento& tipo)
{
    db::Table& documentos = cabecera(datos, tipo);
    if (documentos.IsEmpty())
        return true;
    // Ends any typing first, so the Edit() below starts afresh and reads the stored row. This post
    // is outside the transaction and remains even when the delete is refused.
    if (editando(documentos))
        documentos.Post();
    db::Table& filas = lineas(datos, tipo);
    // The deletion below works on the rows the table shows, so this range is what keeps other
    // documents' lines out of it.
    seguirLineas(datos, tipo);
    db::TransactionGuard transaccion(*datos.Database1, {&documentos, &filas});
    // The header's record lock is taken first and the row read again under it, so an order
    // another workstation accepted while the question was open is seen accepted, and no one can
    // accept it until the delete is over.
    documentos.Edit();
    if (aceptado(documentos)) {
        documentos.Cancel();
        return false;
    }
    // The lines go while the header still exists and is held in edit; the header goes last.
    borrarFilasVisibles(filas);
    documentos.Delete();
    transaccion.commit();
    return true;
}

// The "2" follows the name without a space: "Impreso Pedido Material" gives "Impreso Pedido
// Material2.rtm" when checkEmpresa is true.
QString plantillaDocumento(const QString& nombre, bool checkEmpresa)
{
    return nombre + (checkEmpresa ? QStringLiteral("2.rtm") : QStringLiteral(".rtm"));
}

} // namespace velmora::almacen
