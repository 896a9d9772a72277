// The login looks the typed password up among every user's stored hash. Ours: the login's look-up
// on a store of fifty users whose passwords are hashed at the program's cost, with a password
// nobody has, so every hash is verified (the slowest look-up, as after a typing error).
// Baseline: one verification at libsodium's interactive limits, the cost libsodium recommends for
// one interactive login. Run it pinned to two cores too (taskset -c 0,1): the look-up should stay
// under a second there.
#include "bench/BenchMain.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Usuarios.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sodium.h>

using namespace velmora;

namespace {

constexpr int kUsuarios = 50;

void Login50Users_Ours(benchmark::State& state)
{
    QTemporaryDir carpeta;
    const QString compartida = carpeta.filePath(QStringLiteral("compartida"));
    const QString local = carpeta.filePath(QStringLiteral("Datos"));
    createDataFolder(compartida);
    createLocalDataFolder(local);
    auto base1 = std::make_unique<db::Database>(QStringLiteral("Database1"));
    base1->openFolder(compartida);
    for (int i = 0; i < kUsuarios; ++i)
        base1
            ->exec(QStringLiteral("INSERT INTO Doctores (DOCTOR, CLAVE) VALUES (?, ?)"),
                   {QStringLiteral("USUARIO %1").arg(i, 2, 10, QLatin1Char('0')),
                    cifrarClave(QStringLiteral("clave%1").arg(i))})
            .finish();
    auto base2 = std::make_unique<db::Database>(QStringLiteral("Database2"));
    base2->openSqlite(QDir(local).filePath(QLatin1String(kLocalStoreFile)));
    TDatos datos(std::move(base1), std::move(base2));

    if (usuarioConClave(datos, QStringLiteral("clave49")) != QStringLiteral("USUARIO 49")) {
        state.SkipWithError("the last user's password was not found");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(usuarioConClave(datos, QStringLiteral("ninguna")));
    state.counters["users"] = kUsuarios;
}

void Login50Users_Baseline(benchmark::State& state)
{
    if (sodium_init() < 0) {
        state.SkipWithError("libsodium");
        return;
    }
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, "clave", 5, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        state.SkipWithError("crypto_pwhash_str");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto_pwhash_str_verify(hash, "ninguna", 7));
}

void registerCases()
{
    benchmark::RegisterBenchmark("Login50Users/Ours", Login50Users_Ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Login50Users/Baseline", Login50Users_Baseline)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runBenchmarks(argc, argv, registerCases);
}
