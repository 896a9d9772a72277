#pragma once

#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QHash>

class QWidget;
#include <memory>
#include <vector>

namespace velmora {

struct TableDefinition;

// The data module: the shared database (Database1) and the workstation's local database
// (Database2), every table of the data model with its persistent fields and its data source,
// reached by the names the windows use: Datos->Pacientes, Datos->PacientesCODIGO_PACIENTE,
// Datos->PacientesSource. The members are generated from core/tables/DataModel.def.
//
// The tables are created closed; a window opens a table by claiming it. One instance lives for
// the whole run (the global Datos).
class TDatos
{
public:
    // Takes two opened databases: the shared store and the local one.
    TDatos(std::unique_ptr<db::Database> database1, std::unique_ptr<db::Database> database2);
    ~TDatos();
    TDatos(const TDatos&) = delete;
    TDatos& operator=(const TDatos&) = delete;

    db::Database* Database1 = nullptr;
    db::Database* Database2 = nullptr;

    // A table or data source by its component name (case-insensitive); nullptr when there is none.
    db::Table* tableByName(const QString& component) const;
    db::DataSource* dataSourceByName(const QString& name) const;
    const TableDefinition& definitionOf(const db::Table* table) const;
    // Every table of the module, in declaration order.
    const std::vector<db::Table*>& tables() const { return m_tableList; }

    // Claims `tabla` for `nombre` (as a rule the window's form name) and opens it when it is
    // free; releases it. The registry "Tablas" records the holder; the table closes when no
    // window that claimed it still holds a claim.
    void AbrirTabla(db::Table* tabla, const QString& nombre);
    void CerrarTabla(db::Table* tabla, const QString& nombre);
    // Frees every registry row (a run that ended abnormally leaves rows held).
    void LiberarRegistro();
    // Usage logs in RutaLog: "FicheroF.log" (windows, start and end) and "FicheroD.log" (claims).
    void AnotarFicheroF(const QString& texto1, const QString& texto2);
    void AnotarFicheroD(db::Table* tabla, const QString& nombre, const QString& accion);
    // The information mode's cursor on a window's own controls of the kinds that show it.
    static void CursorAyuda(QWidget* formulario, bool activar);
    // Money rounding: a remainder above one half of the last kept digit rounds up, exactly one
    // half rounds down, symmetric about zero. Throws EConvertError beyond the exact range.
    static double Redondear(int decimales, double importe);
    // The amount cut to `decimales` decimals toward zero, as the decimal it stands for (-10.127
    // gives -10.12 at two decimals). Throws EConvertError beyond the exact range.
    static double Truncar(int decimales, double importe);

    // clang-format off
#define TABLE(T, file, database, flush) db::Table* T = nullptr;
#define SOURCE(T, name) db::DataSource* name = nullptr;
#define FIELD(T, F, type, size) db::Field* T##F = nullptr;
#define LOOKUP(T, F, type, size, keyFields, lookupTable, lookupKeyFields, result) db::Field* T##F = nullptr;
#define CALC(T, F, type, size) db::Field* T##F = nullptr;
#include "core/tables/DataModel.def"
    // clang-format on

private:
    void anotar(const QString& fichero, const QStringList& campos);
    void createTables();
    void bindMembers();

    std::unique_ptr<db::Database> m_database1;
    std::unique_ptr<db::Database> m_database2;
    std::vector<std::unique_ptr<db::Table>> m_tables;
    std::vector<std::unique_ptr<db::DataSource>> m_sources;
    std::vector<db::Table*> m_tableList;
    QHash<QString, db::Table*> m_tableByName;
    QHash<QString, db::DataSource*> m_sourceByName;
    QHash<const db::Table*, const TableDefinition*> m_definitionOf;
    QHash<const db::Table*, QStringList> m_claims; // names that claimed an open table
    bool m_logWarned = false;
};

// Appends one line to a usage log with a single write on a file opened for appending, so the
// lines of several workstations never interleave. False when the file could not be written.
bool anadirLineaRegistro(const QString& path, const QByteArray& line);

// The data module of the run; set by the start-up.
extern TDatos* Datos;

} // namespace velmora
