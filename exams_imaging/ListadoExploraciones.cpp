/*
 * Picks the report templates for the listings of tests and works out their figures. The counting
 * reads the shared tables through Database1, gathers one total per test type in memory, and only
 * then replaces the contents of `AuxPruebas` in Database2, so each count discards the previous
 * one. The lowest and highest catalogue codes come back null for an empty catalogue, and a null
 * end of the code range makes the count skip its query.
 */
#include "exams_imaging/ListadoExploraciones.h"

#include "core/BulkInsert.h"
#include "core/Datos.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QSqlQuery>

#include <vector>

namespace velmora::listado_exploraciones {

QString plantillaCatalogo(bool dental)
{
    return dental ? QStringLiteral("Listado Pruebas Medicas2.rtm")
                  : QStringLiteral("Listado Pruebas Medicas.rtm");
}

QString plantillaFechas(bool dental, bool sinMembrete)
{
    // The "2" marks the variant with letterhead here, while in plantillaCatalogo it marks the
    // dental one: dental with letterhead gives "Impreso Trabajos Por Fechas2.rtm".
    const QString nombre =
        dental ? QStringLiteral("Impreso Trabajos Por Fechas") : QStringLiteral("Impreso Pruebas Por Fechas");
    return nombre + (sinMembrete ? QString() : QStringLiteral("2")) + QStringLiteral(".rtm");
}

std::pair<QVariant, QVariant> codigosExtremos(TDatos& datos)
{
    db::Database& base = *datos.Database1;
    QSqlQuery fila =
        base.exec(QStringLiteral("SELECT MIN(CODIGO_EXPLORACIONC), MAX(CODIGO_EXPLORACIONC) FROM %1")
                      .arg(base.identifier(QStringLiteral("ExploracionesC"))));
    std::pair<QVariant, QVariant> extremos;
    if (fila.next()) {
        const auto valor = [&](int columna) {
            const QVariant v = fila.value(columna);
            // MIN and MAX over an empty table still yield one row, holding NULLs; without this
            // test toLongLong would turn them into a code 0.
            return v.isNull() ? QVariant() : QVariant(v.toLongLong());
        };
        extremos = {valor(0), valor(1)};
    }
    fila.finish();
    return extremos;
}

Recuento contar(TDatos& datos, const RangoFechas& rango)
{
    struct Tipo
    {
        qint64 codigo;
        QString nombre;
        qint64 total;
        QVariant fecha;
    };
    Recuento recuento;
    std::vector<Tipo> tipos;
    db::Database& base = *datos.Database1;
    // With an end missing or a date invalid the query is skipped, but `AuxPruebas` is still
    // emptied below, so no earlier list remains.
    if (!rango.dePrueba.isNull() && !rango.aPrueba.isNull() && rango.desde.isValid() &&
        rango.hasta.isValid()) {
        // One pass over the period; the catalogue is joined by its key.
        const QString sql =
            QStringLiteral(
                "SELECT p.CODIGO_PRUEBA, MAX(e.NOMBRE_EXPLORACIONC), COUNT(*), MAX(p.FECHA), "
                "MAX(e.CODIGO_EXPLORACIONC) "
                "FROM %1 p LEFT JOIN %2 e ON e.CODIGO_EXPLORACIONC = p.CODIGO_PRUEBA "
                "WHERE p.FECHA >= ? AND p.FECHA <= ? AND p.CODIGO_PRUEBA >= ? AND p.CODIGO_PRUEBA <= ? "
                "GROUP BY p.CODIGO_PRUEBA ORDER BY p.CODIGO_PRUEBA")
                .arg(base.identifier(rango.trabajos ? QStringLiteral("Trabajos")
                                                    : QStringLiteral("PruebasPacientes")),
                     base.identifier(QStringLiteral("ExploracionesC")));
        // The values follow the order of the four "?"; both dates and both codes are inclusive.
        QSqlQuery fila = base.exec(sql, {base.toSql(db::FieldType::Date, rango.desde),
                                         base.toSql(db::FieldType::Date, rango.hasta),
                                         rango.dePrueba.toLongLong(), rango.aPrueba.toLongLong()});
        while (fila.next()) {
            // Set before the catalogue check: a period whose only tests are of removed types gives
            // hayFilas true with tipos 0.
            recuento.hayFilas = true;
            // A type the catalogue no longer has is not counted.
            if (fila.value(4).isNull())
                continue;
            tipos.push_back({fila.value(0).toLongLong(), fila.value(1).toString(), fila.value(2).toLongLong(),
                             base.fromSql(db::FieldType::Date, fila.value(3))});
        }
        fila.finish();
    }

    db::Database& local = *datos.Database2;
    // The deletion and the new rows share one transaction, so they are committed together.
    db::TransactionGuard transaccion(local, {datos.AuxPruebas});
    local.execWrite(QStringLiteral("DELETE FROM %1").arg(local.identifier(QStringLiteral("AuxPruebas"))));
    local.noteLocalChange();
    BulkInsert filas(local, datos.AuxPruebas->definition(),
                     {QStringLiteral("CODIGO_PRUEBA"), QStringLiteral("DESCRIPCION"), QStringLiteral("TOTAL"),
                      QStringLiteral("FECHA")});
    for (const Tipo& t : tipos)
        filas.add({t.codigo, t.nombre.isEmpty() ? QVariant() : QVariant(t.nombre), t.total, t.fecha});
    filas.finish();
    transaccion.commit();
    local.noteLocalChange();
    // Counts types, not tests: three tests of code 4 and two of code 7, both catalogued, give 2.
    recuento.tipos = int(tipos.size());
    return recuento;
}

} // namespace velmora::listado_exploraciones
