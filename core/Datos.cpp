#include "core/Datos.h"

#include "core/TableDefinitions.h"
#include "platform/db/Errors.h"

namespace velmora {

TDatos* Datos = nullptr;

TDatos::TDatos(std::unique_ptr<db::Database> database1, std::unique_ptr<db::Database> database2)
    : Database1(database1.get()), Database2(database2.get()), m_database1(std::move(database1)),
      m_database2(std::move(database2))
{
    if (!Database1 || !Database2)
        throw db::EDatabaseError(QStringLiteral("El módulo de datos necesita las dos bases de datos."));
    createTables();
    bindMembers();
}

TDatos::~TDatos()
{
    // Detail links and look-ups point between tables: close them all before any is destroyed.
    for (db::Table* table : m_tableList) {
        try {
            if (table->Active())
                table->Close();
        } catch (...) {
            // A table that cannot close cleanly (a lost connection) is destroyed all the same.
        }
    }
    m_sources.clear();
    m_tables.clear();
}

void TDatos::createTables()
{
    for (const TableDefinition& def : tableDefinitions()) {
        if (!def.dataModule)
            continue;
        db::Database& database = def.isShared() ? *Database1 : *Database2;
        auto table = std::make_unique<db::Table>(database, def.table);
        m_tableList.push_back(table.get());
        m_tableByName.insert(def.component.toLower(), table.get());
        m_definitionOf.insert(table.get(), &def);
        if (!def.dataSource.isEmpty()) {
            auto source = std::make_unique<db::DataSource>(table.get());
            m_sourceByName.insert(def.dataSource.toLower(), source.get());
            m_sources.push_back(std::move(source));
        }
        m_tables.push_back(std::move(table));
    }
    // Look-up and calculated fields come after every table exists: a look-up names another table.
    for (db::Table* table : m_tableList) {
        const TableDefinition& def = *m_definitionOf.value(table);
        for (const LookupFieldDefinition& l : def.lookupFields)
            table->addLookupField(l.name, l.type, l.size, l.keyFields, tableByName(l.lookupTable),
                                  l.lookupKeyFields, l.resultField);
        for (const CalculatedFieldDefinition& c : def.calculatedFields)
            table->addCalculatedField(c.name, c.type, c.size);
    }
}

namespace {

// The members of TDatos with the names they stand for, generated from the data model.
struct TableMember
{
    const char* component;
    db::Table* TDatos::*member;
};
struct SourceMember
{
    const char* name;
    db::DataSource* TDatos::*member;
};
struct FieldMember
{
    const char* component;
    const char* field;
    db::Field* TDatos::*member;
};

// clang-format off
#define TABLE(T, file, database, flush) {#T, &TDatos::T},
constexpr TableMember kTableMembers[] = {
#include "core/tables/DataModel.def"
};

#define SOURCE(T, name) {#name, &TDatos::name},
constexpr SourceMember kSourceMembers[] = {
#include "core/tables/DataModel.def"
};

#define FIELD(T, F, type, size) {#T, #F, &TDatos::T##F},
#define LOOKUP(T, F, type, size, keyFields, lookupTable, lookupKeyFields, result) {#T, #F, &TDatos::T##F},
#define CALC(T, F, type, size) {#T, #F, &TDatos::T##F},
constexpr FieldMember kFieldMembers[] = {
#include "core/tables/DataModel.def"
};
// clang-format on

} // namespace

void TDatos::bindMembers()
{
    for (const TableMember& m : kTableMembers)
        this->*m.member = tableByName(QString::fromUtf8(m.component));
    for (const SourceMember& m : kSourceMembers)
        this->*m.member = dataSourceByName(QString::fromUtf8(m.name));
    // FieldByName throws when a declared field is missing, so a field member never stays null.
    for (const FieldMember& m : kFieldMembers)
        this->*m.member =
            tableByName(QString::fromUtf8(m.component))->FieldByName(QString::fromUtf8(m.field));
}

db::Table* TDatos::tableByName(const QString& component) const
{
    return m_tableByName.value(component.toLower(), nullptr);
}

db::DataSource* TDatos::dataSourceByName(const QString& name) const
{
    return m_sourceByName.value(name.toLower(), nullptr);
}

const TableDefinition& TDatos::definitionOf(const db::Table* table) const
{
    const TableDefinition* def = m_definitionOf.value(table, nullptr);
    if (!def)
        throw db::EDatabaseError(QStringLiteral("La tabla no pertenece al módulo de datos."));
    return *def;
}

} // namespace velmora
