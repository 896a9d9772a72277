// Agenda benchmarks.
//
// GenerateYear: one doctor's slots for a whole year (design settings: 30 minutes, 09:00-14:00
// and 16:00-21:00, weekends left out; 5,742 rows) written by the schedule configuration's
// generation (GenerateYear/Ours: one transaction per month, the month check, the settings rows,
// rows that already exist skipped) against the same rows written by a raw batched insert
// through SQLite's own API on the same connection, in one transaction (GenerateYear/Baseline). bench/run
// prints ours / baseline; the target is at most 3.
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

using namespace velmora;

// ---- GenerateYear ------------------------------------------------------------------------------

constexpr int kAnioGenerado = 2025;
const char* const kDoctorGenerado = "DOCTOR BENCH";

// A new data folder and local folder, with the data module over them, for the run.
struct AlmacenGeneracion
{
    QTemporaryDir temporal;
    std::unique_ptr<TDatos> datos;

    AlmacenGeneracion()
    {
        const QString carpeta = temporal.path();
        createDataFolder(carpeta);
        createLocalDataFolder(QDir(carpeta).filePath(QStringLiteral("Datos")));
        auto compartida = std::make_unique<db::Database>(QStringLiteral("Database1"));
        compartida->openFolder(carpeta);
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(carpeta).filePath(QStringLiteral("Datos/") + QLatin1String(kLocalStoreFile)));
        datos = std::make_unique<TDatos>(std::move(compartida), std::move(local));
    }

    void vaciar()
    {
        db::Database& db = *datos->Database1;
        db.exec(QStringLiteral("DELETE FROM ConfiguracionAgenda"));
        db.exec(QStringLiteral("DELETE FROM SistemaAgenda"));
        db.noteLocalChange();
    }
};

AlmacenGeneracion& almacenGeneracion()
{
    static AlmacenGeneracion almacen;
    return almacen;
}

void generarAnioNuestro(benchmark::State& state)
{
    AlmacenGeneracion& almacen = almacenGeneracion();
    Datos = almacen.datos.get();
    const QString doctor = QString::fromLatin1(kDoctorGenerado);
    qint64 filas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        almacen.vaciar();
        state.ResumeTiming();
        filas = generarHorario(*almacen.datos, doctor, 1, 12, kAnioGenerado, ParametrosMes{}).huecos;
    }
    if (filas != 261 * 22)
        state.SkipWithError("unexpected number of slots");
    state.counters["rows"] = double(filas);
    Datos = nullptr;
}

void comprobarSqlite(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("sqlite: %s", sqlite3_errmsg(db));
}

void generarAnioBase(benchmark::State& state)
{
    AlmacenGeneracion& almacen = almacenGeneracion();
    // The same rows, computed beforehand: only the writing is measured.
    struct Fila
    {
        int mes, dia;
        QByteArray hora;
    };
    std::vector<Fila> filas;
    const ParametrosMes p;
    const QList<int> horas = horasDelDia(540, 840, 960, 1260, 30, true);
    for (int mes = 1; mes <= 12; ++mes)
        for (int dia = 1; dia <= DiasDelMes(mes, kAnioGenerado); ++dia)
            if (!diaAnulado(QDate(kAnioGenerado, mes, dia), p))
                for (int minutos : horas)
                    filas.push_back({mes, dia, textoHora(minutos).toLatin1()});

    // The program's own connection (its collations and settings), driven through SQLite's API.
    const QVariant manejador = almacen.datos->Database1->connection().driver()->handle();
    sqlite3* db = manejador.isValid() && qstrcmp(manejador.typeName(), "sqlite3*") == 0
                      ? *static_cast<sqlite3* const*>(manejador.data())
                      : nullptr;
    if (!db) {
        state.SkipWithError("the store is not SQLite");
        return;
    }
    constexpr int kLote = 150;
    QByteArray sql = "INSERT INTO ConfiguracionAgenda (MES,ANIO,DIA,HORA,DOCTOR) VALUES ";
    for (int i = 0; i < kLote; ++i)
        sql += i ? ",(?,?,?,?,?)" : "(?,?,?,?,?)";
    sqlite3_stmt* lote = nullptr;
    comprobarSqlite(sqlite3_prepare_v2(db, sql.constData(), -1, &lote, nullptr), db);
    sqlite3_stmt* una = nullptr;
    comprobarSqlite(sqlite3_prepare_v2(
                        db, "INSERT INTO ConfiguracionAgenda (MES,ANIO,DIA,HORA,DOCTOR) VALUES (?,?,?,?,?)",
                        -1, &una, nullptr),
                    db);
    auto ligar = [](sqlite3_stmt* s, int base, const Fila& f) {
        sqlite3_bind_int(s, base + 1, f.mes);
        sqlite3_bind_int(s, base + 2, kAnioGenerado);
        sqlite3_bind_int(s, base + 3, f.dia);
        sqlite3_bind_text(s, base + 4, f.hora.constData(), int(f.hora.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, base + 5, kDoctorGenerado, -1, SQLITE_STATIC);
    };
    for (auto _ : state) {
        state.PauseTiming();
        almacen.vaciar();
        state.ResumeTiming();
        comprobarSqlite(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        size_t i = 0;
        for (; i + kLote <= filas.size(); i += kLote) {
            for (int j = 0; j < kLote; ++j)
                ligar(lote, j * 5, filas[i + size_t(j)]);
            comprobarSqlite(sqlite3_step(lote), db);
            sqlite3_reset(lote);
        }
        for (; i < filas.size(); ++i) {
            ligar(una, 0, filas[i]);
            comprobarSqlite(sqlite3_step(una), db);
            sqlite3_reset(una);
        }
        comprobarSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    sqlite3_finalize(lote);
    sqlite3_finalize(una);
    state.counters["rows"] = double(filas.size());
}

void registrarGenerarAnio()
{
    auto medido = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    medido(benchmark::RegisterBenchmark("GenerateYear/Ours", generarAnioNuestro));
    medido(benchmark::RegisterBenchmark("GenerateYear/Baseline", generarAnioBase));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    ponerEdicionDeSerie();
    registrarGenerarAnio();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
