#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace velmora {

struct TableDefinition;

// The verification of the stores after a run that did not end cleanly: every table of a fixed
// list is read through by the engine's own checks, and the indexes the program relies on are
// checked after their table. It only reads, on read-only connections of its own, so the stores
// keep every byte and the tables the data module holds open (the users table and the per-user
// tables of the login) stay as they are.

// One table of the list: the name the window shows, the table's component, the switch that must
// be "SI" for it to be examined (nullptr: always), and the indexes checked after it.
struct TablaVerificada
{
    const char* nombre;
    const char* componente;
    const QString* interruptor;
    std::vector<const char*> indices;
};
// The 83 tables and their 53 indexes, in the order they are checked.
const std::vector<TablaVerificada>& tablasVerificadas();
// Those whose switch is on now.
std::vector<const TablaVerificada*> tablasAVerificar();

// Opens a new connection to the store "Database1" (shared) or "Database2" (the workstation's).
using AbrirBaseDatos = std::function<std::unique_ptr<db::Database>(const QString& baseDatos)>;
// The program's stores, opened read-only: the data folder of the settings and the "Datos" folder
// beside the program.
std::unique_ptr<db::Database> abrirBaseDatosPrograma(const QString& baseDatos);

// What the engine found in one table: whether the table itself is sound, and which of the named
// indexes are missing or damaged.
struct ExamenTabla
{
    bool tablaCorrecta = true;
    QStringList indicesErroneos;
};
// SQLite: the engine's integrity check of the table; a complaint that names one of the checked
// indexes (or its unique twin) fails that index, any other fails the table. PostgreSQL: every
// row read through; each index must exist, be valid and pass amcheck's B-tree check when that
// extension is installed. A missing table fails with its indexes; a missing index fails.
ExamenTabla examinarTabla(db::Database& db, const TableDefinition& def, const QStringList& indices);

// One check of the list, as the window announces it: a table, or one index of it.
struct Comprobacion
{
    const TablaVerificada* tabla = nullptr;
    QString indice; // empty: the table check
};

// Runs the checks of `tablas` in order on connections `abrir` makes, telling `antes` before each
// check and `fallo` the line of each failure ("Error en Pacientes .Indice : INDICE_NIF").
// `cancelada` is looked at before every check: once set, the rest is not examined. Errors of the
// engine are failures of their check; the checks go on.
void verificarBasesDatos(const std::vector<const TablaVerificada*>& tablas, const AbrirBaseDatos& abrir,
                         const std::atomic<bool>& cancelada,
                         const std::function<void(const Comprobacion&)>& antes,
                         const std::function<void(const QString& linea)>& fallo);

} // namespace velmora
