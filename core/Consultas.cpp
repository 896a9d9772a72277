/*
 * Builds one closed query and one data source for each query definition, then fills the generated
 * members from them. The constructor sets the base text, the fields and the master source, files
 * each object under its lower-case name, and leaves bindMembers to resolve the members by those
 * names. The vectors of unique_ptr own everything; members, lists and hashes hold plain pointers
 * that end with this object.
 */
#include "core/Consultas.h"

#include "core/Datos.h"
#include "core/QueryDefinitions.h"
#include "core/TableDefinitions.h"
#include "platform/db/Errors.h"

namespace velmora {

TConsultas* Consultas = nullptr;

namespace {

struct QueryMember
{
    const char* name;
    db::Query* TConsultas::*query;
    db::DataSource* TConsultas::*source;
};
struct FieldMember
{
    const char* query;
    const char* field;
    db::Field* TConsultas::*member;
};

// clang-format off
#define QUERY(Q, sql, component) {#Q, &TConsultas::Q, &TConsultas::Q##Source},
// Queries.def is expanded with QUERY to give one row per query: the name to look up and pointers
// to the two members that receive the results. The second table does the same for fields.
constexpr QueryMember kQueryMembers[] = {
#include "core/tables/Queries.def"
};

#define QUERY_FIELD(Q, F) {#Q, #F, &TConsultas::Q##F},
constexpr FieldMember kFieldMembers[] = {
#include "core/tables/Queries.def"
};
// clang-format on

} // namespace

TConsultas::TConsultas(TDatos& datos, bool threeDecimals)
{
    for (const QueryDefinition& def : queryDefinitions()) {
        auto query = std::make_unique<db::Query>(*datos.Database1, def.name);
        query->setSQL(def.baseSql);
        for (const db::FieldDef& f : def.fields) {
            const bool money3 = threeDecimals && def.threeDecimalFields.contains(f.name);
            query->addField(f.name, f.type, f.size,
                            money3 ? QString::fromLatin1(kThreeDecimalFormat) : f.displayFormat);
        }
        if (!def.masterSource.isEmpty()) {
            // Master sources are looked up in TDatos, so they have to exist there before this
            // module is built.
            db::DataSource* master = datos.dataSourceByName(def.masterSource);
            if (!master)
                throw db::EDatabaseError(
                    QStringLiteral("%1: no existe el origen de datos %2").arg(def.name, def.masterSource));
            query->setMasterSource(master);
        }
        auto source = std::make_unique<db::DataSource>(query.get());
        m_sourceByName.insert(def.dataSource().toLower(), source.get());
        m_sources.push_back(std::move(source));
        m_queryByName.insert(def.name.toLower(), query.get());
        // Keeps the address of the definition, so the definitions must outlive this object.
        m_definitionOf.insert(query.get(), &def);
        m_queryList.push_back(query.get());
        m_queries.push_back(std::move(query));
    }
    bindMembers();
}

TConsultas::~TConsultas()
{
    for (db::Query* query : m_queryList) {
        try {
            if (query->Active())
                query->Close();
        } catch (...) {
            // A query that cannot close cleanly (a lost connection) is destroyed all the same.
        }
    }
    // Sources go first because each was built on a raw pointer to its query.
    m_sources.clear();
    m_queries.clear();
}

void TConsultas::bindMembers()
{
    // Runs once all queries are registered, since a name not yet in the hashes would give a null
    // member.
    for (const QueryMember& m : kQueryMembers) {
        this->*m.query = queryByName(QString::fromUtf8(m.name));
        this->*m.source = dataSourceByName(QString::fromUtf8(m.name) + QStringLiteral("Source"));
    }
    // FieldByName throws when a declared field is missing, so a field member never stays null.
    for (const FieldMember& m : kFieldMembers)
        this->*m.member = queryByName(QString::fromUtf8(m.query))->FieldByName(QString::fromUtf8(m.field));
}

db::Query* TConsultas::queryByName(const QString& name) const
{
    return m_queryByName.value(name.toLower(), nullptr);
}

db::DataSource* TConsultas::dataSourceByName(const QString& name) const
{
    return m_sourceByName.value(name.toLower(), nullptr);
}

QString TConsultas::baseSql(const db::Query* query) const
{
    // A query that is not one of this module's gives an empty text.
    const QueryDefinition* def = m_definitionOf.value(query, nullptr);
    return def ? def->baseSql : QString();
}

} // namespace velmora
