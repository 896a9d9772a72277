#pragma once

#include "platform/db/Schema.h"

#include <QStringList>
#include <vector>

namespace velmora {

// A field of a table whose value comes from another table: `resultField` of the `lookupTable` row
// whose `lookupKeyFields` equal this row's `keyFields`.
struct LookupFieldDefinition
{
    QString name;
    db::FieldType type = db::FieldType::String;
    int size = 0;
    QString keyFields;
    QString lookupTable; // component name
    QString lookupKeyFields;
    QString resultField;
};

// A field that the table's calculation handler fills for each row.
struct CalculatedFieldDefinition
{
    QString name;
    db::FieldType type = db::FieldType::String;
    int size = 0;
};

// One table of the data model, as core/tables/DataModel.def declares it.
struct TableDefinition
{
    QString component;      // the member of TDatos: "Pacientes"
    QString fileName;       // "Pacientes.DB"; the registry and the usage log name tables by it
    QString database;       // "Database1" (shared data folder) or "Database2" (workstation's "Datos")
    QString dataSource;     // "PacientesSource"; empty for the tables that have none
    QString subsystem;      // folder of the subsystem whose windows write the rows: "patients_agenda"
    bool flushed = true;    // every post and delete is written through at once
    bool dataModule = true; // false: a table one window declares for itself, not a member of TDatos
    db::TableDef table;     // SQL name (file name up to its first "."), fields, key, indexes
    std::vector<LookupFieldDefinition> lookupFields;
    std::vector<CalculatedFieldDefinition> calculatedFields;
    QStringList threeDecimalFields; // money fields shown with three decimals under the switch

    bool isShared() const { return database == QLatin1String("Database1"); }
};

inline constexpr const char* kSharedDatabase = "Database1";
inline constexpr const char* kLocalDatabase = "Database2";
// The display format of money fields when the three-decimal switch is on.
inline constexpr const char* kThreeDecimalFormat = "###,##0.000";

// Every table of both databases, in declaration order: the data module's tables first as each
// subsystem file lists them, window tables where their subsystem declares them.
const std::vector<TableDefinition>& tableDefinitions();

// The table whose component name is `component` (case-insensitive); nullptr when there is none.
const TableDefinition* findTableDefinition(const QString& component);

// The declared size of field `field` of table `component` (text fields); 0 when there is no such
// field or it has no size.
int fieldSize(const QString& component, const QString& field);

// The distinct stored tables of one database ("Database1" or "Database2"), each once even when two
// components share its file, in declaration order.
std::vector<const TableDefinition*> storedTables(const QString& database);

// The name a table is known by in the registry and in SQL: its file name up to the first ".".
QString baseName(const QString& fileName);

} // namespace velmora
