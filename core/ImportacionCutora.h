#pragma once

#include "platform/db/Errors.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace velmora {

class TDatos;

// The data of the previous Cutora version: its database file "di.dat" is looked for on the disk,
// reached through the ODBC data source "CUTOR2" that the program registers for the user, and
// its patients, companies and consultations are brought into Pacientes, Companias and Consulta.

inline constexpr const char* kFicheroCutora = "di.dat";
inline constexpr const char* kOrigenCutora = "CUTOR2";

// Where the search starts and which ODBC driver reads the file: the whole disk and the
// MDBTools driver in the program; tests point them at a folder of their own and the SQLite driver.
struct ConfiguracionCutora
{
    QString raiz = QStringLiteral("/");
    QString controlador = QStringLiteral("MDBTools");
};
ConfiguracionCutora& configuracionCutora();

// Adds to `lista` the full path of every file called `nombre` (in any case) in `carpeta` and,
// with `recursivo`, in its subfolders: the entries of a folder in name order, each subfolder
// searched before the folder's own match is added, so the first path of the list is the first
// match of a depth-first walk. Symbolic links are not followed (they can loop), unreadable folders
// are passed over, and so are the system's "/proc", "/sys" and "/dev". `paso` runs once per entry
// with the folder being read; when it answers false the walk ends there (what `lista` holds then
// is not the whole answer). Whether the walk went to its end.
bool BuscarFichero(const QString& carpeta, const QString& nombre, bool recursivo, QStringList& lista,
                   const std::function<bool(const QString& carpeta)>& paso = {});

// The search of the disk for the old database (from configuracionCutora().raiz), on a thread of its
// own so that the window waiting for it goes on answering. It starts with iniciar(); detener()
// ends it at the next entry it reads, and the object's end stops it and waits for its thread.
// The search only reads the disk: stopping it leaves everything as it was.
class BusquedaCutora
{
public:
    BusquedaCutora();
    ~BusquedaCutora();
    BusquedaCutora(const BusquedaCutora&) = delete;
    BusquedaCutora& operator=(const BusquedaCutora&) = delete;

    void iniciar();
    void detener();
    // Whether the search has ended, by itself or stopped; then `fichero` holds the first old
    // database found (empty when none was, and always after a stop).
    bool terminada() const;
    bool detenida() const;
    QString fichero() const;
    // The folder being read now, and the entries read so far.
    QString carpeta() const;
    qint64 entradas() const;

private:
    struct Estado;
    std::shared_ptr<Estado> m_estado;
};

// Registers the data source CUTOR2 over `fichero` with the configured driver.
void registrarOrigenCutora(const QString& fichero);

// How the import goes: the first run (the wizard) or later (the main window's import).
enum class VarianteTraspaso { PrimeraEjecucion, Posterior };

// What an import has brought over: the rows it added to each table.
struct Traspasados
{
    qint64 pacientes = 0;
    qint64 companias = 0;
    qint64 consultas = 0;
};

// An import that stopped before its end. The message says, in Spanish, which source table and
// row stopped it (row 0: the table could not be read at all), why, and what had come over by then;
// those rows stay. Running the import again adds what is missing.
class ETraspasoDetenido : public db::Exception
{
public:
    ETraspasoDetenido(QString tabla, qint64 fila, QString clave, QString causa, Traspasados traspasados);
    const QString& tabla() const { return m_tabla; }
    qint64 fila() const { return m_fila; }
    const QString& causa() const { return m_causa; }
    const Traspasados& traspasados() const { return m_traspasados; }
    const char* className() const override { return "ETraspasoDetenido"; }

private:
    QString m_tabla;
    qint64 m_fila;
    QString m_causa;
    Traspasados m_traspasados;
};

// The import of the three source tables "Paciente", "Compañia" and "Consulta", in that order, from
// the data source CUTOR2. `progreso(valor, maximo)` follows each table: (0, rows) at its start,
// (n, rows) after each row, (0, rows) at its end.
//
// Nothing is ever deleted. A patient or a company is added only when its code (as stored, cut to
// the field's size) is not there yet, a consultation only when its patient has none on that date:
// whatever the old data repeat, the first row of a code or day is the one that comes. A
// consultation without patient or date is passed over. Patients are creations: no history copy
// is made of them (SinCopiaPaciente is 1 meanwhile, and 0 again however the import ends). Rows
// are committed in batches. A driver or engine error stops the import with ETraspasoDetenido; the
// rows brought before it stay, and running the import again adds what is missing. Connecting to
// the data source fails with odbc::Error, before anything is brought.
void TraspasarDatos(TDatos& datos, VarianteTraspaso variante,
                    const std::function<void(qint64 valor, qint64 maximo)>& progreso = {});

// Rows committed together by the import.
inline constexpr int kFilasPorLote = 2000;

} // namespace velmora
