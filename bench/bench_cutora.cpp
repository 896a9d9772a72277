// The later import of the previous Cutora version (TFiltrarCutora's import) at two sizes:
// 100,000 patients with 300,000 consultations (Ours) against 10,000 with 30,000 (Baseline), both
// read through unixODBC's SQLite driver into a store that already holds a patient and a company,
// so every row is looked for before it is added. The time reported is per imported row, so the
// ratio says how the cost of a row grows with the size of the import.
#include "bench/ProgramaBench.h"
#include "core/ImportacionCutora.h"
#include "core/ReglasDatos.h"
#include "platform/db/Table.h"
#include "tests/support/FuenteCutora.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>

namespace {

using namespace velmora;

// Used both to fill the source and to work out the row count the time is divided by, so changing
// it keeps the two in step.
constexpr int kConsultasPorPaciente = 3;

// The old database of `pacientes` patients, made once per size and run.
QString fuente(int pacientes)
{
    // Static, so the files outlast the call that made them and go when the process ends.
    static QTemporaryDir carpeta;
    static std::map<int, QString> hechas;
    if (auto it = hechas.find(pacientes); it != hechas.end())
        return it->second;
    const QString ruta = carpeta.filePath(QStringLiteral("di-%1.dat").arg(pacientes));
    test::FuenteCutora base(ruta);
    // One transaction holds every insert; without it SQLite would commit each row separately,
    // about 400,000 commits for the large size.
    base.exec("BEGIN");
    sqlite3_stmt* paciente = nullptr;
    sqlite3_prepare_v2(base.handle(),
                       R"(INSERT INTO "Paciente" ("idPaciente", "historia", "nombre", "apellidos",
                          "fecha de nacimiento", "sexo", "domicilio", "localidad", "cp", "telefono1", "idCompañia",
                          "observaciones", "antecedentes personales")
                          VALUES (?, ?, 'NOMBRE', 'APELLIDO PRIMERO SEGUNDO', '1960-01-01 00:00:00', ?,
                          'CALLE DE LA PRUEBA 12', 'MADRID', '28001', '910000000', ?, 'Observaciones del paciente.',
                          'Sin antecedentes de interés.'))",
                       -1, &paciente, nullptr);
    sqlite3_stmt* consulta = nullptr;
    sqlite3_prepare_v2(base.handle(),
                       R"(INSERT INTO "Consulta" ("idPaciente", "fecha", "comentarios", "tratamiento")
                          VALUES (?, ?, 'Lesión eritematosa en antebrazo, sin cambios desde la última visita.',
                          'Corticoide tópico dos veces al día durante dos semanas.'))",
                       -1, &consulta, nullptr);
    for (int id = 1; id <= pacientes; ++id) {
        // Distinct six-digit numbers: patient 1 gets 500001 and patient 100000 gets 600000.
        const QByteArray historia = QByteArray::number(id + 500000);
        sqlite3_bind_int(paciente, 1, id);
        // SQLITE_TRANSIENT makes SQLite copy the text, because the byte array dies at the end of
        // this pass while the statement keeps its binding.
        sqlite3_bind_text(paciente, 2, historia.constData(), int(historia.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(paciente, 3, id % 2);
        // Cycles through 1 to 20, the company ids inserted below: patient 19 gets 20 and patient
        // 20 gets 1.
        sqlite3_bind_int(paciente, 4, id % 20 + 1);
        sqlite3_step(paciente);
        sqlite3_reset(paciente);
        for (int c = 0; c < kConsultasPorPaciente; ++c) {
            // A patient's visits are 30 days apart, so their dates never repeat: patient 31 gets
            // 2000-01-02, 2000-02-01 and 2000-03-02.
            const QByteArray fecha =
                QDate(2000, 1, 1).addDays(c * 30 + id % 30).toString(Qt::ISODate).toUtf8() + " 10:00:00";
            sqlite3_bind_int(consulta, 1, id);
            sqlite3_bind_text(consulta, 2, fecha.constData(), int(fecha.size()), SQLITE_TRANSIENT);
            sqlite3_step(consulta);
            sqlite3_reset(consulta);
        }
    }
    sqlite3_finalize(paciente);
    sqlite3_finalize(consulta);
    for (int id = 1; id <= 20; ++id)
        base.fila(QStringLiteral("Compañia"),
                  {{QStringLiteral("idCompañia"), id},
                   {QStringLiteral("nombre"), QStringLiteral("COMPAÑÍA %1").arg(id)}});
    base.exec("COMMIT");
    // Recorded only after the commit, so a later call with this size gets a finished file.
    hechas[pacientes] = ruta;
    return ruta;
}

// Each iteration prepares a new destination, then times the import alone and reports its seconds
// divided by the source's rows.
void importar(benchmark::State& state, int pacientes)
{
    const QString origen = fuente(pacientes);
    // Patients, their consultations and the 20 companies: 400,020 rows for 100,000 patients,
    // 40,020 for 10,000.
    const qint64 filas = qint64(pacientes) * (1 + kConsultasPorPaciente) + 20;
    for (auto _ : state) {
        // A new folder each time keeps one import from meeting the rows of another. Declared
        // before the run, it is destroyed after it.
        QTemporaryDir carpeta;
        const QString datos = carpeta.filePath(QStringLiteral("datos"));
        const QString local = carpeta.filePath(QStringLiteral("local"));
        createDataFolder(datos);
        createLocalDataFolder(local);
        test::OdbcIniDePrueba odbcIni(carpeta.filePath(QStringLiteral("odbc.ini")));
        configuracionCutora().controlador = QStringLiteral("SQLite3");
        registrarOrigenCutora(origen);
        bench::ProgramRun run(datos, local);
        instalarReglasDatos(*run.datos);
        // The practice already has data: every imported row is looked for first.
        for (auto [tabla, campo, valor] :
             {std::tuple{run.datos->Pacientes, "CODIGO_PACIENTE", QVariant(QStringLiteral("0"))},
              std::tuple{run.datos->Companias, "COMPANIA", QVariant(999)}}) {
            tabla->Open();
            tabla->Append();
            tabla->FieldByName(QString::fromLatin1(campo))->setValue(valor);
            tabla->Post();
            tabla->Close();
        }
        const auto inicio = std::chrono::steady_clock::now();
        TraspasarDatos(*run.datos, VarianteTraspaso::Posterior);
        const std::chrono::duration<double> tiempo = std::chrono::steady_clock::now() - inicio;
        // Seconds per row, not per import: 8 s over 400,020 rows would show as about 20
        // microseconds.
        state.SetIterationTime(tiempo.count() / double(filas));
    }
    state.counters["rows"] = double(filas);
}

void registrar()
{
    // Manual time makes the library use the value set in the loop instead of timing the setup too.
    // The fixed single iteration matters as well: with microseconds reported per pass, the library
    // would otherwise repeat the whole import a huge number of times to reach its minimum time.
    benchmark::RegisterBenchmark("CutoraImportPerRow/Ours", importar, 100000)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("CutoraImportPerRow/Baseline", importar, 10000)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, registrar);
}
