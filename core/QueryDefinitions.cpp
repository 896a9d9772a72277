/*
 * Builds the query list by expanding Queries.def through macros, and looks queries up by name.
 * QUERY appends an entry and the other macros amend the last one, so the order of the declarations
 * matters. The list is built on first use and constant afterwards, so pointers from the lookups
 * stay valid while the program runs normally.
 */
#include "core/QueryDefinitions.h"

#include "core/TableDefinitions.h"

namespace velmora {

namespace {

// Ends the process; being noreturn, it also lets fieldOf finish without a return value.
[[noreturn]] void badDefinition(const QString& what)
{
    qFatal("Definición de consultas incorrecta: %s", qPrintable(what));
}

// Only the last query can be amended, and its name must match exactly, case included. The
// reference holds until the next query is appended, which may move the vector's elements.
QueryDefinition& current(std::vector<QueryDefinition>& queries, const QString& name)
{
    if (queries.empty() || queries.back().name != name)
        badDefinition(QStringLiteral("la entrada de %1 no sigue a su consulta").arg(name));
    return queries.back();
}

// A persistent field takes its type, size and formats from the field of the queried table.
void addField(QueryDefinition& query, const QString& fieldName)
{
    const TableDefinition* table = findTableDefinition(query.component);
    const db::FieldDef* field = table ? table->table.field(fieldName) : nullptr;
    if (!field)
        badDefinition(QStringLiteral("%1.%2 no existe en %3").arg(query.name, fieldName, query.component));
    // Work on a copy, so that clearing the formats leaves the table's own definition untouched.
    db::FieldDef copy = *field;
    // A query field has only the formats its query gives it.
    copy.displayFormat.clear();
    copy.editFormat.clear();
    query.fields.push_back(copy);
}

// Finds only fields already added, so a QUERY_FIELD must come before the QUERY_FORMAT or
// QUERY_MONEY3 that names it.
db::FieldDef& fieldOf(QueryDefinition& query, const QString& fieldName)
{
    for (db::FieldDef& f : query.fields)
        if (f.name == fieldName)
            return f;
    badDefinition(QStringLiteral("%1 no tiene el campo %2").arg(query.name, fieldName));
}

std::vector<QueryDefinition> buildDefinitions()
{
    std::vector<QueryDefinition> queries;
    // clang-format off
#define QUERY(Q, sql, T) \
    queries.push_back({QStringLiteral(#Q), QStringLiteral(sql), QStringLiteral(#T), {}, {}, {}});
#define QUERY_MASTER(Q, source) current(queries, QStringLiteral(#Q)).masterSource = QStringLiteral(#source);
#define QUERY_FIELD(Q, F) addField(current(queries, QStringLiteral(#Q)), QStringLiteral(#F));
#define QUERY_FORMAT(Q, F, display) \
    fieldOf(current(queries, QStringLiteral(#Q)), QStringLiteral(#F)).displayFormat = QStringLiteral(display);
// The first statement drops its result: it is there to stop on an undeclared field before the name
// is recorded.
#define QUERY_MONEY3(Q, F) \
    fieldOf(current(queries, QStringLiteral(#Q)), QStringLiteral(#F)); \
    current(queries, QStringLiteral(#Q)).threeDecimalFields << QStringLiteral(#F);
#include "core/tables/Queries.def"
    // clang-format on
    return queries;
}

} // namespace

const db::FieldDef* QueryDefinition::field(const QString& fieldName) const
{
    for (const db::FieldDef& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const std::vector<QueryDefinition>& queryDefinitions()
{
    // A static local is initialised once, even when several threads make the first call together.
    static const std::vector<QueryDefinition> queries = buildDefinitions();
    return queries;
}

const QueryDefinition* findQueryDefinition(const QString& name)
{
    for (const QueryDefinition& q : queryDefinitions())
        if (q.name.compare(name, Qt::CaseInsensitive) == 0)
            return &q;
    return nullptr;
}

} // namespace velmora
