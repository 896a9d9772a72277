/*
 * Turns the entries of one .def file into table definitions that can be found by component name.
 * The .def is included once for each array below, under different macros, so each array collects
 * its own kind of entry. On the first request Builder joins the arrays by component name, checks
 * them and stops the process on a mistake. The result is kept until the process ends, and the
 * search functions at the end return pointers into it.
 */
#include "core/TableDefinitions.h"

#include <QHash>
#include <QSet>

namespace velmora {

namespace {

using db::FieldType;

enum class Flush { Flushed, NotFlushed };

// The entries of core/tables/DataModel.def as constant arrays, read once into the definitions.
// A table entry without a component marks the start of a subsystem's tables.
struct TableEntry
{
    const char* component;
    const char* fileName;
    const char* database;
    const char* subsystem;
    bool flushed;
    bool dataModule;
};
struct NameEntry
{
    const char* component;
    const char* name;
};
struct FieldEntry
{
    const char* component;
    const char* name;
    FieldType type;
    int size;
};
struct LookupEntry
{
    const char* component;
    const char* name;
    FieldType type;
    int size;
    const char* keyFields;
    const char* lookupTable;
    const char* lookupKeyFields;
    const char* result;
};
struct KeyEntry
{
    const char* component;
    const char* fields;
};
struct IndexEntry
{
    const char* component;
    const char* name;
    const char* fields;
    bool unique;
};
struct FormatEntry
{
    const char* component;
    const char* name;
    const char* display;
    const char* edit;
};

// clang-format off
#define SUBSYSTEM(folder) {nullptr, nullptr, nullptr, #folder, false, false},
// With Flushed as the last argument, Flush::flush becomes Flush::Flushed and the comparison gives
// true; a word outside the enum fails to compile.
#define TABLE(T, file, database, flush) {#T, file, #database, nullptr, Flush::flush == Flush::Flushed, true},
#define WINDOW_TABLE(T, file, database) {#T, file, #database, nullptr, false, false},
constexpr TableEntry kTables[] = {
#include "core/tables/DataModel.def"
};

#define SOURCE(T, name) {#T, #name},
constexpr NameEntry kSources[] = {
#include "core/tables/DataModel.def"
};

#define FIELD(T, F, type, size) {#T, #F, FieldType::type, size},
// WINDOW_FIELD and FIELD make the same kind of row, so both kinds of table share one array and
// keep their fields in declaration order.
#define WINDOW_FIELD(T, F, type, size) {#T, #F, FieldType::type, size},
constexpr FieldEntry kFields[] = {
#include "core/tables/DataModel.def"
};

#define LOOKUP(T, F, type, size, keyFields, lookupTable, lookupKeyFields, result) \
    {#T, #F, FieldType::type, size, keyFields, #lookupTable, lookupKeyFields, result},
constexpr LookupEntry kLookups[] = {
#include "core/tables/DataModel.def"
};

#define CALC(T, F, type, size) {#T, #F, FieldType::type, size},
constexpr FieldEntry kCalculated[] = {
#include "core/tables/DataModel.def"
};

#define KEY(T, fields) {#T, fields},
#define WINDOW_KEY(T, fields) {#T, fields},
constexpr KeyEntry kKeys[] = {
#include "core/tables/DataModel.def"
};

#define INDEX(T, name, fields) {#T, #name, fields, false},
#define UNIQUE_INDEX(T, name, fields) {#T, #name, fields, true},
constexpr IndexEntry kIndexes[] = {
#include "core/tables/DataModel.def"
};

#define FORMAT(T, F, display, edit) {#T, #F, display, edit},
constexpr FormatEntry kFormats[] = {
#include "core/tables/DataModel.def"
};

#define MONEY3(T, F) {#T, #F},
constexpr NameEntry kMoney3[] = {
#include "core/tables/DataModel.def"
};
// clang-format on

// A mistake in the .def files is a defect of the build, found by the first program that starts.
[[noreturn]] void badDefinition(const QString& what)
{
    // qFatal ends the process, and callers rely on that: table() dereferences its pointer right
    // after the check, and field() has no return at its end.
    qFatal("Definición de tablas incorrecta: %s", qPrintable(what));
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Splits "A;B" into A and B and drops empty parts, so a trailing semicolon adds nothing. Spaces
// are kept: "A; B" gives " B", which checked() refuses unless a field has exactly that name.
QStringList fieldList(const char* utf8)
{
    return text(utf8).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Does its work in the constructor, in steps that depend on each other: tables, then the name
// index, then the fields, and only then the keys, indexes, formats and money fields, which look up
// their fields by name.
class Builder
{
public:
    std::vector<TableDefinition> tables;

    Builder()
    {
        // Carries the last subsystem marker forward: a table takes the marker above it, and one
        // placed before the first marker gets an empty text.
        QString subsystem;
        for (const TableEntry& e : kTables) {
            if (!e.component) {
                subsystem = text(e.subsystem);
                continue;
            }
            TableDefinition t;
            t.component = text(e.component);
            t.fileName = text(e.fileName);
            t.database = text(e.database);
            t.subsystem = subsystem;
            t.flushed = e.flushed;
            t.dataModule = e.dataModule;
            t.table.name = baseName(t.fileName);
            tables.push_back(std::move(t));
        }
        // The index holds addresses of vector elements, so it is filled in a second pass: a later
        // push_back could move the elements and leave the pointers dangling.
        for (TableDefinition& t : tables) {
            if (m_byName.contains(t.component))
                badDefinition(QStringLiteral("la tabla %1 está declarada dos veces").arg(t.component));
            m_byName.insert(t.component, &t);
        }
        for (const NameEntry& e : kSources)
            table(e.component).dataSource = text(e.name);
        for (const FieldEntry& e : kFields)
            table(e.component).table.fields.push_back({text(e.name), e.type, e.size});
        for (const LookupEntry& e : kLookups)
            table(e.component)
                .lookupFields.push_back({text(e.name), e.type, e.size, text(e.keyFields), text(e.lookupTable),
                                         text(e.lookupKeyFields), text(e.result)});
        for (const FieldEntry& e : kCalculated)
            table(e.component).calculatedFields.push_back({text(e.name), e.type, e.size});
        // The key is assigned whole while indexes are appended, so a second key entry for one
        // table replaces the first.
        for (const KeyEntry& e : kKeys)
            table(e.component).table.primaryKey = checked(table(e.component), fieldList(e.fields));
        for (const IndexEntry& e : kIndexes) {
            TableDefinition& t = table(e.component);
            t.table.indexes.push_back({text(e.name), checked(t, fieldList(e.fields)), e.unique});
        }
        // The formats are written in place through the reference. Only stored fields are searched,
        // so a format for a name that is just a lookup or calculated field ends in badDefinition.
        for (const FormatEntry& e : kFormats) {
            db::FieldDef& f = field(table(e.component), text(e.name));
            f.displayFormat = text(e.display);
            f.editFormat = text(e.edit);
        }
        for (const NameEntry& e : kMoney3) {
            TableDefinition& t = table(e.component);
            t.threeDecimalFields << field(t, text(e.name)).name;
        }
        check();
    }

private:
    TableDefinition& table(const char* component)
    {
        TableDefinition* t = m_byName.value(text(component), nullptr);
        if (!t)
            badDefinition(
                QStringLiteral("una entrada nombra la tabla %1, que no está declarada").arg(text(component)));
        return *t;
    }

    static db::FieldDef& field(TableDefinition& t, const QString& name)
    {
        for (db::FieldDef& f : t.table.fields)
            if (f.name == name)
                return f;
        badDefinition(QStringLiteral("%1 no tiene el campo %2").arg(t.component, name));
    }

    static QStringList checked(TableDefinition& t, const QStringList& fields)
    {
        for (const QString& f : fields)
            field(t, f);
        return fields;
    }

    // Runs last, on complete tables, because a lookup may name a table declared further down.
    void check()
    {
        QHash<QString, const TableDefinition*> byStoredName;
        for (const TableDefinition& t : tables) {
            for (const db::FieldDef& f : t.table.fields)
                if (f.type == FieldType::String && f.size <= 0)
                    badDefinition(QStringLiteral("%1.%2 no tiene tamaño").arg(t.component, f.name));
            for (const LookupFieldDefinition& l : t.lookupFields)
                if (!m_byName.contains(l.lookupTable))
                    badDefinition(
                        QStringLiteral("%1.%2 busca en una tabla que no existe").arg(t.component, l.name));
            // Two components over one file must agree on its structure.
            const QString stored = t.database + QLatin1Char('/') + t.table.name.toLower();
            // The key joins the database and the lower-cased name: Pacientes.DB and PACIENTES.DB
            // in one database are compared, while the same name in Database1 and Database2 means
            // two tables. Fields must also match in order; indexes and formats are not compared.
            if (const TableDefinition* other = byStoredName.value(stored, nullptr)) {
                bool same = other->table.primaryKey == t.table.primaryKey &&
                            other->table.fields.size() == t.table.fields.size();
                // The field counts were compared first, so while same is true the index is valid
                // in both vectors.
                for (size_t i = 0; same && i < t.table.fields.size(); ++i)
                    same = other->table.fields[i].name == t.table.fields[i].name &&
                           other->table.fields[i].type == t.table.fields[i].type &&
                           other->table.fields[i].size == t.table.fields[i].size;
                if (!same)
                    badDefinition(QStringLiteral("%1 y %2 comparten fichero con campos distintos")
                                      .arg(other->component, t.component));
            }
            byStoredName.insert(stored, &t);
        }
    }

    QHash<QString, TableDefinition*> m_byName;
};

} // namespace

QString baseName(const QString& fileName)
{
    return fileName.section(QLatin1Char('.'), 0, 0);
}

const std::vector<TableDefinition>& tableDefinitions()
{
    // Built on the first call, once even when several threads arrive together. The vector does not
    // change afterwards, so pointers to its elements stay valid until the process ends.
    static const std::vector<TableDefinition> tables = Builder().tables;
    return tables;
}

const TableDefinition* findTableDefinition(const QString& component)
{
    static const QHash<QString, const TableDefinition*> byName = [] {
        QHash<QString, const TableDefinition*> out;
        for (const TableDefinition& t : tableDefinitions())
            out.insert(t.component.toLower(), &t);
        return out;
    }();
    return byName.value(component.toLower(), nullptr);
}

// Searches the stored fields alone, so a name known only as a lookup or calculated field gives 0.
int fieldSize(const QString& component, const QString& field)
{
    if (const TableDefinition* def = findTableDefinition(component))
        for (const db::FieldDef& f : def->table.fields)
            if (f.name.compare(field, Qt::CaseInsensitive) == 0)
                return f.size;
    return 0;
}

std::vector<const TableDefinition*> storedTables(const QString& database)
{
    std::vector<const TableDefinition*> out;
    QSet<QString> seen;
    for (const TableDefinition& t : tableDefinitions()) {
        // The first component declared over a file stands for it; later ones are skipped, and
        // indexes or formats declared only on them do not appear in the result.
        if (t.database.compare(database, Qt::CaseInsensitive) != 0 || seen.contains(t.table.name.toLower()))
            continue;
        seen.insert(t.table.name.toLower());
        out.push_back(&t);
    }
    return out;
}

} // namespace velmora
