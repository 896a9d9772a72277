#pragma once

// What the store's line operations share: rows edited apart from the shared cursors, and one
// line operation on the shown document as one unit of work. Used by the material and the
// prosthesis lines only.
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "store/Almacen.h"
#include "store/LineasAlmacen.h"

#include <QSqlQuery>

#include <QHash>

#include <algorithm>
#include <functional>
#include <vector>

namespace velmora::almacen::detalle {

inline const QString kSi = QStringLiteral("SI");

inline bool conFila(db::Table& tabla)
{
    return tabla.Active() && !tabla.IsEmpty();
}

// One row of a shared table edited through a cursor of its own, found by its key: the shared
// cursor keeps its index, range, filter and row. Editing takes the row's record lock and reads
// the row again under it; inside a transaction the lock lasts until the transaction ends.
class FilaAparte
{
public:
    explicit FilaAparte(db::Table& compartida) : m_tabla(compartida.database(), compartida.definition())
    {
        m_tabla.Open();
    }
    ~FilaAparte()
    {
        try {
            if (editando(m_tabla))
                m_tabla.Cancel();
        } catch (const std::exception&) {
            // The work that failed reports its own error; its transaction drops the edit anyway.
        }
    }
    FilaAparte(const FilaAparte&) = delete;
    FilaAparte& operator=(const FilaAparte&) = delete;

    // Stands on the row with key `clave` and starts editing it; false when there is none.
    bool editar(const QVariantList& clave)
    {
        if (!m_tabla.FindKey(clave))
            return false;
        m_tabla.Edit();
        return true;
    }
    db::Field& operator[](const char* campo) { return *m_tabla.FieldByName(QString::fromLatin1(campo)); }
    void guardar() { m_tabla.Post(); }

private:
    db::Table m_tabla;
};

// Fields `resultado` of the row of `compartida`'s table with primary key `clave`, read through a
// cursor of its own (the shared one may be filtered or ranged); empty when there is none.
inline QVariantList leerAparte(db::Table& compartida, const QVariantList& clave, const QStringList& resultado)
{
    db::Table propia(compartida.database(), compartida.definition());
    propia.Open();
    QVariantList valores;
    if (propia.FindKey(clave))
        for (const QString& campo : resultado)
            valores << propia.FieldByName(campo)->Value();
    return valores;
}

// The shared cursor shows again what was stored through another one.
inline void releer(db::Table& tabla)
{
    if (tabla.Active() && tabla.State() == db::DataSetState::Browse && !tabla.IsEmpty())
        tabla.Refresh();
}

// Stores typing the header holds, so the work starts from what the window shows.
inline void guardarTecleado(db::Table& tabla)
{
    if (editando(tabla))
        tabla.Post();
}

inline double comoNumero(const db::Field& campo)
{
    return campo.IsNull() ? 0.0 : campo.AsFloat();
}

inline void sumar(db::Field& campo, double cantidad)
{
    campo.setAsFloat(comoNumero(campo) + cantidad);
}

// The document shown, its lines following it, ready for a line operation: false when there is
// no document.
inline bool prepararDocumento(TDatos& datos, const TipoDocumento& tipo)
{
    db::Table& documentos = cabecera(datos, tipo);
    if (!conFila(documentos))
        return false;
    guardarTecleado(documentos);
    seguirLineas(datos, tipo);
    guardarTecleado(lineas(datos, tipo));
    return true;
}

// What one line operation works on: the document's header and lines, both edited under their
// record locks (the lines only when the operation is on one line, standing on it), in the unit of
// work.
struct Documento
{
    db::Table& cabecera;
    db::Table& lineas;
};

// Runs `trabajo` on the document shown as one unit of work: the header edited under its record
// lock first, so what `trabajo` adds to is what is stored, and every write kept only when it
// returns Hecho. Given a line's key (`linea` not null) the work is on that line only: an empty key
// is no line (SinDocumento); else the document must be the line's, and the lines cursor is put on
// the line by its key and edited under its record lock; when it is no longer stored (another
// workstation deleted it or its document) the work does not run, nothing is written, LineaBorrada
// tells it and the cursors show what is stored. The shared Materiales and order lines then show
// what was stored through cursors of their own.
template <class Trabajo>
Efecto enTransaccion(TDatos& datos, const TipoDocumento& tipo, const ClaveLinea* linea, Trabajo trabajo)
{
    const bool conLinea = linea != nullptr;
    if (conLinea && linea->isEmpty())
        return Efecto::SinDocumento;
    if (!prepararDocumento(datos, tipo))
        return conLinea ? Efecto::LineaBorrada : Efecto::SinDocumento;
    Documento documento{cabecera(datos, tipo), lineas(datos, tipo)};
    if (conLinea && documento.cabecera.FieldByName(tipo.numero)->Value() != linea->first())
        return Efecto::LineaBorrada;
    {
        db::TransactionGuard transaccion(*datos.Database1, {&documento.cabecera, &documento.lineas});
        try {
            documento.cabecera.Edit();
            if (conLinea) {
                if (!documento.lineas.FindKey(*linea)) {
                    transaccion.rollback();
                    return Efecto::LineaBorrada;
                }
                documento.lineas.Edit();
            }
        } catch (const db::EDBEngineError& error) {
            if (!conLinea || !db::isRecordDeleted(error))
                throw;
            transaccion.rollback();
            return Efecto::LineaBorrada;
        }
        const Efecto efecto = trabajo(documento);
        if (efecto != Efecto::Hecho)
            return efecto;
        transaccion.commit();
    }
    releer(*datos.Materiales);
    releer(*datos.PedidoArticulosLineas);
    releer(*datos.PedidoProtesisLineas);
    return Efecto::Hecho;
}

// Appends a line to the document's lines with the header's number (and supplier, when the kind
// has one) and the material's code and description.
inline void anadirLinea(Documento& documento, const TipoDocumento& tipo, const QVariant& codigo,
                        const QVariant& descripcion)
{
    documento.lineas.Append();
    documento.lineas.FieldByName(tipo.numero)->setValue(documento.cabecera.FieldByName(tipo.numero)->Value());
    if (tipo.proveedor)
        documento.lineas.FieldByName(QStringLiteral("CODIGO_PROVEEDOR"))
            ->setValue(documento.cabecera.FieldByName(QStringLiteral("CODIGO_PROVEEDOR"))->Value());
    documento.lineas.FieldByName(QStringLiteral("CODIGO_ARTICULO"))->setValue(codigo);
    documento.lineas.FieldByName(QStringLiteral("DESCRIPCION"))->setValue(descripcion);
}

// Adds `cantidad` to the header's TOTAL and stores the header.
inline void sumarTotal(Documento& documento, double cantidad)
{
    sumar(*documento.cabecera.FieldByName(QStringLiteral("TOTAL")), cantidad);
    documento.cabecera.Post();
}

inline double valorLinea(Documento& documento, const char* campo)
{
    return comoNumero(*documento.lineas.FieldByName(QString::fromLatin1(campo)));
}

// The pending order lines `q` reads, each row (order number, AUTO, article, description[,
// patient]), in the order of the orders' key and then line by line.
inline std::vector<LineaPendiente> leerPendientes(QSqlQuery& q, bool conPaciente)
{
    std::vector<LineaPendiente> pendientes;
    while (q.next())
        pendientes.push_back({q.value(0).toString(), q.value(2).toString(), q.value(3).toString(),
                              conPaciente ? q.value(4).toString() : QString(), q.value(1).toLongLong()});
    q.finish();
    std::sort(pendientes.begin(), pendientes.end(), [](const LineaPendiente& a, const LineaPendiente& b) {
        const int orden = db::spanishCompare(a.pedido, b.pedido);
        return orden != 0 ? orden < 0 : a.autoLinea < b.autoLinea;
    });
    return pendientes;
}

// The pending lines of the order lines `lineas` (REALIZADO other than "SI", null included) whose
// order in `pedidos` passes `delPedido`, as leerPendientes orders them. The lines are found
// through their INDICE_PENDIENTES (few pending among all the lines ever ordered), then each
// order is read once by its key: the cost follows the pending lines, not the stored ones.
inline std::vector<LineaPendiente> pendientesPorIndice(db::Table& lineas, db::Table& pedidos,
                                                       bool conPaciente,
                                                       const std::function<bool(db::Table&)>& delPedido)
{
    db::Database& base = lineas.database();
    const QString realizado = base.sortExpression(QStringLiteral("REALIZADO"), db::FieldType::String);
    // No ORDER BY: the planner would walk another index in that order instead.
    QSqlQuery q =
        base.exec(QStringLiteral("SELECT NUMERO_PEDIDO, %2, CODIGO_ARTICULO, DESCRIPCION%3 FROM %4 "
                                 "WHERE %1 < ? OR %1 > ?")
                      .arg(realizado, base.identifier(QStringLiteral("AUTO")),
                           conPaciente ? QStringLiteral(", PACIENTE") : QString(), lineas.definition().name),
                  {kSi, kSi});
    std::vector<LineaPendiente> leidas = leerPendientes(q, conPaciente);

    db::Table cabeceras(pedidos.database(), pedidos.definition());
    cabeceras.Open();
    QHash<QString, bool> validos;
    std::vector<LineaPendiente> pendientes;
    for (LineaPendiente& linea : leidas) {
        auto encontrado = validos.find(linea.pedido);
        if (encontrado == validos.end())
            encontrado =
                validos.insert(linea.pedido, cabeceras.FindKey({linea.pedido}) && delPedido(cabeceras));
        if (*encontrado)
            pendientes.push_back(std::move(linea));
    }
    return pendientes;
}

// Validates `linea` into the document of `tipo` shown: the order line of `pedidas` (an order lines
// table) with the key the list gave, (NUMERO_PEDIDO, AUTO), in one unit of work under its record
// lock. `copiar(documento, pedida)` makes the document's line from it, which is then marked "SI".
// False when that line is not pending any longer (validated meanwhile, or deleted): nothing is
// written. Another line of the same order and article is never validated in its place.
template <class Copiar>
bool validarPendiente(TDatos& datos, const TipoDocumento& tipo, db::Table& pedidas,
                      const LineaPendiente& linea, Copiar copiar)
{
    if (!conFila(cabecera(datos, tipo)))
        return false;
    const Efecto efecto = enTransaccion(datos, tipo, nullptr, [&](Documento& documento) {
        FilaAparte pedida(pedidas);
        if (!pedida.editar({linea.pedido, linea.autoLinea}) || pedida["REALIZADO"].AsString() == kSi)
            return Efecto::SinDocumento;
        copiar(documento, pedida);
        pedida["REALIZADO"].setAsString(kSi);
        pedida.guardar();
        return Efecto::Hecho;
    });
    return efecto == Efecto::Hecho;
}

} // namespace velmora::almacen::detalle
