#pragma once

#include "platform/db/Query.h"

#include <QHash>
#include <memory>
#include <vector>

namespace velmora {

class TDatos;
struct QueryDefinition;

// The query module: the twenty queries over the shared database that search and listing windows
// rewrite (the base text followed by their own WHERE clause) and open, each with its persistent
// fields and its data source: Consultas->CPacientes, Consultas->CPacientesCODIGO_PACIENTE,
// Consultas->CPacientesSource. The members are generated from core/tables/Queries.def. The
// queries are created closed. One instance lives for the whole run (the global Consultas).
class TConsultas
{
public:
    // `threeDecimals`: the three-decimal switch, which gives the money fields "###,##0.000".
    explicit TConsultas(TDatos& datos, bool threeDecimals = false);
    ~TConsultas();
    TConsultas(const TConsultas&) = delete;
    TConsultas& operator=(const TConsultas&) = delete;

    // A query or data source by its name (case-insensitive); nullptr when there is none.
    db::Query* queryByName(const QString& name) const;
    db::DataSource* dataSourceByName(const QString& name) const;
    // The query's base text, which every window's own text starts from.
    QString baseSql(const db::Query* query) const;
    const std::vector<db::Query*>& queries() const { return m_queryList; }

    // clang-format off
#define QUERY(Q, sql, component) db::Query* Q = nullptr; db::DataSource* Q##Source = nullptr;
#define QUERY_FIELD(Q, F) db::Field* Q##F = nullptr;
#include "core/tables/Queries.def"
    // clang-format on

private:
    void bindMembers();

    std::vector<std::unique_ptr<db::Query>> m_queries;
    std::vector<std::unique_ptr<db::DataSource>> m_sources;
    std::vector<db::Query*> m_queryList;
    QHash<QString, db::Query*> m_queryByName;
    QHash<QString, db::DataSource*> m_sourceByName;
    QHash<const db::Query*, const QueryDefinition*> m_definitionOf;
};

// The query module of the run; set by the start-up.
extern TConsultas* Consultas;

} // namespace velmora
