/*
 * Searches the address book by one column or by the two centres, then places the
 * AgendaEspecialidades table on the entry that was found. consultaDirecciones only builds text and
 * values, while buscarDirecciones runs them on a query handed in by the caller.
 * mostrarDireccionElegida is the step after a search and takes its entry from the saved search
 * value, not from that query.
 */
#include "patients_agenda/Direcciones.h"

#include "core/Datos.h"
#include "core/MarcoBusqueda.h"
#include "core/TableDefinitions.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace velmora::direcciones {

namespace {

const QString kTablaDirecciones = QStringLiteral("AgendaEspecialidades");

// The pattern of a column: the typed text anywhere, in upper case; the backslash is the
// pattern's escape character on both engines, so one typed is doubled to stand for itself.
QString patronDe(const QString& tecleado, const QString& columna)
{
    return patronBusqueda(tecleado, fieldSize(kTablaDirecciones, columna))
        .replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

} // namespace

// Touches no table. The column name put into the statement comes from the fixed choices below;
// what the user typed travels only in the patterns.
ConsultaDirecciones consultaDirecciones(OpcionDireccion opcion, const QString& tecleado)
{
    ConsultaDirecciones consulta;
    QString condicion;
    switch (opcion) {
    case OpcionDireccion::Hospital:
        consulta.patron = patronDe(tecleado, QStringLiteral("HOSPITAL"));
        consulta.patron2 = patronDe(tecleado, QStringLiteral("HOSPITAL2"));
        // Each centre has its own pattern because patronDe takes the size of the column it is
        // meant for. In the SQL the escape text is a single backslash.
        condicion = QStringLiteral("WHERE UPPER(HOSPITAL) LIKE :PATRON ESCAPE '\\' OR UPPER(HOSPITAL2) LIKE "
                                   ":PATRON2 ESCAPE '\\'");
        break;
    case OpcionDireccion::Apellidos:
    case OpcionDireccion::Especialidad:
    case OpcionDireccion::Direccion: {
        const QString columna = opcion == OpcionDireccion::Apellidos      ? QStringLiteral("DOCTOR")
                                : opcion == OpcionDireccion::Especialidad ? QStringLiteral("ESPECIALIDAD")
                                                                          : QStringLiteral("DIRECCION");
        consulta.patron = patronDe(tecleado, columna);
        condicion = QStringLiteral("WHERE UPPER(%1) LIKE :PATRON ESCAPE '\\'").arg(columna);
        break;
    }
    }
    consulta.sql = QStringLiteral("SELECT * FROM AgendaEspecialidades \n%1\n ORDER BY DOCTOR").arg(condicion);
    return consulta;
}

bool buscarDirecciones(db::Query& consulta, OpcionDireccion opcion, const QString& tecleado)
{
    const ConsultaDirecciones busqueda = consultaDirecciones(opcion, tecleado);
    consulta.Close();
    consulta.setSQL(busqueda.sql);
    consulta.ParamByName(QStringLiteral("PATRON"))->setAsString(busqueda.patron);
    // PATRON2 appears only in the Hospital statement, so it is bound only for that option.
    if (opcion == OpcionDireccion::Hospital)
        consulta.ParamByName(QStringLiteral("PATRON2"))->setAsString(busqueda.patron2);
    consulta.Open();
    return !consulta.IsEmpty();
}

void mostrarDireccionElegida(TDatos& datos)
{
    db::Table& direcciones = *datos.AgendaEspecialidades;
    // FindKey has to run while no index is named, so the name index is set only afterwards,
    // whether or not there was an entry to look for.
    direcciones.setIndexName(QString());
    const QVariant elegida = busquedaGuardada(datos, QStringLiteral("BUSCAR_DIRECCION"));
    if (!elegida.isNull())
        direcciones.FindKey({elegida});
    direcciones.setIndexName(QStringLiteral("INDICE_NOMBRE"));
}

} // namespace velmora::direcciones
