#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <memory>

namespace velmora {

class TDatos;

namespace db {
class DataSource;
class Database;
class Query;
} // namespace db

namespace report {
class Report;
}

// The listing of the patients who missed their appointments, without its window: the
// appointments of a period whose patient has no consultation on that date, written into the
// workstation's scratch table AuxFaltasPacientes, and the report over them.
namespace faltas {

struct PeticionFaltas
{
    QDate desde; // the period, both days included
    QDate hasta;
    QString dePaciente; // the patient codes, compared as text
    QString aPaciente;
    QString doctor; // empty: every doctor
};

struct ResultadoFaltas
{
    bool hayCitas = false; // whether the period holds any appointment of those patients
    qint64 faltas = 0;     // the rows written
};

// Empties AuxFaltasPacientes and, in one transaction of the local store, writes one row per
// doctor, date and patient of the appointments asked for that have no consultation of that
// patient on that date: the earliest hour of the day and the patient's surnames and name
// ("APELLIDOS, NOMBRE", empty when the patient is missing). Reads the appointments with one
// query of its own: the shared cursors of AgendaConsulta and Doctores are not touched.
ResultadoFaltas llenarFaltas(TDatos& datos, const PeticionFaltas& peticion);

// The statement of the rows llenarFaltas writes (with `soloSiHay`, of whether the period holds any
// appointment of those patients) on the shared store `database`, and its values: each year of the
// period reaches the appointments through the index of AgendaConsulta by year, doctor, month and
// day; the exact day bounds, the patient codes and the doctor are bound values.
struct SentenciaFaltas
{
    QString sql;
    QVariantList valores;
};
SentenciaFaltas sentenciaFaltas(const db::Database& database, const PeticionFaltas& peticion,
                                bool soloSiHay = false);

// The templates: without the practice's header when CHECK_EMPRESA is set, with it otherwise.
QString plantillaFaltas(bool sinMembrete);

// The report over AuxFaltasPacientes: each doctor with rows (pipeline "Doctores", in name order)
// heads his rows in date and hour order (pipeline "AuxFaltasPacientes"), read by queries of its
// own, so the users table's per-user filter is never lifted.
class InformeFaltas
{
public:
    explicit InformeFaltas(TDatos& datos);
    ~InformeFaltas();

    // Opens the queries and loads the template chosen by `sinMembrete` into `informe`.
    void preparar(report::Report& informe, bool sinMembrete);

    db::Query& doctores() { return *m_doctores; }
    db::Query& filas() { return *m_filas; }

private:
    TDatos& m_datos;
    std::unique_ptr<db::Query> m_doctores;
    std::unique_ptr<db::Query> m_filas;
    std::unique_ptr<db::DataSource> m_fuente;
};

} // namespace faltas

} // namespace velmora
