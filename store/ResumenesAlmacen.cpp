/*
 * Picks the documents of a date range, with their lines in an article range, and hands both to a
 * report as master and detail. Five constant descriptors supply the table, column and template
 * names, so the same two classes serve orders, deliveries and issues. RangosResumen lists the
 * codes and gives the first and last of them; the chosen range goes to seleccionar, which must
 * return true before preparar binds the two queries. The lines query follows the header row the
 * report stands on, and the range that seleccionar keeps supplies the dates in the summary band.
 */
#include "store/ResumenesAlmacen.h"

#include "core/Datos.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"

namespace velmora::almacen {

// The three flags say, in order, whether headers are filtered by supplier, whether the articles
// are prostheses and whether amounts may take three decimals. The table and column names go into
// the SQL as they stand, so they must match the database.
const ClaseResumen kResumenPedidosMateriales{"TResumenPedidosMateriales",
                                             " Resumen de Pedidos de Materiales Fungibles",
                                             "PedidoArticulo",
                                             "PedidoArticulosLineas",
                                             "NUMERO_PEDIDO",
                                             "AUTO",
                                             "FECHA_PEDIDO",
                                             true,
                                             false,
                                             true,
                                             "Impreso Listado Resumen Pedidos Materiales.rtm",
                                             "Impreso Listado Resumen Pedidos Materiales2.rtm",
                                             "&Mostrar Líneas Pedido",
                                             "Pedido"};

const ClaseResumen kResumenEntradasMateriales{"TResumenEntradasMateriales",
                                              " Resumen de Entradas de Materiales Fungibles",
                                              "EntradaArticulo",
                                              "EntradaArticulosLineas",
                                              "NUMERO_ENTRADA",
                                              "AUTO",
                                              "FECHA_ENTRADA",
                                              true,
                                              false,
                                              true,
                                              "Impreso Listado Resumen Entradas Materiales.rtm",
                                              "Impreso Listado Resumen Entradas Materiales2.rtm",
                                              "&Mostrar Líneas Entrada",
                                              "Entrada"};

// With the supplier flag false, seleccionar adds no supplier condition and ignores the range's two
// supplier codes. The line key is CAMPO_AUTO here, not AUTO.
const ClaseResumen kResumenSalidasMateriales{"TResumenSalidasMateriales",
                                             " Resumen de Salidas de Materiales Fungibles",
                                             "SalidasArticulos",
                                             "SalidasArticulosLineas",
                                             "NUMERO_SALIDA",
                                             "CAMPO_AUTO",
                                             "FECHA_SALIDA",
                                             false,
                                             false,
                                             false,
                                             "Impreso Listado Resumen Salidas Materiales.rtm",
                                             "Impreso Listado Resumen Salidas Materiales2.rtm",
                                             "&Mostrar Líneas Salida",
                                             "Salida"};

// The second flag switches the choices to articles whose FUNGIBLE is not "SI" and to suppliers
// marked as laboratories. With the third false, preparar keeps the template's number formats even
// when `tres` is set.
const ClaseResumen kResumenPedidosProtesicos{"TResumenPedidosProtesicos",
                                             " Resumen de Pedidos de Prótesis",
                                             "PedidoProtesis",
                                             "PedidoProtesisLineas",
                                             "NUMERO_PEDIDO",
                                             "AUTO",
                                             "FECHA_PEDIDO",
                                             true,
                                             true,
                                             false,
                                             "Impreso Listado Resumen Pedidos Protesicos.rtm",
                                             "Impreso Listado Resumen Pedidos Protesicos2.rtm",
                                             "&Mostrar Líneas Pedido",
                                             "Pedido"};

const ClaseResumen kResumenEntradasProtesicos{"TResumenEntradasProtesicos",
                                              " Resumen de Entradas de Prótesis",
                                              "EntradaProtesis",
                                              "EntradaProtesisLineas",
                                              "NUMERO_ENTRADA",
                                              "AUTO",
                                              "FECHA_ENTRADA",
                                              true,
                                              true,
                                              false,
                                              "Impreso Listado Resumen Entradas Protesicos.rtm",
                                              "Impreso Listado Resumen Entradas Protesicos2.rtm",
                                              "&Mostrar Líneas Entrada",
                                              "Entrada"};

namespace {

// Serves the table, column, template and component names, which are plain ASCII; the accented
// titles and captions above do not pass through it.
QString latin(const char* texto)
{
    return QString::fromLatin1(texto);
}

// Reads the two end rows of a list, so the list must be ordered by its first column. Codes A1, B2
// and C3 give {A1, C3}; a single row gives its code twice, and an empty list gives two null
// strings.
std::pair<QString, QString> extremos(db::Query& lista)
{
    // The constructor of RangosResumen leaves the supplier list closed for a class without
    // suppliers; it is then opened here on first use.
    if (!lista.Active())
        lista.Open();
    if (lista.IsEmpty())
        return {};
    const QString campo = lista.Fields().front()->FieldName();
    lista.First();
    const QString primero = lista.FieldByName(campo)->AsString();
    lista.Last();
    const QString ultimo = lista.FieldByName(campo)->AsString();
    // Back to the first row, so that whatever follows the list through its data source is not left
    // on the last one.
    lista.First();
    return {primero, ultimo};
}

} // namespace

// --- range choices ------------------------------------------------------------------------

RangosResumen::RangosResumen(TDatos& datos, const ClaseResumen& clase)
    : m_articulos(*datos.Database1, QStringLiteral("Materiales")),
      m_proveedores(*datos.Database1, QStringLiteral("Proveedores")), m_fuenteArticulos(&m_articulos),
      m_fuenteProveedores(&m_proveedores)
{
    // The code first: extremos() reads it as the list's first column.
    m_articulos.setSQL(
        clase.protesis ? QStringLiteral("SELECT CODIGO, DESCRIPCION FROM Materiales WHERE FUNGIBLE IS NULL "
                                        "OR FUNGIBLE <> 'SI' ORDER BY CODIGO")
                       : QStringLiteral("SELECT CODIGO, DESCRIPCION FROM Materiales WHERE FUNGIBLE = 'SI' "
                                        "ORDER BY CODIGO"));
    // Blank flags are tested apart because in SQL NULL <> 'SI' is not true, and those rows would
    // drop out.
    m_proveedores.setSQL(clase.protesis ? QStringLiteral("SELECT CODIGO_PROVEEDORES, DESCRIPCION FROM "
                                                         "Proveedores WHERE LABORATORIOS = 'SI' ORDER BY "
                                                         "CODIGO_PROVEEDORES")
                                        : QStringLiteral("SELECT CODIGO_PROVEEDORES, DESCRIPCION FROM "
                                                         "Proveedores WHERE LABORATORIOS IS NULL OR "
                                                         "LABORATORIOS <> 'SI' ORDER BY CODIGO_PROVEEDORES"));
    m_articulos.Open();
    if (clase.proveedores)
        m_proveedores.Open();
}

std::pair<QString, QString> RangosResumen::extremosArticulos()
{
    return extremos(m_articulos);
}

std::pair<QString, QString> RangosResumen::extremosProveedores()
{
    return extremos(m_proveedores);
}

// --- the summary --------------------------------------------------------------------------

ResumenAlmacen::ResumenAlmacen(TDatos& datos, const ClaseResumen& clase)
    : m_datos(datos), m_clase(clase), m_cabeceras(*datos.Database1, latin(clase.cabecera)),
      m_lineas(*datos.Database1, latin(clase.lineas)), m_fuente(&m_cabeceras)
{
    // Each document's lines through the lines' key index (its expression, as the store has it),
    // the number coming from the header row the report stands on.
    const QString numero = datos.Database1->sortExpression(latin(clase.numero), db::FieldType::String);
    // For material orders %3 gives :NUMERO_PEDIDO, named like the header column so that the master
    // link can fill it; nothing here sets it by hand. The four values go in with one arg call, so
    // a % inside the sort expression is not taken for a placeholder.
    m_lineas.setSQL(QStringLiteral("SELECT * FROM %1 WHERE %2 = :%3 AND CODIGO_ARTICULO >= :DE_ARTICULO AND "
                                   "CODIGO_ARTICULO <= :A_ARTICULO ORDER BY %2, %4")
                        .arg(latin(clase.lineas), numero, latin(clase.numero), latin(clase.auto_)));
    m_lineas.setMasterSource(&m_fuente);
}

// False means that no header falls in the range, or that no line at all has an article in it. The
// new range is kept and the header query stays open either way; the lines open only on success.
bool ResumenAlmacen::seleccionar(const RangoResumenAlmacen& rango)
{
    m_rango = rango;
    // The lines depend on the header row, so they close before the headers do.
    m_lineas.Close();
    m_cabeceras.Close();
    // The dates through the headers' date index (its expression, as the store has it).
    const QString fecha = m_datos.Database1->sortExpression(latin(m_clase.fecha), db::FieldType::Date);
    // Both ends of each range are included. A header whose date is NULL satisfies neither
    // comparison and is left out, as is one with a NULL supplier when that condition is added.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 >= :DESDE AND %2 <= :HASTA")
                      .arg(latin(m_clase.cabecera), fecha);
    if (m_clase.proveedores)
        sql += QStringLiteral(" AND CODIGO_PROVEEDOR >= :DE_PROVEEDOR AND CODIGO_PROVEEDOR <= :A_PROVEEDOR");
    sql += QStringLiteral(" ORDER BY %1").arg(latin(m_clase.numero));
    m_cabeceras.setSQL(sql);
    m_cabeceras.ParamByName(QStringLiteral("DESDE"))->setAsDate(rango.desde);
    m_cabeceras.ParamByName(QStringLiteral("HASTA"))->setAsDate(rango.hasta);
    // These two parameters exist only when the supplier condition was added to the statement.
    if (m_clase.proveedores) {
        m_cabeceras.ParamByName(QStringLiteral("DE_PROVEEDOR"))->setAsString(rango.deProveedor);
        m_cabeceras.ParamByName(QStringLiteral("A_PROVEEDOR"))->setAsString(rango.aProveedor);
    }
    m_cabeceras.Open();
    if (m_cabeceras.IsEmpty())
        return false;
    // Some line of any document, in range or not, must have its article in range.
    const QVariant alguna = m_datos.Database1->scalar(
        QStringLiteral("SELECT 1 FROM %1 WHERE CODIGO_ARTICULO >= ? AND CODIGO_ARTICULO <= ? LIMIT 1")
            .arg(latin(m_clase.lineas)),
        {rango.deArticulo, rango.aArticulo});
    // The headers are not filtered by article, so a document can be selected with no lines to
    // show. If order 12 is in the dates but holds only article C, and order 3, outside them, holds
    // A, the range A to B returns true and order 12 comes without lines.
    if (alguna.isNull())
        return false;
    m_lineas.ParamByName(QStringLiteral("DE_ARTICULO"))->setAsString(rango.deArticulo);
    m_lineas.ParamByName(QStringLiteral("A_ARTICULO"))->setAsString(rango.aArticulo);
    // The lines take their document number from the current header row, so the headers must stand
    // on one before the lines open.
    m_cabeceras.First();
    m_lineas.Open();
    return true;
}

// Call it after seleccionar has returned true. The report works on this object's own queries and
// its handler captures `this`, so the object must outlive the printing.
void ResumenAlmacen::preparar(report::Report& informe, db::Dataset& empresas, bool sinMembrete,
                              bool mostrarLineas, bool tres)
{
    informe.loadTemplate(latin(sinMembrete ? m_clase.plantilla2 : m_clase.plantilla));
    informe.bindPipeline(latin(m_clase.cabecera), &m_cabeceras);
    informe.bindPipeline(latin(m_clase.lineas), &m_lineas);
    informe.bindPipeline(QStringLiteral("Empresas"), &empresas);
    informe.setDrillDownsExpanded(mostrarLineas);
    // Only material orders and deliveries have tresDecimales set, so these four components are
    // looked up for those two summaries alone.
    if (tres && m_clase.tresDecimales)
        for (const char* nombre : {"ppTotal", "ppPrecioLinea", "ppImporteLinea", "ppSumaTotal"})
            informe.component(latin(nombre))->setDisplayFormat(QStringLiteral("###,###,##0.000"));
    // The captions are filled when the band is about to print, from the range of the latest
    // seleccionar call at that moment. 5 March prints as 05/03 and the year; MM is the month,
    // where mm would mean minutes.
    informe.setHandler(QStringLiteral("ppSummaryBand1BeforePrint"), [this, &informe] {
        informe.component(QStringLiteral("ppFechaDe"))
            ->setCaption(m_rango.desde.toString(QStringLiteral("dd/MM/yyyy")));
        informe.component(QStringLiteral("ppFechaA"))
            ->setCaption(m_rango.hasta.toString(QStringLiteral("dd/MM/yyyy")));
    });
}

} // namespace velmora::almacen
