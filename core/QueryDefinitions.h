#pragma once

#include "platform/db/Schema.h"

#include <QStringList>
#include <vector>

namespace velmora {

// One query of the query module TConsultas, as core/tables/Queries.def declares it. Search and
// listing windows replace its text with the base text followed by their own WHERE clause.
struct QueryDefinition
{
    QString name;                     // "CPacientes"
    QString baseSql;                  // "SELECT * FROM Pacientes"
    QString component;                // the table component whose fields the query shows: "Pacientes"
    QString masterSource;             // data source of TDatos that gives the parameters; empty when none
    std::vector<db::FieldDef> fields; // persistent fields in order, typed as in the table
    QStringList threeDecimalFields;   // money fields shown with three decimals under the switch

    QString dataSource() const { return name + QStringLiteral("Source"); }
    const db::FieldDef* field(const QString& fieldName) const; // case-insensitive; nullptr if none
};

// The twenty queries, in declaration order.
const std::vector<QueryDefinition>& queryDefinitions();

// The query named `name` (case-insensitive); nullptr when there is none.
const QueryDefinition* findQueryDefinition(const QString& name);

} // namespace velmora
