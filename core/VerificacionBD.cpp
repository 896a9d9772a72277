/*
 * Checks the program's tables and their indexes for damage and reports each failure as a line of
 * text. tablasAVerificar picks from the fixed list the tables whose switch is on, and
 * verificarBasesDatos walks them, opening each of the two stores when a table first needs it and
 * passing the table to examinarTabla. That function asks the engine, SQLite or PostgreSQL, in its
 * own way and returns one verdict for the table and a list of failed indexes. Database exceptions
 * raised by the checks count as failures of what was being checked, so one bad table does not stop
 * the rest.
 */
#include "core/VerificacionBD.h"

#include "core/DataFolder.h"
#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/os/ProgramFolder.h"

#include <QDir>
#include <QRegularExpression>

namespace velmora {

// clang-format off
const std::vector<TablaVerificada>& tablasVerificadas()
{
    // Each row holds the name its definition is found by, the name shown in failure lines, the
    // switch that enables it (null: checked regardless) and its indexes. The two names can differ:
    // Audiometria is looked up under that name but reported as "Error en Audiometrias". The row
    // stores the switch's address, so its value is read when the tables are chosen, not when this
    // list is built.
    static const std::vector<TablaVerificada> tablas = {
        {"AgendaConsulta", "AgendaConsulta", nullptr, {"INDICE_ANIO", "INDICE_CODIGO_PACIENTE", "INDICE_CONSULTA_NUEVA", "INDICE_DIA", "INDICE_FINAL_CONSULTA", "INDICE_MES"}},
        {"AgendaEspecialidades", "AgendaEspecialidades", nullptr, {"INDICE_DIRECCION", "INDICE_ESPECIALIDAD", "INDICE_HOSPITAL", "INDICE_NOMBRE", "INDICE_POBLACION"}},
        {"Audiometria", "Audiometrias", &ModoAudiometria, {}},
        {"AuxAgendaAutomatica", "AuxAgendaAutomatica", nullptr, {}},
        {"AuxAgendaConsulta", "AuxAgendaConsulta", nullptr, {}},
        {"AuxAgendaDoctor", "AuxAgendaDoctor", nullptr, {}},
        {"AuxAvisos", "AuxAvisos", &ModoDental, {}},
        {"AuxBusqueda", "AuxBusqueda", nullptr, {}},
        {"AuxCompania", "AuxCompania", nullptr, {}},
        {"AuxDetalleCompania", "AuxDetalleCompania", nullptr, {}},
        {"AuxDiagnosticos2", "AuxDiagnosticos2", nullptr, {}},
        {"AuxDiagnosticos", "AuxDiagnosticos", nullptr, {}},
        {"AuxEstadistica2", "AuxEstadistica2", nullptr, {}},
        {"AuxEstadistica", "AuxEstadistica", nullptr, {}},
        {"Auxiliar", "Auxiliar", nullptr, {}},
        {"AuxLista2", "AuxLista2", nullptr, {"INDICE_BUSQUEDA"}},
        {"AuxLista", "AuxLista", nullptr, {"INDICE_BUSQUEDA"}},
        {"AuxPacientes2", "AuxPacientes2", nullptr, {"INDICE_APELLIDOS"}},
        {"AuxPacientes", "AuxPacientes", nullptr, {"INDICE_APELLIDOS"}},
        {"AuxPruebas", "AuxPruebas", nullptr, {}},
        {"Busquedas", "Busquedas", nullptr, {}},
        {"Cajas", "Cajas", nullptr, {}},
        {"Companias", "Companias", nullptr, {"INDICE_NOMBRE"}},
        {"Configuracion", "Configuracion", nullptr, {}},
        {"ConfiguracionAgenda2", "ConfiguracionAgenda2", nullptr, {"INDICE_DIA", "INDICE_MES"}},
        {"ConfiguracionAgenda", "ConfiguracionAgenda", nullptr, {"INDICE_DIA", "INDICE_MES"}},
        {"ConfiguracionVideo", "ConfiguracionVideo", nullptr, {}},
        {"Consulta", "Consulta", nullptr, {}},
        {"ConsultaP", "ConsultaP", nullptr, {}},
        {"Contadores", "Contadores", nullptr, {}},
        {"ContadoresDental", "ContadoresDental", nullptr, {}},
        {"ContadoresP", "ContadoresP", nullptr, {}},
        {"CosteConsulta", "CosteConsulta", nullptr, {"INDICE_BORRADO"}},
        {"Diagnosticos", "Diagnosticos", nullptr, {"INDICE_DESCRIPCION"}},
        {"DiagnosticosPacientes", "DiagnosticosPacientes", nullptr, {}},
        {"DiagnosticosPacientesP", "DiagnosticosPacientesP", nullptr, {}},
        {"Doctores", "Doctores", nullptr, {}},
        {"Empresas", "Empresas", nullptr, {}},
        {"EntradaArticulo", "EntradaArticulo", nullptr, {"INDICE_FECHA"}},
        {"EntradaArticulosLineas", "EntradaArticulosLineas", nullptr, {}},
        {"EntradaProtesis", "EntradaProtesis", &ModoDental, {"INDICE_FECHA"}},
        {"EntradaProtesisLineas", "EntradaProtesisLineas", &ModoDental, {}},
        {"Entregas", "Entregas", &ModoDental, {"INDICE_CONSULTA", "INDICE_ENVIADO", "INDICE_REFERENCIA_ENVIO"}},
        {"Exploraciones", "Exploraciones", nullptr, {}},
        {"ExploracionesP", "ExploracionesP", nullptr, {}},
        {"Imagenes2", "Imagenes2", nullptr, {}},
        {"Imagenes", "Imagenes", nullptr, {}},
        {"Indicativos", "Indicativos", nullptr, {}},
        {"Informes", "Informes", nullptr, {}},
        {"InformesAux", "InformesAux", nullptr, {}},
        {"InformesPacientes", "InformesPacientes", nullptr, {}},
        {"InformesPacientesP", "InformesPacientesP", nullptr, {}},
        {"ListadosPacientes", "ListadosPacientes", nullptr, {}},
        {"Materiales", "Materiales", nullptr, {}},
        {"Pacientes", "Pacientes", nullptr, {"INDICE_APELLIDOS", "INDICE_MOVIL", "INDICE_NIF", "INDICE_NOMBRE", "INDICE_PROFESION", "INDICE_TELEFONO"}},
        {"PacientesP", "PacientesP", nullptr, {"INDICE_APELLIDOS", "INDICE_CODIGO", "INDICE_COMPANIA", "INDICE_DIRECCION", "INDICE_NOMBRE", "INDICE_POBLACION", "INDICE_PROFESION"}},
        {"PedidoArticulo", "PedidoArticulo", nullptr, {"INDICE_FECHA"}},
        {"PedidoArticulosLineas", "PedidoArticulosLineas", nullptr, {"INDICE_VALIDAR"}},
        {"PedidoProtesis", "PedidoProtesis", &ModoDental, {"INDICE_FECHA"}},
        {"PedidoProtesisLineas", "PedidoProtesisLineas", &ModoDental, {"INDICE_VALIDAR"}},
        {"Permisos", "Permisos", &ModoCertificados, {}},
        {"Presupuestos", "Presupuestos", &ModoDental, {"INDICE_CONSULTA", "INDICE_ENVIADO", "INDICE_PRESUPUESTO", "INDICE_REFERENCIA_ENVIO", "INDICE_VALIDAR"}},
        {"PresupuestosCabecera", "PresupuestosCabecera", &ModoDental, {"INDICE_ENVIADO", "INDICE_FECHA"}},
        {"Profesiones", "Profesiones", nullptr, {}},
        {"Proveedores", "Proveedores", nullptr, {}},
        {"Provincias", "Provincias", nullptr, {}},
        {"Pruebas", "Pruebas", nullptr, {}},
        {"PruebasPacientes", "PruebasPacientes", nullptr, {}},
        {"Pueblos", "Pueblos", nullptr, {"INDICE_POBLACION"}},
        {"SistemaAgenda", "SistemaAgenda", nullptr, {}},
        {"SistemaCalendario", "SistemaCalendario", nullptr, {}},
        {"TarifasCompanias", "TarifasCompanias", nullptr, {}},
        {"Test1", "Test1", &ModoCertificados, {}},
        {"Test2", "Test2", &ModoCertificados, {}},
        {"Test3", "Test3", &ModoCertificados, {}},
        {"Test4", "Test4", &ModoCertificados, {}},
        {"Test5", "Test5", &ModoCertificados, {}},
        {"Test6", "Test6", &ModoCertificados, {}},
        {"Trabajos", "Trabajos", &ModoDental, {}},
        {"Tratamientos", "Tratamientos", nullptr, {"BUSQUEDA_NOMBRE"}},
        {"TratamientosPacientes", "TratamientosPacientes", nullptr, {}},
        {"TratamientosPacientesP", "TratamientosPacientesP", nullptr, {}},
        {"Videos", "Videos", nullptr, {}},
    };
    return tablas;
}
// clang-format on

std::vector<const TablaVerificada*> tablasAVerificar()
{
    // The pointers lead into the static list above, which lives until the program ends, so the
    // caller may keep them. The switches are read at this call; changing one later does not alter
    // a list already returned.
    std::vector<const TablaVerificada*> out;
    for (const TablaVerificada& t : tablasVerificadas())
        if (!t.interruptor || activo(*t.interruptor))
            out.push_back(&t);
    return out;
}

std::unique_ptr<db::Database> abrirBaseDatosPrograma(const QString& baseDatos)
{
    // Read-only: an ordinary opening would switch an SQLite store left in another journal mode to
    // the program's, rewriting its header, and could set up a PostgreSQL store's schema.
    auto db = std::make_unique<db::Database>(baseDatos);
    // The shared name opens the data folder; any other name falls through to the local SQLite file
    // in the program's Datos folder.
    if (baseDatos == QLatin1String(kSharedDatabase))
        db->openFolder(RutaDatos, db::Database::Access::ReadOnly);
    else
        db->openSqlite(
            QDir(os::programPath(QStringLiteral("Datos"))).filePath(QLatin1String(kLocalStoreFile)),
            db::Database::Access::ReadOnly);
    return db;
}

namespace {

// The SQL indexes that stand for one index of the data model: itself, and its unique twin.
QStringList indicesSql(const db::TableDef& def, const QString& indice)
{
    QStringList nombres{db::sqlIndexName(def, indice)};
    // A unique index needs both SQL names to be sound: for a unique INDICE_X the list holds the
    // SQL names of INDICE_X and INDICE_X_u. An index the definition does not declare yields just
    // its plain name.
    if (const db::IndexDef* declarado = def.index(indice); declarado && declarado->unique)
        nombres << db::sqlIndexName(def, indice + QStringLiteral("_u"));
    return nombres;
}

bool nombra(const QString& linea, const QString& nombreSql)
{
    // Digits and underscores are word characters, so the boundaries keep a name from matching
    // inside a longer one: "idx_1" is not found in "idx_10" or in "idx_1_u". Without them a
    // complaint about the twin or a similarly named index would blame the wrong one. Escaping
    // makes the name match literally.
    const QRegularExpression palabra(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(nombreSql)),
                                     QRegularExpression::CaseInsensitiveOption);
    return palabra.match(linea).hasMatch();
}

// The engine's integrity check of one table and its indexes: the complaints' lines.
QStringList quejasSqlite(db::Database& db, const QString& tabla)
{
    QStringList quejas;
    // A sound table answers with a single row "ok"; otherwise the rows describe problems. An empty
    // result from this function therefore means no complaint.
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA integrity_check(%1)").arg(db.identifier(tabla)), {}, tabla);
    while (q.next()) {
        const QString linea = q.value(0).toString();
        if (linea != QLatin1String("ok"))
            quejas << linea;
    }
    q.finish();
    return quejas;
}

// PostgreSQL: the index exists, is valid, and passes amcheck's check when it is installed (in
// schema `amcheck`).
bool indicePostgresCorrecto(db::Database& db, const QString& nombreSql, const QString& amcheck)
{
    // The schema condition matters because index names are unique per schema only: a namesake
    // elsewhere in the database must not stand in for this one.
    QSqlQuery q = db.exec(QStringLiteral("SELECT c.oid, i.indisvalid FROM pg_class c JOIN pg_index i ON "
                                         "i.indexrelid = c.oid WHERE c.relname = ? AND c.relnamespace = "
                                         "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())"),
                          {nombreSql});
    const bool existe = q.next();
    const qint64 oid = existe ? q.value(0).toLongLong() : 0;
    // The test of existe comes first because a query without a row has no value to read. An index
    // can exist and still be invalid, for instance after a concurrent build that failed.
    const bool valido = existe && q.value(1).toBool();
    q.finish();
    if (!valido)
        return false;
    // bt_index_check gives its verdict by raising an error, not by a value, so the result is
    // ignored. Damage leaves this function as an exception, which examinarTabla turns into a
    // failed index; false is returned just for a missing or invalid one.
    if (!amcheck.isEmpty())
        db.scalar(
            QStringLiteral("SELECT %1.bt_index_check(CAST(? AS oid)::regclass)").arg(db.identifier(amcheck)),
            {oid});
    return true;
}

} // namespace

// Gathers every fault it can instead of stopping at the first: apart from a missing table or a
// failed existence test, each step has its own catch and the following ones still run. The names
// in `indices` are those of the data model, and so are the names returned in indicesErroneos.
ExamenTabla examinarTabla(db::Database& db, const TableDefinition& def, const QStringList& indices)
{
    const db::TableDef& tabla = def.table;
    ExamenTabla examen;
    // Without the table no index can be sound, so all are marked at once. A missing Pacientes,
    // with its six indexes, ends up as seven failure lines if the run is not cancelled.
    const auto tablaErronea = [&] {
        examen.tablaCorrecta = false;
        examen.indicesErroneos = indices;
    };
    try {
        if (!db.tableExists(tabla.name)) {
            tablaErronea();
            return examen;
        }
    } catch (const db::Exception&) {
        tablaErronea();
        return examen;
    }
    // An index can fail more than once, through its unique twin or through both the integrity
    // check and the existence test; it is listed once.
    const auto indiceErroneo = [&](const QString& indice) {
        if (!examen.indicesErroneos.contains(indice))
            examen.indicesErroneos << indice;
    };

    if (db.engine() == db::Engine::SQLite) {
        try {
            for (const QString& queja : quejasSqlite(db, tabla.name)) {
                // A complaint that names a listed index is charged to that index alone, and to
                // several if it names several. One that names none of them counts against the
                // table, including a complaint about an index outside `indices`.
                bool deIndice = false;
                for (const QString& indice : indices)
                    for (const QString& nombreSql : indicesSql(tabla, indice))
                        if (nombra(queja, nombreSql)) {
                            indiceErroneo(indice);
                            deIndice = true;
                        }
                if (!deIndice)
                    examen.tablaCorrecta = false;
            }
        } catch (const db::Exception&) {
            examen.tablaCorrecta = false;
        }
        // The integrity check examines the indexes that are there, so one that was dropped would
        // draw no complaint; its existence is tested separately. The try sits inside the loop so
        // that a failed query condemns one index and the others are still tested.
        for (const QString& indice : indices) {
            try {
                for (const QString& nombreSql : indicesSql(tabla, indice))
                    if (!db::indexExists(db, nombreSql))
                        indiceErroneo(indice);
            } catch (const db::Exception&) {
                indiceErroneo(indice);
            }
        }
        return examen;
    }

    // Only the absence of an exception matters; the count is discarded. Turning the row into text
    // makes the server read its column values, which a bare count(*) has no need to do.
    try {
        // Every row read whole on the server: a damaged page or value fails the read.
        db.scalar(QStringLiteral("SELECT count(*) FROM %1 AS fila WHERE length(fila::text) >= 0")
                      .arg(db.identifier(tabla.name)));
    } catch (const db::Exception&) {
        examen.tablaCorrecta = false;
    }
    // Stays empty when the extension's schema cannot be read, and this is not counted as a fault:
    // the indexes are then judged by existence and validity alone.
    QString amcheck;
    try {
        amcheck =
            db.scalar(QStringLiteral("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = "
                                     "e.extnamespace WHERE e.extname = 'amcheck'"))
                .toString();
    } catch (const db::Exception&) {
    }
    for (const QString& indice : indices) {
        for (const QString& nombreSql : indicesSql(tabla, indice)) {
            try {
                if (!indicePostgresCorrecto(db, nombreSql, amcheck))
                    indiceErroneo(indice);
            } catch (const db::Exception&) {
                indiceErroneo(indice);
            }
        }
    }
    return examen;
}

// For each table it calls `antes` with an empty index, examines the table and all its indexes in
// one go, reports the table, and then calls `antes` again for each index before reporting it. The
// index steps only announce results already obtained. Cancelling takes effect between tables and
// between indexes; an examination under way runs to its end, and a fault of the table itself is
// still reported.
void verificarBasesDatos(const std::vector<const TablaVerificada*>& tablas, const AbrirBaseDatos& abrir,
                         const std::atomic<bool>& cancelada,
                         const std::function<void(const Comprobacion&)>& antes,
                         const std::function<void(const QString& linea)>& fallo)
{
    std::unique_ptr<db::Database> compartida;
    std::unique_ptr<db::Database> local;
    // Opens a store at its first use and keeps it for later tables. If `abrir` throws, the pointer
    // stays null and the next table of that store tries again. `abrir` must throw rather than
    // return null, since the result is dereferenced at once.
    const auto baseDe = [&](const TableDefinition& def) -> db::Database& {
        std::unique_ptr<db::Database>& base = def.isShared() ? compartida : local;
        if (!base)
            base = abrir(def.database);
        return *base;
    };

    for (const TablaVerificada* t : tablas) {
        if (cancelada)
            return;
        antes({t, {}});
        QStringList indices;
        for (const char* indice : t->indices)
            indices << QString::fromLatin1(indice);
        ExamenTabla examen;
        const TableDefinition* def = findTableDefinition(QString::fromLatin1(t->componente));
        try {
            // The definition is tested before it is dereferenced for the store and the
            // examination. The exception's text does not reach `fallo`, whose lines are built from
            // t->nombre.
            if (!def)
                throw db::EDatabaseError(
                    QStringLiteral("No existe la tabla %1").arg(QLatin1String(t->componente)));
            examen = examinarTabla(baseDe(*def), *def, indices);
        } catch (const db::Exception&) {
            // A store that cannot be opened fails every check made on it.
            examen.tablaCorrecta = false;
            examen.indicesErroneos = indices;
        }
        const QString nombre = QString::fromLatin1(t->nombre);
        if (!examen.tablaCorrecta)
            fallo(QStringLiteral("Error en ") + nombre);
        // Follows the order of the table's list, not the order in which faults were found. A bad
        // INDICE_NIF in Pacientes gives "Error en Pacientes .Indice : INDICE_NIF".
        for (const QString& indice : std::as_const(indices)) {
            if (cancelada)
                return;
            antes({t, indice});
            if (examen.indicesErroneos.contains(indice))
                fallo(QStringLiteral("Error en ") + nombre + QStringLiteral(" .Indice : ") + indice);
        }
    }
}

} // namespace velmora
