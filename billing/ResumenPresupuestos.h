#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <utility>

namespace velmora {

class TDatos;

namespace report {
class Report;
}

namespace presupuestos {

// What the budget summary prints: the budgets of a range of patient codes (compared as text,
// both ends included; a budget without patient is never in it) dated within a range of budget
// dates, or of validity dates, both ends included.
struct RangoResumen
{
    QString dePaciente;
    QString aPaciente;
    QDate desde;
    QDate hasta;
    bool validez = false; // the range is of validity dates
};

// The lowest and highest patient code: the range that holds every patient.
std::pair<QString, QString> pacientesExtremos(TDatos& datos);

// The summary's template: without the practice's letterhead when the company setting
// CHECK_EMPRESA is set ("2"), with it otherwise.
QString plantillaResumen(bool sinMembrete);

// The budgets and lines of the summary, read through queries of their own: the budget windows'
// cursors are left as they were.
class ResumenPresupuestos
{
public:
    explicit ResumenPresupuestos(TDatos& datos);

    // Selects the budgets of `rango`, ordered by number; false when there is none.
    bool seleccionar(const RangoResumen& rango);
    // Loads the template into `informe` over the selected budgets, their lines and the company
    // row `empresas` stands on: each budget's patient name, the range's captions and dates, the
    // lines shown under every budget when `mostrarLineas`, money with three decimals when `tres`.
    void preparar(report::Report& informe, db::Dataset& empresas, bool sinMembrete, bool mostrarLineas,
                  bool tres);

    db::Query& cabeceras() { return m_cabeceras; }
    db::Query& lineas() { return m_lineas; }

private:
    TDatos& m_datos;
    db::Query m_cabeceras;
    db::Query m_lineas;
    db::DataSource m_fuente;
    RangoResumen m_rango;
};

} // namespace presupuestos

} // namespace velmora
