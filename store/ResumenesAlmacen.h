#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <utility>

namespace velmora {

class TDatos;

namespace report {
class Report;
}

namespace almacen {

// One member of the family of store document summaries: which documents it prints and how its
// window reads.
struct ClaseResumen
{
    const char* clase;      // the window's class, "TResumenPedidosMateriales"
    const char* titulo;     // the window's title
    const char* cabecera;   // header table
    const char* lineas;     // line table
    const char* numero;     // the document number that links lines to header
    const char* auto_;      // the lines' second key field (line order)
    const char* fecha;      // the header's date field
    bool proveedores;       // ranged by supplier or laboratory (every member but outputs)
    bool protesis;          // articles are prostheses and suppliers laboratories
    bool tresDecimales;     // money with three decimals under the three-decimal switch
    const char* plantilla;  // template with the practice's letterhead
    const char* plantilla2; // template without it (CHECK_EMPRESA set)
    const char* mostrar;    // caption of the "show the lines" box
    const char* documento;  // "Pedido", "Entrada" or "Salida", for its information text
};

extern const ClaseResumen kResumenPedidosMateriales;
extern const ClaseResumen kResumenEntradasMateriales;
extern const ClaseResumen kResumenSalidasMateriales;
extern const ClaseResumen kResumenPedidosProtesicos;
extern const ClaseResumen kResumenEntradasProtesicos;

// What a summary prints: documents dated within [desde, hasta] whose supplier code is within
// [deProveedor, aProveedor] (members with suppliers), each with its lines whose article code is
// within [deArticulo, aArticulo]. Codes compare as text; every end is included.
struct RangoResumenAlmacen
{
    QDate desde;
    QDate hasta;
    QString deArticulo;
    QString aArticulo;
    QString deProveedor;
    QString aProveedor;
};

// The choices of the range combos, each read by its own query in code order: the articles of
// the member's kind (consumables: FUNGIBLE "SI"; prostheses: anything else, blank included) and
// its suppliers (plain suppliers: LABORATORIOS other than "SI", blank included; laboratories:
// "SI").
class RangosResumen
{
public:
    RangosResumen(TDatos& datos, const ClaseResumen& clase);

    db::Query& articulos() { return m_articulos; }
    db::Query& proveedores() { return m_proveedores; }
    db::DataSource* articulosSource() { return &m_fuenteArticulos; }
    db::DataSource* proveedoresSource() { return &m_fuenteProveedores; }
    // The first and the last code of each list: the ranges that hold every choice (empty texts
    // when the list has none).
    std::pair<QString, QString> extremosArticulos();
    std::pair<QString, QString> extremosProveedores();

private:
    db::Query m_articulos;
    db::Query m_proveedores;
    db::DataSource m_fuenteArticulos;
    db::DataSource m_fuenteProveedores;
};

// The documents and lines of one summary, read through queries of their own with bound values:
// the shared header and line tables keep their filters, ranges, indexes and links, so what
// prints does not depend on a document window left open behind.
class ResumenAlmacen
{
public:
    ResumenAlmacen(TDatos& datos, const ClaseResumen& clase);

    // Selects the documents of `rango`, ordered by number. False, as message 94 says, when no
    // header is in range or no line of any document has its article in range; a document whose
    // own lines all fall outside still prints, without lines.
    bool seleccionar(const RangoResumenAlmacen& rango);
    // Loads the member's template into `informe` (without letterhead when `sinMembrete`) over the
    // selected documents and the company row `empresas` stands on: the lines shown under every
    // document when `mostrarLineas` (else each opens in the preview by a click), money with three
    // decimals when `tres` and the member allows it, the two dates in the summary band.
    void preparar(report::Report& informe, db::Dataset& empresas, bool sinMembrete, bool mostrarLineas,
                  bool tres);

    const ClaseResumen& clase() const { return m_clase; }
    db::Query& cabeceras() { return m_cabeceras; }
    db::Query& lineas() { return m_lineas; }

private:
    TDatos& m_datos;
    const ClaseResumen& m_clase;
    db::Query m_cabeceras;
    db::Query m_lineas;
    db::DataSource m_fuente;
    RangoResumenAlmacen m_rango;
};

} // namespace almacen

} // namespace velmora
