/*
 * Gives new catalogue rows their codes and guards against a code being taken between its proposal
 * and the Post. The guard works by chaining itself into the table's BeforePost.
 */
#include "core/CatalogosConfiguracion.h"

#include "core/Datos.h"
#include "platform/db/Database.h"
#include "platform/db/RowExists.h"

namespace velmora {

std::vector<ColumnaCodigo> columnasCodigoProfesion(const TDatos& datos)
{
    return {
        {datos.Profesiones->TableName(), QStringLiteral("PROFESION")},
        {datos.Pacientes->TableName(), QStringLiteral("PROFESION")},
        {datos.PacientesP->TableName(), QStringLiteral("PROFESION")},
    };
}

qint64 siguienteCodigoProfesion(TDatos& datos)
{
    return siguienteCodigoEnUso(*datos.Database1, columnasCodigoProfesion(datos));
}

qint64 siguienteCodigoExploracionC(TDatos& datos)
{
    return siguienteCodigoEnUso(*datos.Database1,
                                {{datos.ExploracionesC->TableName(), QStringLiteral("CODIGO_EXPLORACIONC")}});
}

CodigoNuevoNoRepetido::CodigoNuevoNoRepetido(db::Table& tabla, QString campoCodigo,
                                             std::function<qint64()> siguiente)
    : m_tabla(tabla), m_anterior(tabla.BeforePost)
{
    auto anterior = m_anterior;
    tabla.BeforePost = [campoCodigo, siguiente, anterior](db::Table& t) {
        // Only inserts are checked: an edited row is already stored and would find its own code.
        if (t.State() == db::DataSetState::Insert) {
            db::Field* codigo = t.FieldByName(campoCodigo);
            if (!codigo->IsNull() && db::rowExists(t, campoCodigo, codigo->Value()))
                codigo->setAsInteger(siguiente());
        }
        // The earlier handler runs last, so it sees the code that will really be posted.
        if (anterior)
            anterior(t);
    };
}

CodigoNuevoNoRepetido::~CodigoNuevoNoRepetido()
{
    // Restores the handler saved at construction, so guards on the same table must end in reverse
    // order, and the table must outlive them.
    m_tabla.BeforePost = m_anterior;
}

} // namespace velmora
