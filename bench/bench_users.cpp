// The login verifies a typed password against every user's stored hash. Ours: fifty users'
// hashes at the program's limits; baseline: one verification at libsodium's interactive limits,
// the cost libsodium recommends for one interactive login.
#include "core/Usuarios.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <sodium.h>

using namespace velmora;

static void Login50Users_Ours(benchmark::State& state)
{
    QStringList hashes;
    for (int i = 0; i < 50; ++i)
        hashes << cifrarClave(QStringLiteral("clave%1").arg(i));
    for (auto _ : state) {
        bool found = false;
        for (const QString& hash : hashes)
            found = found || claveCoincide(hash, QStringLiteral("ninguna"));
        benchmark::DoNotOptimize(found);
    }
}

static void Login50Users_Baseline(benchmark::State& state)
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

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Login50Users/Ours", Login50Users_Ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Login50Users/Baseline", Login50Users_Baseline)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
