#pragma once

#include "platform/db/Schema.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

namespace velmora {

namespace db {
class Database;
}

// The update of an older store's structure: a fixed, dated list of statements replayed from the
// date of the last update ("Actualizacion.dat") onward. Each statement is read into an operation
// that every engine runs with its own DDL; each step (or unit of steps) is one transaction, and a
// step whose effect is already there, or whose table is not there, is passed over, so the update
// can run any number of times and on several workstations at once.

// One step: its date "yyyymmdd" and its statement, as the program holds them.
struct PasoActualizacion
{
    const char* fecha;
    const char* sentencia;
};
// The steps, in date order.
const std::vector<PasoActualizacion>& pasosActualizacion();

// A statement read into what it does to the store.
struct Operacion
{
    enum class Tipo {
        AnadirCampo,  // ALTER TABLE t ADD campo tipo
        QuitarCampo,  // ALTER TABLE t DROP campo
        CrearTabla,   // CREATE TABLE t (campos, PRIMARY KEY(...))
        CrearIndice,  // CREATE INDEX i ON t (campos)
        QuitarIndice, // DROP INDEX t.i
        CopiarCampo,  // UPDATE t SET destino=origen
        AnadirFila,   // INSERT INTO t (campos) VALUES (valores)
        NumerarFilas, // ALTER TABLE * ALTER VROW_ID AUTOINC: no row id is ever given twice, in
                      // every table of both stores
    };
    Tipo tipo = Tipo::AnadirCampo;
    QString tabla;
    db::FieldDef campo;      // AnadirCampo: the new field; QuitarCampo, CopiarCampo: its name (the target)
    QString origen;          // CopiarCampo: the field copied
    db::TableDef definicion; // CrearTabla
    db::IndexDef indice;     // CrearIndice, QuitarIndice (name only)
    QStringList columnas;    // AnadirFila
    QVariantList valores;    // AnadirFila: text, booleans and numbers as written
};

// Reads one statement; throws db::EDatabaseError naming it when it is not one of the forms above.
// Types: CHAR(n) is text n, BOOLEAN, INTEGER, FLOAT, DATE, AUTOINC, BLOB(n,1) a memo.
Operacion interpretarSentencia(const QString& sentencia);

// The steps that run as one: the six statements that widen a text field through a copy, and an
// index dropped and made again, are each one unit; every other step is a unit by itself.
struct UnidadActualizacion
{
    enum class Clase { Paso, Ensanche, CambioIndice };
    Clase clase = Clase::Paso;
    int primero = 0; // index of its first step in pasosActualizacion()
    int ultimo = 0;  // index of its last step
    Operacion
        operacion;    // Paso: the step's; Ensanche: AnadirCampo of the wide field; CambioIndice: CrearIndice
    QString auxiliar; // Ensanche: the field the statements copy through
};
std::vector<UnidadActualizacion> unidadesActualizacion();

// What became of a step in a run.
enum class EstadoPaso {
    SinLlegar, // the run stopped before it
    Anterior,  // dated before the marker: not run
    Omitido,   // its effect was already there, or its table is not in the store
    Ejecutado,
};

struct ResultadoActualizacion
{
    std::vector<EstadoPaso> pasos; // one per step of pasosActualizacion()
    QString error;                 // why the run stopped; empty when it ran to the end
    bool completa() const { return error.isEmpty(); }
};

// How long a step waits for another workstation's change before the run stops.
inline constexpr int kEsperaEstructuraMs = 10000;

// Runs the steps dated on or after `fechaMarca` ("yyyymmdd"; equal dates run again) on the store
// each table belongs to: the shared `compartida` (Database1) or the workstation's `local`
// (Database2). `avance` is told the number of steps passed after each unit. A failure other
// than an effect already there stops the run with a Spanish message naming the step; what the
// failed unit did is undone and the steps before it stay done.
ResultadoActualizacion actualizarEstructura(db::Database& compartida, db::Database& local,
                                            const QString& fechaMarca,
                                            const std::function<void(int pasos)>& avance = {},
                                            int esperaMs = kEsperaEstructuraMs);

} // namespace velmora
