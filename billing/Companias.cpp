/*
 * Numbers new companies, keeps the default company in the Contadores row, and deletes a company
 * together with its dependent rows. Numbering rests on one list of the columns that can carry a
 * company code. Setting the default first reads the stored value and writes only on a difference.
 * Both deletion routines share one helper, which settles the confirmation and claims the detail
 * tables before the first row goes; they differ only in whether commission percentages are
 * included.
 */
#include "billing/Companias.h"

#include "core/Datos.h"

namespace velmora {

// A table that gains a company code column has to be added here. Otherwise siguienteCodigoCompania
// can hand out a code that its rows still carry.
std::vector<ColumnaCodigo> columnasCodigoCompania(const TDatos& datos)
{
    return {
        {datos.Companias->TableName(), QStringLiteral("COMPANIA")},
        {datos.TarifasCompanias->TableName(), QStringLiteral("COMPANIA")},
        {datos.ComisionesDoctores->TableName(), QStringLiteral("CODIGO_COMPANIA")},
        {datos.Pacientes->TableName(), QStringLiteral("COMPANIA")},
        {datos.PacientesP->TableName(), QStringLiteral("COMPANIA")},
        {datos.CosteConsulta->TableName(), QStringLiteral("COMPANIA")},
        {datos.Contadores->TableName(), QStringLiteral("COMPANIA_PREDETERMINADA")},
    };
}

qint64 siguienteCodigoCompania(TDatos& datos)
{
    return siguienteCodigoEnUso(*datos.Database1, columnasCodigoCompania(datos));
}

std::optional<qint64> companiaPredeterminada(TDatos& datos)
{
    db::Table& contadores = *datos.Contadores;
    contadores.Refresh();
    if (contadores.IsEmpty() || datos.ContadoresCOMPANIA_PREDETERMINADA->IsNull())
        return std::nullopt;
    return datos.ContadoresCOMPANIA_PREDETERMINADA->AsInteger();
}

bool ponerCompaniaPredeterminada(TDatos& datos, qint64 codigo)
{
    // This call also refreshes Contadores, so the IsEmpty test below sees the current state. With
    // no default stored the optional is empty and equals no code, so the write goes ahead.
    if (companiaPredeterminada(datos) == codigo)
        return false;
    db::Table& contadores = *datos.Contadores;
    db::Field& campo = *datos.ContadoresCOMPANIA_PREDETERMINADA;
    if (contadores.IsEmpty()) {
        contadores.Append();
    } else {
        // The edit re-reads the row under its lock: another workstation may have chosen this
        // same company a moment ago.
        contadores.Edit();
        if (!campo.IsNull() && campo.AsInteger() == codigo) {
            contadores.Cancel();
            return false;
        }
    }
    try {
        campo.setAsInteger(codigo);
        contadores.Post();
    } catch (...) {
        // A failed Post can leave the row in edit or insert state. It is cancelled before the
        // error goes on, so no half-made change stays pending on the shared table.
        if (contadores.State() != db::DataSetState::Browse)
            contadores.Cancel();
        throw;
    }
    return true;
}

namespace {

// Deletes the company on which Companias stands with its tariffs (asking `confirmarTarifas`
// first when it has any) and, with `conComisiones`, its commission percentages, in one
// transaction.
bool borrarConTarifas(TDatos& datos, const QString& formulario, const std::function<bool()>& confirmarTarifas,
                      bool conComisiones)
{
    db::Table& companias = *datos.Companias;
    if (companias.IsEmpty())
        return false;
    // Read while the cursor still stands on the company, because both detail ranges below are set
    // from it.
    const QVariant codigo = datos.CompaniasCOMPANIA->Value();

    TablaDePaso tarifas(datos, *datos.TarifasCompanias, formulario);
    tarifas.rango({codigo});
    const bool conTarifas = !tarifas.tabla().IsEmpty();
    if (conTarifas && !confirmarTarifas())
        return false;

    // Left empty unless percentages will really be deleted, so the table is not claimed for
    // nothing. The database may also lack ComisionesDoctores, which is why its existence is
    // checked first.
    std::optional<TablaDePaso> comisiones;
    if (conComisiones && conTarifas && datos.Database1->tableExists(datos.ComisionesDoctores->TableName())) {
        comisiones.emplace(datos, *datos.ComisionesDoctores, formulario);
        comisiones->rango({codigo});
    }
    borrarConCascada(datos, companias, *datos.CompaniasCOMPANIA, [&] {
        if (!conTarifas)
            return;
        borrarFilasVisibles(tarifas.tabla());
        if (comisiones)
            borrarFilasVisibles(comisiones->tabla());
    });
    return true;
}

} // namespace

bool borrarCompania(TDatos& datos, const QString& formulario, const std::function<bool()>& confirmarTarifas)
{
    return borrarConTarifas(datos, formulario, confirmarTarifas, true);
}

bool borrarTipoTarifa(TDatos& datos, const QString& formulario, const std::function<bool()>& confirmarTarifas)
{
    return borrarConTarifas(datos, formulario, confirmarTarifas, false);
}

} // namespace velmora
