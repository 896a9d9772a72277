// The declared data model against the manifest of tables, fields, indexes and queries: every
// component, file, database, field type and size, key, index, look-up and format.
#include "Manifest.h"

#include "core/QueryDefinitions.h"
#include "core/TableDefinitions.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;
using db::FieldType;

namespace {

// Compares the declared tables and queries with the text manifests, then checks that the
// definitions agree among themselves. Each manifest test reads its own file, pairs rows with
// definitions by component or query name, and also compares name sets, lists or counts, so that an
// entry present on one side only is noticed. The small helpers at the top select a component's
// rows, read a cell and turn type words into FieldType values. The tests work on definitions
// alone, open no table and pass nothing on to one another.
FieldType manifestType(const QString& type)
{
    static const QHash<QString, FieldType> types = {
        {QStringLiteral("text"), FieldType::String},
        {QStringLiteral("integer"), FieldType::Integer},
        {QStringLiteral("smallint"), FieldType::SmallInt},
        {QStringLiteral("float"), FieldType::Float},
        {QStringLiteral("money"), FieldType::Currency},
        {QStringLiteral("boolean"), FieldType::Boolean},
        {QStringLiteral("date"), FieldType::Date},
        {QStringLiteral("time"), FieldType::Time},
        {QStringLiteral("datetime"), FieldType::DateTime},
        {QStringLiteral("memo"), FieldType::Memo},
        {QStringLiteral("fmtmemo"), FieldType::FormattedMemo},
        {QStringLiteral("graphic"), FieldType::Graphic},
        {QStringLiteral("blob"), FieldType::Blob},
        {QStringLiteral("bytes"), FieldType::Blob},
        {QStringLiteral("autoinc"), FieldType::AutoInc},
    };
    // QHash::value would return a default FieldType for an unknown word, and a misspelt type could
    // then pass as a real one; the exception makes the test fail instead.
    if (!types.contains(type))
        throw std::runtime_error("unknown manifest type " + type.toStdString());
    return types.value(type);
}

// Keeps the rows in manifest order, which the field and index tests compare. A component without
// rows gives an empty vector, the normal case for a table with no secondary index.
std::vector<ManifestRow> rowsOf(const std::vector<ManifestRow>& rows, const QString& component)
{
    std::vector<ManifestRow> out;
    for (const ManifestRow& r : rows)
        if (r.value(QStringLiteral("component")) == component)
            out.push_back(r);
    return out;
}

// Cells are text, so callers compare flags with "yes" and convert numbers themselves.
QString field(const ManifestRow& row, const char* column)
{
    return row.value(QString::fromLatin1(column));
}

TEST(TableDefinitionsTest, EveryManifestTableIsDeclaredWithItsFileDatabaseSourceAndKey)
{
    const auto tables = readManifest(QStringLiteral("tables.tsv"));
    QSet<QString> manifestComponents;
    for (const ManifestRow& row : tables) {
        const QString component = field(row, "component");
        SCOPED_TRACE(component.toStdString());
        manifestComponents.insert(component);
        const TableDefinition* def = findTableDefinition(component);
        // An ASSERT, because the lines below dereference the definition; the test ends at the
        // first component that is missing.
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->component, component);
        EXPECT_EQ(def->fileName, field(row, "file"));
        // The stored table's name is the file name up to its first dot, so Pacientes.DB gives
        // Pacientes.
        EXPECT_EQ(def->table.name, field(row, "file").section(QLatin1Char('.'), 0, 0));
        EXPECT_EQ(def->database, field(row, "database"));
        EXPECT_EQ(def->dataSource, field(row, "data_source"));
        // Only the exact word "yes" means true; an empty or different cell counts as false.
        EXPECT_EQ(def->flushed, field(row, "flushed") == QLatin1String("yes"));
        EXPECT_EQ(def->subsystem, field(row, "owner"));
        EXPECT_EQ(def->dataModule, field(row, "holder") == QLatin1String("Datos"));
        // Compared as a list, so the order of the key fields matters as well as their names.
        EXPECT_EQ(def->table.primaryKey, manifestList(field(row, "key")));
    }
    QSet<QString> declared;
    for (const TableDefinition& def : tableDefinitions())
        declared.insert(def.component);
    // The loop above finds manifest tables that are not declared; comparing the sets also finds
    // declared tables that the manifest lacks.
    EXPECT_EQ(declared, manifestComponents) << "tables declared but not in the manifest, or the reverse";
}

// Goes over a component's rows twice: first to sort the names into lists by kind, then to compare
// each field's properties. The lists show what is missing, surplus or out of order, which the
// checks on single fields cannot.
TEST(TableDefinitionsTest, EveryFieldHasTheManifestTypeSizeOrderAndFormats)
{
    const auto fields = readManifest(QStringLiteral("fields.tsv"));
    for (const TableDefinition& def : tableDefinitions()) {
        SCOPED_TRACE(def.component.toStdString());
        const auto rows = rowsOf(fields, def.component);
        QStringList stored, lookups, calculated, money3;
        std::vector<std::pair<QString, int>> keyPositions;
        for (const ManifestRow& row : rows) {
            const QString name = field(row, "field");
            const QString kind = field(row, "kind");
            if (kind == QLatin1String("lookup"))
                lookups << name;
            else if (kind == QLatin1String("calculated"))
                calculated << name;
            else
                stored << name;
            // Collected whatever the kind of field, in manifest order, and compared below with the
            // declared list in that same order.
            if (field(row, "money3") == QLatin1String("yes"))
                money3 << name;
            // An empty position means that the field is not part of the key. It has to be tested
            // before toInt, which would turn it into 0.
            if (!field(row, "key_position").isEmpty())
                keyPositions.emplace_back(name, field(row, "key_position").toInt());
        }
        QStringList declaredStored;
        for (const db::FieldDef& f : def.table.fields)
            declaredStored << f.name;
        // The declared fields must follow the manifest row by row, so moving a field in the
        // definition fails here even if its type and size are right.
        EXPECT_EQ(declaredStored, stored) << "stored fields and their order";

        for (const ManifestRow& row : rows) {
            const QString name = field(row, "field");
            SCOPED_TRACE(name.toStdString());
            const FieldType type = manifestType(field(row, "type"));
            const int size = field(row, "size").toInt();
            const QString kind = field(row, "kind");
            if (kind == QLatin1String("data")) {
                const db::FieldDef* f = def.table.field(name);
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->type, type);
                EXPECT_EQ(f->size, size);
                EXPECT_EQ(f->displayFormat, field(row, "display_format"));
                EXPECT_EQ(f->editFormat, field(row, "edit_format"));
            } else if (kind == QLatin1String("lookup")) {
                // Look-up fields are kept apart from the stored ones, so they are searched in
                // their own list. Type and size are checked here; the tables and columns they read
                // from are left to the later look-up tests.
                auto l = std::find_if(def.lookupFields.begin(), def.lookupFields.end(),
                                      [&](const LookupFieldDefinition& d) { return d.name == name; });
                ASSERT_NE(l, def.lookupFields.end());
                EXPECT_EQ(l->type, type);
                EXPECT_EQ(l->size, size);
            } else {
                // Every kind other than data and lookup arrives here, while the first pass counts
                // an unknown kind as stored; a misspelt kind therefore does not slip through.
                auto c = std::find_if(def.calculatedFields.begin(), def.calculatedFields.end(),
                                      [&](const CalculatedFieldDefinition& d) { return d.name == name; });
                ASSERT_NE(c, def.calculatedFields.end());
                EXPECT_EQ(c->type, type);
            }
        }
        // Each manifest look-up was found above, so an equal count means that the definition has
        // no extra one. The same holds for the calculated fields.
        EXPECT_EQ(def.lookupFields.size(), size_t(lookups.size()));
        EXPECT_EQ(def.calculatedFields.size(), size_t(calculated.size()));
        EXPECT_EQ(def.threeDecimalFields, money3);
        // Rows come in field order, which need not be key order: if A has position 2 and B
        // position 1, the key is B, A.
        std::sort(keyPositions.begin(), keyPositions.end(),
                  [](auto& a, auto& b) { return a.second < b.second; });
        QStringList keyFromFields;
        for (const auto& [name, position] : keyPositions)
            keyFromFields << name;
        // The manifest gives the key twice, here by position and in tables.tsv as a list. Checking
        // the definition against both also reveals when the two files disagree.
        EXPECT_EQ(def.table.primaryKey, keyFromFields) << "key positions of fields.tsv";
    }
}

// Indexes are paired by position, so the definition has to list them in the manifest's order.
TEST(TableDefinitionsTest, EverySecondaryIndexHasItsNameAndFields)
{
    const auto indexes = readManifest(QStringLiteral("indexes.tsv"));
    for (const TableDefinition& def : tableDefinitions()) {
        SCOPED_TRACE(def.component.toStdString());
        const auto rows = rowsOf(indexes, def.component);
        // Has to stop the test on a mismatch: the loop counts the manifest rows and uses the same
        // number to index the declared vector.
        ASSERT_EQ(def.table.indexes.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(def.table.indexes[i].name, field(rows[i], "index"));
            EXPECT_EQ(def.table.indexes[i].fields, manifestList(field(rows[i], "fields")));
            EXPECT_EQ(def.table.indexes[i].unique, field(rows[i], "unique") == QLatin1String("yes"));
        }
    }
}

// Uses no manifest: it checks that the definitions are consistent among themselves, so a renamed
// field still named by a key, an index or a look-up is caught here.
TEST(TableDefinitionsTest, EveryFieldThatAKeyIndexOrLookUpNamesExists)
{
    for (const TableDefinition& def : tableDefinitions()) {
        SCOPED_TRACE(def.component.toStdString());
        for (const QString& f : def.table.primaryKey)
            EXPECT_NE(def.table.field(f), nullptr) << f.toStdString();
        for (const db::IndexDef& index : def.table.indexes)
            for (const QString& f : index.fields)
                EXPECT_NE(def.table.field(f), nullptr) << index.name.toStdString() << " " << f.toStdString();
        for (const LookupFieldDefinition& l : def.lookupFields) {
            const TableDefinition* other = findTableDefinition(l.lookupTable);
            // Stops here because the other table's fields are read through this pointer below.
            ASSERT_NE(other, nullptr) << l.lookupTable.toStdString();
            // A look-up may join on several fields, written with semicolons: "A;B" is checked as A
            // and B, first in this table and then in the other one.
            for (const QString& f : l.keyFields.split(QLatin1Char(';')))
                EXPECT_NE(def.table.field(f), nullptr) << f.toStdString();
            for (const QString& f : l.lookupKeyFields.split(QLatin1Char(';')))
                EXPECT_NE(other->table.field(f), nullptr) << f.toStdString();
            const db::FieldDef* result = other->table.field(l.resultField);
            ASSERT_NE(result, nullptr) << l.resultField.toStdString();
            // The look-up shows the other table's column, so it must be declared with that
            // column's type; LNOMBRE, for instance, has the type of Pacientes.NOMBRE.
            EXPECT_EQ(result->type, l.type);
        }
    }
}

// Fixes where the look-ups read from, which the field test leaves open: a look-up pointed at
// another column of the same type and size would pass there.
TEST(TableDefinitionsTest, TheLookUpFieldsShowTheirTablesColumns)
{
    struct Case
    {
        const char* component;
        const char* field;
        const char* keyFields;
        const char* lookupTable;
        const char* resultField;
    };
    const Case cases[] = {
        {"AgendaConsulta", "LNOMBRE", "CODIGO_PACIENTE", "Pacientes", "NOMBRE"},
        {"AgendaConsulta", "LAPELLIDOS", "CODIGO_PACIENTE", "Pacientes", "APELLIDOS"},
        {"AgendaConsulta", "LTELEFONO", "CODIGO_PACIENTE", "Pacientes", "TELEFONO"},
        {"CosteConsulta", "NOMBRE_PRUEBA", "CODIGO_PRUEBA", "Pruebas", "NOMBRE_PRUEBA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const TableDefinition* def = findTableDefinition(QString::fromLatin1(c.component));
        ASSERT_NE(def, nullptr);
        auto l =
            std::find_if(def->lookupFields.begin(), def->lookupFields.end(),
                         [&](const LookupFieldDefinition& d) { return d.name == QLatin1String(c.field); });
        ASSERT_NE(l, def->lookupFields.end());
        EXPECT_EQ(l->keyFields, QLatin1String(c.keyFields));
        EXPECT_EQ(l->lookupTable, QLatin1String(c.lookupTable));
        // Compared with the same keyFields on purpose: in these cases both tables use one name for
        // the joining column. A look-up between differently named columns would need its own entry
        // in Case.
        EXPECT_EQ(l->lookupKeyFields, QLatin1String(c.keyFields));
        EXPECT_EQ(l->resultField, QLatin1String(c.resultField));
    }
}

// NombresTablas and Tabla are two components on the file Tablas. Both definitions name it, but
// storedTables must return it once for its database.
TEST(TableDefinitionsTest, ComponentsSharingAFileShareOneStoredTable)
{
    const TableDefinition* registry = findTableDefinition(QStringLiteral("NombresTablas"));
    const TableDefinition* second = findTableDefinition(QStringLiteral("Tabla"));
    ASSERT_NE(registry, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(registry->table.name, QLatin1String("Tablas"));
    EXPECT_EQ(second->table.name, QLatin1String("Tablas"));
    int stored = 0;
    // Adds 1 for each definition on Tablas, as a true comparison counts as 1; a result of 2 would
    // mean that the shared file is listed once per component.
    for (const TableDefinition* def : storedTables(QStringLiteral("Database2")))
        stored += def->table.name == QLatin1String("Tablas");
    EXPECT_EQ(stored, 1);
    // The component whose name differs from its file.
    EXPECT_EQ(findTableDefinition(QStringLiteral("Audiometrias"))->table.name, QLatin1String("Audiometria"));
    EXPECT_EQ(findTableDefinition(QStringLiteral("PAudiometrias"))->table.name,
              QLatin1String("AudiometriaP"));
}

TEST(TableDefinitionsTest, StoredTablesSplitByDatabaseAndCoverEveryFile)
{
    QSet<QString> files;
    // The key joins the database and the lower-case table name: components sharing a file fall
    // together, while the same name in both databases stays two entries.
    for (const TableDefinition& def : tableDefinitions())
        files.insert(def.database + QLatin1Char('/') + def.table.name.toLower());
    QSet<QString> stored;
    for (const char* database : {kSharedDatabase, kLocalDatabase})
        for (const TableDefinition* def : storedTables(QString::fromLatin1(database))) {
            EXPECT_EQ(def->database, QLatin1String(database));
            stored.insert(def->database + QLatin1Char('/') + def->table.name.toLower());
        }
    // Equality covers both directions, but a set cannot show a table listed twice; the previous
    // test checks that for Tablas.
    EXPECT_EQ(stored, files);
}

// Follows each manifest row to its declared query and on to the table it reads, because a query's
// fields repeat types and sizes that the table already declares.
TEST(TableDefinitionsTest, EveryQueryHasItsTextFieldsMasterAndFormats)
{
    const auto queries = readManifest(QStringLiteral("queries.tsv"));
    QSet<QString> names;
    for (const ManifestRow& row : queries) {
        const QString name = field(row, "query");
        SCOPED_TRACE(name.toStdString());
        names.insert(name);
        const QueryDefinition* def = findQueryDefinition(name);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->baseSql, field(row, "base_sql"));
        EXPECT_EQ(def->masterSource, field(row, "master_source"));
        // The data source name is made from the query's own name by adding "Source".
        EXPECT_EQ(def->dataSource(), name + QStringLiteral("Source"));
        QStringList declared;
        for (const db::FieldDef& f : def->fields)
            declared << f.name;
        EXPECT_EQ(declared, manifestList(field(row, "persistent_fields")));
        // Each field has the type and size of the queried table's field.
        const TableDefinition* table = findTableDefinition(def->component);
        ASSERT_NE(table, nullptr);
        // The base text must end with the table's name, in any case, so a filter or an order after
        // it would fail here.
        EXPECT_TRUE(def->baseSql.endsWith(table->table.name, Qt::CaseInsensitive));
        for (const db::FieldDef& f : def->fields) {
            const db::FieldDef* column = table->table.field(f.name);
            ASSERT_NE(column, nullptr) << f.name.toStdString();
            EXPECT_EQ(f.type, column->type);
            EXPECT_EQ(f.size, column->size);
        }
        // Rebuilds the manifest's cell from the fields that have a format, in field order, as in
        // "A=0.00;B=0". Fields without one leave no trace, so a query with no formats gives an
        // empty text.
        QStringList formats;
        for (const db::FieldDef& f : def->fields)
            if (!f.displayFormat.isEmpty())
                formats << f.name + QLatin1Char('=') + f.displayFormat;
        EXPECT_EQ(formats.join(QLatin1Char(';')), field(row, "display_formats"));
        EXPECT_EQ(def->threeDecimalFields, manifestList(field(row, "money3")));
        // A query without a master has nothing to look for. Otherwise some declared table must
        // carry that data source name, or the query would depend on a source that no table
        // provides.
        if (!def->masterSource.isEmpty()) {
            bool found = false;
            for (const TableDefinition& t : tableDefinitions())
                found = found || t.dataSource == def->masterSource;
            EXPECT_TRUE(found) << "master source " << def->masterSource.toStdString();
        }
    }
    // Each manifest query was found above, so equal counts mean that no query is declared without
    // a row. The names form a set, so a repeated row counts once.
    EXPECT_EQ(size_t(names.size()), queryDefinitions().size());
}

TEST(TableDefinitionsTest, PasswordColumnHoldsAnArgon2Hash)
{
    // crypto_pwhash_str writes up to 127 characters.
    const db::FieldDef* clave =
        findTableDefinition(QStringLiteral("Doctores"))->table.field(QStringLiteral("CLAVE"));
    ASSERT_NE(clave, nullptr);
    // A lower bound, so a wider column passes too. A column shorter than the hash could not keep
    // it whole, and a cut hash no longer verifies the password.
    EXPECT_GE(clave->size, 128);
}

} // namespace
