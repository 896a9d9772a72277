/*
 * Builds a catalogue listing's SQL and template name from the same choices, then runs the one and
 * loads the other. abrirListado comes first and leaves its query open; prepararListado binds that
 * query to the report. Both need the same ListadoCatalogo, or the rows and the layout would belong
 * to different kinds.
 */
#include "store/ListadosAlmacen.h"

#include "platform/db/Query.h"
#include "platform/report/Report.h"

namespace velmora::almacen {

// Consumables by description give SELECT * FROM Materiales, WHERE FUNGIBLE="SI" and ORDER BY
// DESCRIPCION, on three lines.
QString sentenciaListado(const ListadoCatalogo& l)
{
    // The statements as the listings have always run them; the query layer turns the quoted
    // "SI" into a text literal on every engine.
    if (l.catalogo == Catalogo::Materiales)
        return QStringLiteral("SELECT * FROM Materiales \n") +
               (l.segundaClase ? QStringLiteral("WHERE FUNGIBLE IS NULL\n")
                               : QStringLiteral("WHERE FUNGIBLE=\"SI\"\n")) +
               (l.porDescripcion ? QStringLiteral("ORDER BY DESCRIPCION")
                                 : QStringLiteral("ORDER BY CODIGO"));
    return QStringLiteral("SELECT * FROM Proveedores \n") +
           (l.segundaClase ? QStringLiteral("WHERE Laboratorios IS NULL\n")
                           : QStringLiteral("WHERE Laboratorios=\"SI\"\n")) +
           (l.porDescripcion ? QStringLiteral("ORDER BY DESCRIPCION")
                             : QStringLiteral("ORDER BY CODIGO_PROVEEDORES"));
}

// Prostheses without letterhead give "Impreso Listado MaterialesP2.rtm"; the row order plays no
// part in the name.
QString plantillaListado(const ListadoCatalogo& l, bool sinMembrete)
{
    QString nombre;
    if (l.catalogo == Catalogo::Materiales)
        nombre = l.segundaClase ? QStringLiteral("Impreso Listado MaterialesP")
                                : QStringLiteral("Impreso Listado MaterialesF");
    else
        nombre = l.segundaClase ? QStringLiteral("Impreso Listado Proveedores")
                                : QStringLiteral("Impreso Listado Laboratorios");
    return nombre + (sinMembrete ? QStringLiteral("2.rtm") : QStringLiteral(".rtm"));
}

bool abrirListado(db::Query& consulta, const ListadoCatalogo& listado)
{
    // The query may still be open from an earlier listing, so it is closed before its statement is
    // replaced.
    consulta.Close();
    consulta.setSQL(sentenciaListado(listado));
    consulta.Open();
    return !consulta.IsEmpty();
}

void prepararListado(report::Report& informe, db::Query& consulta, db::Dataset& empresas,
                     const ListadoCatalogo& listado, bool sinMembrete, bool tres)
{
    informe.loadTemplate(plantillaListado(listado, sinMembrete));
    informe.bindPipeline(consulta.name(), &consulta);
    informe.bindPipeline(QStringLiteral("Empresas"), &empresas);
    // ppPrecio is looked up in the template loaded above, and only for the consumables listing.
    if (tres && listado.catalogo == Catalogo::Materiales && !listado.segundaClase)
        informe.component(QStringLiteral("ppPrecio"))->setDisplayFormat(QStringLiteral("###,###,##0.000"));
}

} // namespace velmora::almacen
