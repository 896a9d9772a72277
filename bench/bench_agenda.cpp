// Agenda benchmarks.
//
// GenerateYear: one doctor's slots for a whole year (design settings: 30 minutes, 09:00-14:00
// and 16:00-21:00, weekends left out; 5,742 rows) written by the schedule configuration's
// generation (GenerateYear/Ours: one transaction per month, the month check, the settings rows,
// rows that already exist skipped) against the same rows written by a raw batched insert
// through SQLite's own API on the same connection, in one transaction (GenerateYear/Baseline). bench/run
// prints ours / baseline; the target is at most 3.
//
// OpenDay: the agenda's opening of a doctor's day (the day's slots and appointments with their
// patients and companies, merged into the day's lines) on a store of about 1,000,000 slot and
// appointment rows (40 doctors x 4 years: 917,840 slots, 114,730 appointments; OpenDay/Ours)
// against the same days on a store holding only that doctor's month (OpenDay/Baseline). Both
// stores hold the same patients and companies, and the days opened have the same lines in both.
// The target is at most 1.5. With VELMORA_BENCH_PGSQL set (see bench/BenchStores.h) OpenDay runs
// on PostgreSQL, both sides on stores of their own.
//
// SearchFreeHour: the automatic booking's search from a day without slots through 60 days
// without slots (the start of 2026, after the stores' slots end), for doctor 01, on the large
// store (SearchFreeHour/Ours) against the same search on the one-month store
// (SearchFreeHour/Baseline). The target is at most 1.5.
//
// DeleteOldYears (SQLite): the deletion of old appointments of ten years (2016-2025: every
// appointment, slot and cancelled hour of the large store) by the routine of " Borrar Citas
// Antiguas" (DeleteOldYears/Ours) against the same three DELETE statements through SQLite's own
// API on the same connection (DeleteOldYears/Baseline). Each run is rolled back outside the
// timing, so every iteration deletes the same rows; the commit is measured on neither side. The
// target is at most 3.
#include "bench/BenchStores.h"
#include "bench/ProgramaBench.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "patients_agenda/CitaAutomatica.h"
#include "patients_agenda/DiaAgenda.h"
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
    static AlmacenGeneracion& almacen = bench::keptForRun<AlmacenGeneracion>();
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

// ---- OpenDay -----------------------------------------------------------------------------------

constexpr int kAnioAbierto = 2025;
constexpr int kMesAbierto = 3;
const char* const kDoctorAbierto = "DOCTOR 01";

// The slots of doctors 1..`doctores` on the weekdays from `inicio` to `fin` (design settings), an
// appointment on one slot in eight, 5,000 patients and 20 companies, written by the engine itself
// in one transaction: the rows never pass through the program. Both engines get the same rows.
void llenarAgenda(db::Database& db, int doctores, const QDate& inicio, const QDate& fin)
{
    const bool pg = db.engine() == db::Engine::PostgreSQL;
    QStringList horas;
    const QList<int> minutos = horasDelDia(540, 840, 960, 1260, 30, true);
    for (int i = 0; i < minutos.size(); ++i)
        horas << QStringLiteral("(%1,'%2')").arg(i).arg(textoHora(minutos.at(i)));
    const QString fechas =
        pg ? QStringLiteral("fechas(f) AS (SELECT d::date FROM generate_series(date '%1', date '%2', "
                            "interval '1 day') d), "
                            "dias(mes, anio, dia) AS (SELECT CAST(extract(month FROM f) AS INTEGER), "
                            "CAST(extract(year FROM f) AS INTEGER), CAST(extract(day FROM f) AS INTEGER) "
                            "FROM fechas WHERE extract(isodow FROM f) < 6), ")
           : QStringLiteral("fechas(f) AS (SELECT date('%1') UNION ALL "
                            "SELECT date(f, '+1 day') FROM fechas WHERE f < '%2'), "
                            "dias(mes, anio, dia) AS (SELECT CAST(strftime('%m', f) AS INTEGER), "
                            "CAST(strftime('%Y', f) AS INTEGER), CAST(strftime('%d', f) AS INTEGER) "
                            "FROM fechas WHERE strftime('%w', f) NOT IN ('0', '6')), ");
    const QString fuente =
        QStringLiteral("WITH RECURSIVE ") +
        fechas.arg(inicio.toString(Qt::ISODate), fin.toString(Qt::ISODate)) +
        QStringLiteral("horas(i, hora) AS (VALUES %1), "
                       "doctores(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM doctores WHERE n < %2) ")
            .arg(horas.join(QLatin1Char(',')))
            .arg(doctores);
    const QString doctor = pg ? QStringLiteral("'DOCTOR ' || lpad(CAST(n AS TEXT), 2, '0')")
                              : QStringLiteral("printf('DOCTOR %02d', n)");
    db.StartTransaction();
    db.exec(fuente + QStringLiteral("INSERT INTO ConfiguracionAgenda (MES, ANIO, DIA, HORA, DOCTOR) "
                                    "SELECT mes, anio, dia, hora, %1 "
                                    "FROM dias, horas, doctores ORDER BY mes, anio, dia, hora, n")
                         .arg(doctor));
    db.exec(fuente + QStringLiteral("INSERT INTO AgendaConsulta "
                                    "(MES, DIA, ANIO, HORA, CODIGO_PACIENTE, OBSERVACIONES, DOCTOR) "
                                    "SELECT mes, dia, anio, hora, "
                                    "CAST(((dia * 31 + i) * 7 + n) % 5000 + 1 AS TEXT), 'Revisión', %1 "
                                    "FROM dias, horas, doctores "
                                    "WHERE (dia + i + n) % 8 = 0 ORDER BY mes, dia, anio, hora, n")
                         .arg(doctor));
    db.exec(QStringLiteral(
        "WITH RECURSIVE p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < 5000) "
        "INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS, TELEFONO, MOVIL, COMPANIA) "
        "SELECT CAST(n AS TEXT), 'Nombre ' || (n % 977), 'Apellido ' || (n % 7919), "
        "'91' || (1000000 + n), '6' || (10000000 + n), n % 20 + 1 FROM p"));
    db.exec(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 20) "
                           "INSERT INTO Companias (COMPANIA, NOMBRE) SELECT n, 'Compañía ' || n FROM c"));
    db.Commit();
    if (pg)
        db.exec(QStringLiteral("ANALYZE"));
}

// A data folder with an agenda store, built once per run (see bench::buildOnce), with the data
// module over it.
class AlmacenAgenda
{
public:
    AlmacenAgenda(const QString& nombre, int doctores, const QDate& inicio, const QDate& fin)
    {
        const QString carpeta = bench::buildOnce(bench::engineQualified(nombre), [&](const QString& nueva) {
            bench::prepareDataFolder(nueva, nombre);
            createDataFolder(nueva);
            createLocalDataFolder(QDir(nueva).filePath(QStringLiteral("Datos")));
            db::Database construccion(QStringLiteral("Construccion"));
            construccion.openFolder(nueva);
            llenarAgenda(construccion, doctores, inicio, fin);
        });
        auto compartida = std::make_unique<db::Database>(QStringLiteral("Database1"));
        compartida->openFolder(carpeta);
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(carpeta).filePath(QStringLiteral("Datos/") + QLatin1String(kLocalStoreFile)));
        datos = std::make_unique<TDatos>(std::move(compartida), std::move(local));
    }

    std::unique_ptr<TDatos> datos;
};

// Opens each weekday of the month in turn, as a user going through the doctor's month does.
void abrirDias(benchmark::State& state, TDatos& datos)
{
    std::vector<QDate> dias;
    for (int dia = 1; dia <= DiasDelMes(kMesAbierto, kAnioAbierto); ++dia) {
        const QDate fecha(kAnioAbierto, kMesAbierto, dia);
        if (fecha.dayOfWeek() <= 5)
            dias.push_back(fecha);
    }
    const QString doctor = QString::fromLatin1(kDoctorAbierto);
    size_t siguiente = 0;
    qint64 lineas = 0, citas = 0;
    for (auto _ : state) {
        const DiaAgenda dia = cargarDiaAgenda(datos, doctor, dias[siguiente], OpcionesLineas{});
        siguiente = (siguiente + 1) % dias.size();
        lineas += dia.lineas.size();
        citas += dia.citas;
        benchmark::DoNotOptimize(dia.lineas.constData());
    }
    // 22 slots a day, an appointment on 2 or 3 of them: the same on both sides.
    if (state.iterations() > 0 && lineas != qint64(state.iterations()) * 22)
        state.SkipWithError("unexpected day lines");
    state.counters["lines_per_day"] = state.iterations() ? double(lineas) / double(state.iterations()) : 0.0;
    state.counters["appointments_per_day"] =
        state.iterations() ? double(citas) / double(state.iterations()) : 0.0;
}

// The large store (40 doctors, 4 years) and the small one (one doctor's month), built once.
TDatos& almacenGrande()
{
    static AlmacenAgenda& almacen = bench::keptForRun<AlmacenAgenda>(
        QStringLiteral("agenda-40-doctores-4-anios"), 40, QDate(2022, 1, 1), QDate(2025, 12, 31));
    return *almacen.datos;
}

TDatos& almacenMes()
{
    static AlmacenAgenda& almacen = bench::keptForRun<AlmacenAgenda>(
        QStringLiteral("agenda-1-doctor-1-mes"), 1, QDate(kAnioAbierto, kMesAbierto, 1),
        QDate(kAnioAbierto, kMesAbierto, DiasDelMes(kMesAbierto, kAnioAbierto)));
    return *almacen.datos;
}

void abrirDiaNuestro(benchmark::State& state)
{
    abrirDias(state, almacenGrande());
}

void abrirDiaBase(benchmark::State& state)
{
    abrirDias(state, almacenMes());
}

void registrarAbrirDia()
{
    auto medido = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    medido(benchmark::RegisterBenchmark("OpenDay/Ours", abrirDiaNuestro));
    medido(benchmark::RegisterBenchmark("OpenDay/Baseline", abrirDiaBase));
}

// ---- SearchFreeHour ----------------------------------------------------------------------------

void buscarSinHuecos(benchmark::State& state, TDatos& datos)
{
    const QString doctor = QString::fromLatin1(kDoctorAbierto);
    const QDate desde(2026, 1, 5);
    bool encontrada = false;
    for (auto _ : state) {
        const PropuestaCita p = buscarHoraLibre(datos, doctor, desde, PreferenciasCita{}, OpcionesLineas{},
                                                QDateTime(desde, QTime(0, 0)));
        encontrada = encontrada || p.encontrada;
        benchmark::DoNotOptimize(p.hora.constData());
    }
    if (encontrada)
        state.SkipWithError("a free hour was found where there are no slots");
}

void buscarNuestro(benchmark::State& state)
{
    buscarSinHuecos(state, almacenGrande());
}

void buscarBase(benchmark::State& state)
{
    buscarSinHuecos(state, almacenMes());
}

// ---- DeleteOldYears ----------------------------------------------------------------------------

void borrarNuestro(benchmark::State& state)
{
    TDatos& datos = almacenGrande();
    Datos = &datos;
    qint64 filas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        datos.Database1->StartTransaction();
        state.ResumeTiming();
        filas = borrarCitasAntiguas(datos, 2016, 2025);
        state.PauseTiming();
        datos.Database1->Rollback();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(filas);
    Datos = nullptr;
}

void borrarBase(benchmark::State& state)
{
    TDatos& datos = almacenGrande();
    const QVariant manejador = datos.Database1->connection().driver()->handle();
    sqlite3* db = manejador.isValid() && qstrcmp(manejador.typeName(), "sqlite3*") == 0
                      ? *static_cast<sqlite3* const*>(manejador.data())
                      : nullptr;
    if (!db) {
        state.SkipWithError("the store is not SQLite");
        return;
    }
    qint64 filas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        comprobarSqlite(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        state.ResumeTiming();
        filas = 0;
        for (const char* sql : {"DELETE FROM AgendaConsulta WHERE ANIO >= 2016 AND ANIO <= 2025",
                                "DELETE FROM ConfiguracionAgenda WHERE ANIO >= 2016 AND ANIO <= 2025",
                                "DELETE FROM ConfiguracionAgenda2 WHERE ANIO >= 2016 AND ANIO <= 2025"}) {
            comprobarSqlite(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
            filas += sqlite3_changes(db);
        }
        state.PauseTiming();
        comprobarSqlite(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), db);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(filas);
}

void registrarBuscarYBorrar()
{
    auto rapido = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    rapido(benchmark::RegisterBenchmark("SearchFreeHour/Ours", buscarNuestro));
    rapido(benchmark::RegisterBenchmark("SearchFreeHour/Baseline", buscarBase));
    if (bench::onPostgres()) // the baseline drives SQLite's own API
        return;
    auto lento = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
    };
    lento(benchmark::RegisterBenchmark("DeleteOldYears/Ours", borrarNuestro));
    lento(benchmark::RegisterBenchmark("DeleteOldYears/Baseline", borrarBase));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, [] {
        ponerEdicionDeSerie();
        if (!bench::onPostgres()) // its baseline drives SQLite's own API
            registrarGenerarAnio();
        registrarAbrirDia();
        registrarBuscarYBorrar();
    });
}
