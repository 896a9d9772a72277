/*
 * Moves a consultation's explorations between the main database and the workstation's scratch
 * list. Loading reads the catalogue, the consultation's rows and perhaps a tariff from Database1,
 * merges them in memory and writes the lines to AuxLista in Database2. Checks are then changed
 * there by line number, and saving replaces the consultation's rows with the checked codes.
 * Loading has to come before marking, looking up or saving, since those work on whatever AuxLista
 * holds. The search at the end is independent of this and runs on a query of its own.
 */
#include "exams_imaging/PruebasConsulta.h"

#include "core/BulkInsert.h"
#include "core/Datos.h"
#include "core/MarcoBusqueda.h"
#include "core/TableDefinitions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QSet>
#include <QSqlQuery>

#include <utility>
#include <vector>

namespace velmora {

namespace {

// Must be the same character as the one in the ESCAPE clause of buscarExploraciones; otherwise
// typed wildcards would stop being plain text.
constexpr QChar kEscape = QLatin1Char('!');

// Reads the rows of `sql` with `leer` and finishes the statement at once.
void leerFilas(db::Database& base, const QString& sql, const QVariantList& valores,
               const std::function<void(const QSqlQuery&)>& leer)
{
    QSqlQuery fila = base.exec(sql, valores);
    while (fila.next())
        leer(fila);
    fila.finish();
}

} // namespace

// Only a reference to the data module is kept, so the module must outlive this object.
PruebasConsulta::PruebasConsulta(TDatos& datos, QString paciente, QDate fecha)
    : m_datos(datos), m_paciente(std::move(paciente)), m_fecha(fecha)
{
}

// Loading and saving share this condition, so the rows that guardar deletes are chosen by the same
// key as those cargar reads.
QString PruebasConsulta::clave(db::Database& base, QVariantList& valores) const
{
    // One condition after the other: each appends its values in the order of its placeholders.
    QString donde =
        base.indexedEquals(QStringLiteral("CODIGO_PACIENTE"), db::FieldType::String, m_paciente, valores);
    donde += QStringLiteral(" AND ");
    donde += base.indexedEquals(QStringLiteral("FECHA"), db::FieldType::Date, m_fecha, valores);
    return donde;
}

QList<LineaPrueba> PruebasConsulta::cargar(const std::optional<QVariant>& tarifaDe,
                                           const std::function<void(int, int)>& avance)
{
    db::Database& base = *m_datos.Database1;
    db::Database& local = *m_datos.Database2;

    // The whole catalogue is held in memory first, which gives the progress callback its total
    // before the first line is written. Entries with a null code are left out.
    std::vector<std::pair<int, QString>> catalogo;
    leerFilas(
        base,
        QStringLiteral("SELECT CODIGO_EXPLORACIONC, NOMBRE_EXPLORACIONC FROM %1 ORDER BY CODIGO_EXPLORACIONC")
            .arg(base.identifier(QStringLiteral("ExploracionesC"))),
        {}, [&](const QSqlQuery& fila) {
            if (!fila.value(0).isNull())
                catalogo.emplace_back(fila.value(0).toInt(), fila.value(1).toString());
        });

    // The consultation's rows, through their key.
    QSet<int> hechas;
    {
        QVariantList valores;
        const QString donde = clave(base, valores);
        leerFilas(base,
                  QStringLiteral("SELECT CODIGO_PRUEBA FROM %1 WHERE %2")
                      .arg(base.identifier(QStringLiteral("PruebasPacientes")), donde),
                  valores, [&](const QSqlQuery& fila) { hechas.insert(fila.value(0).toInt()); });
    }

    // The tariff variant: what the company's tariff holds, through its key.
    std::optional<QSet<int>> tarifa;
    // Three cases: no argument leaves the set absent and lists the whole catalogue; a null company
    // leaves it present but empty and lists nothing; a company number lists the codes in its
    // tariff.
    if (tarifaDe) {
        tarifa.emplace();
        if (!tarifaDe->isNull()) {
            QVariantList valores;
            const QString donde =
                base.indexedEquals(QStringLiteral("COMPANIA"), db::FieldType::Integer, *tarifaDe, valores);
            leerFilas(base,
                      QStringLiteral("SELECT CODIGO_PRUEBA FROM %1 WHERE %2")
                          .arg(base.identifier(QStringLiteral("TarifasCompanias")), donde),
                      valores, [&](const QSqlQuery& fila) { tarifa->insert(fila.value(0).toInt()); });
        }
    }

    QList<LineaPrueba> lineas;
    // Emptying and refilling share one transaction, so an error midway does not leave a
    // half-filled list.
    db::TransactionGuard transaccion(local, {m_datos.AuxLista});
    local.execWrite(QStringLiteral("DELETE FROM %1").arg(local.identifier(QStringLiteral("AuxLista"))));
    local.noteLocalChange();
    {
        BulkInsert lista(
            local, m_datos.AuxLista->definition(),
            {QStringLiteral("ORDEN"), QStringLiteral("CHECKED"), QStringLiteral("NUMERO_PRUEBA")});
        const int total = int(catalogo.size());
        int hechos = 0;
        for (const auto& [codigo, nombre] : catalogo) {
            if (!tarifa || tarifa->contains(codigo)) {
                const LineaPrueba linea{nombre, hechas.contains(codigo), codigo};
                lista.add({int(lineas.size()), linea.marcada, linea.codigo});
                lineas.append(linea);
            }
            // Entries skipped by the tariff count as well, so the progress ends at the total.
            if (avance)
                avance(++hechos, total);
        }
        lista.finish();
    }
    transaccion.commit();
    local.noteLocalChange();
    if (m_datos.AuxLista->Active())
        m_datos.AuxLista->First();
    return lineas;
}

// An empty list also gives 0, so the caller must check that there is a line before using it.
int PruebasConsulta::lineaInicial(const QList<LineaPrueba>& lineas)
{
    for (int i = 0; i < lineas.size(); ++i)
        if (lineas.at(i).marcada)
            return i;
    return 0;
}

// The row is found by ORDEN, the index in the list that cargar returned; a number with no row
// changes nothing.
void PruebasConsulta::marcar(int orden, bool marcada)
{
    db::Database& local = *m_datos.Database2;
    local.execWrite(QStringLiteral("UPDATE %1 SET CHECKED = ? WHERE ORDEN = ?")
                        .arg(local.identifier(QStringLiteral("AuxLista"))),
                    {local.toSql(db::FieldType::Boolean, marcada), orden});
    local.noteLocalChange();
}

int PruebasConsulta::lineaDeCodigo(const QVariant& codigo)
{
    if (codigo.isNull())
        return -1;
    db::Database& local = *m_datos.Database2;
    // MIN answers with one null row when no line has the code, which becomes -1; if several lines
    // had it, the first would be chosen.
    const QVariant orden = local.scalar(QStringLiteral("SELECT MIN(ORDEN) FROM %1 WHERE NUMERO_PRUEBA = ?")
                                            .arg(local.identifier(QStringLiteral("AuxLista"))),
                                        {codigo.toLongLong()});
    return orden.isValid() && !orden.isNull() ? orden.toInt() : -1;
}

void PruebasConsulta::guardar()
{
    db::Database& local = *m_datos.Database2;
    // The checks are read before the main transaction opens, and AuxLista itself is not changed
    // here, so after a failed save they are still there for another attempt.
    std::vector<int> marcadas;
    leerFilas(local,
              QStringLiteral("SELECT NUMERO_PRUEBA FROM %1 WHERE CHECKED = ? AND NUMERO_PRUEBA IS NOT NULL "
                             "ORDER BY ORDEN")
                  .arg(local.identifier(QStringLiteral("AuxLista"))),
              {local.toSql(db::FieldType::Boolean, true)},
              [&](const QSqlQuery& fila) { marcadas.push_back(fila.value(0).toInt()); });

    db::Database& base = *m_datos.Database1;
    db::TransactionGuard transaccion(base, {m_datos.PruebasPacientes});
    QVariantList valores;
    const QString donde = clave(base, valores);
    // The old rows go first, because a code that stays checked is inserted again under the same
    // patient and date. With nothing checked, the consultation ends up with no rows.
    base.execWrite(QStringLiteral("DELETE FROM %1 WHERE %2")
                       .arg(base.identifier(QStringLiteral("PruebasPacientes")), donde),
                   valores, QStringLiteral("PruebasPacientes"));
    {
        BulkInsert filas(
            base, m_datos.PruebasPacientes->definition(),
            {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA"), QStringLiteral("CODIGO_PRUEBA")});
        for (int codigo : marcadas)
            filas.add({m_paciente, m_fecha, codigo});
        // The batch is finished inside its own block, so its rows are written before the commit
        // that follows.
        filas.finish();
    }
    transaccion.commit();
    base.noteLocalChange();
}

// The typed text is turned into a pattern with the size of the name column in view and bound as a
// parameter. The query is closed before its SQL changes and is left open on the result, so the
// caller can show the rows directly.
bool buscarExploraciones(db::Query& consulta, const QString& tecleado)
{
    consulta.Close();
    consulta.setSQL(QStringLiteral("SELECT * FROM ExploracionesC \n"
                                   "WHERE UPPER(NOMBRE_EXPLORACIONC) LIKE :PATRON ESCAPE '!'\n"
                                   " ORDER BY CODIGO_EXPLORACIONC"));
    consulta.ParamByName(QStringLiteral("PATRON"))
        ->setAsString(patronBusqueda(
            tecleado, fieldSize(QStringLiteral("ExploracionesC"), QStringLiteral("NOMBRE_EXPLORACIONC")),
            kEscape));
    consulta.Open();
    return !consulta.IsEmpty();
}

} // namespace velmora
