// The benchmark runner as a person runs it, over a build folder of stand-in benchmark programs:
// a program that does not end (while listing its cases, while measuring, or on its way out after
// its results) is stopped at the time limit and the run fails, naming it; programs that end
// give their ratio and the run succeeds.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A stand-in benchmark program: lists the case "Caso" on both sides and reports 1 ms for either;
// `cuelga` names where it hangs instead ("listar", "medir", "salir", or nothing).
QString programa(const QString& carpeta, const QString& nombre, const char* cuelga)
{
    const QString ruta = QDir(carpeta).filePath(nombre);
    QFile fichero(ruta);
    if (!fichero.open(QIODevice::WriteOnly))
        return {};
    const QByteArray colgar = "exec sleep 600\n";
    const QByteArray donde(cuelga);
    fichero.write("#!/bin/sh\n"
                  "case \"$1\" in\n"
                  "--benchmark_list_tests=true)\n");
    if (donde == "listar")
        fichero.write(colgar);
    fichero.write("  echo Caso/Ours; echo Caso/Baseline ;;\n"
                  "*)\n");
    if (donde == "medir")
        fichero.write(colgar);
    fichero.write("  lado=Ours; case \"$1\" in *Baseline*) lado=Baseline ;; esac\n"
                  "  echo \"{\\\"benchmarks\\\": [{\\\"name\\\": \\\"Caso/$lado\\\", \\\"run_type\\\": "
                  "\\\"iteration\\\", \\\"iterations\\\": 1, \\\"real_time\\\": 1, \\\"cpu_time\\\": 1, "
                  "\\\"time_unit\\\": \\\"ms\\\"}]}\"\n");
    if (donde == "salir")
        fichero.write(colgar);
    fichero.write("  ;;\nesac\n");
    fichero.close();
    QFile::setPermissions(ruta, QFile::permissions(ruta) | QFileDevice::ExeOwner);
    return ruta;
}

struct Caso
{
    const char* nombre;
    const char* cuelga;
    bool termina;
};

class BenchRunTest : public ::testing::TestWithParam<Caso>
{
};

TEST_P(BenchRunTest, AProgramThatDoesNotEndIsStoppedAndFailsTheRun)
{
    const Caso caso = GetParam();
    QTemporaryDir build;
    ASSERT_TRUE(build.isValid());
    ASSERT_FALSE(programa(build.path(), QStringLiteral("bench_prueba"), caso.cuelga).isEmpty());
    QProcess run;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.remove(QStringLiteral("VELMORA_BENCH_PGSQL"));
    entorno.remove(QStringLiteral("VELMORA_TEST_PGSQL"));
    run.setProcessEnvironment(entorno);
    QElapsedTimer reloj;
    reloj.start();
    run.start(QStringLiteral("python3"),
              {QStringLiteral(VELMORA_BENCH_RUN), QStringLiteral("--rounds"), QStringLiteral("1"),
               QStringLiteral("--timeout"), QStringLiteral("2"), QStringLiteral("--no-workstations"),
               build.path()});
    ASSERT_TRUE(run.waitForFinished(60000)) << "bench/run itself hung";
    const QString salida = QString::fromUtf8(run.readAllStandardOutput());
    const QString errores = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    if (caso.termina) {
        EXPECT_EQ(run.exitCode(), 0) << errores.toStdString();
        EXPECT_TRUE(salida.contains(QStringLiteral("Caso: 1.00"))) << salida.toStdString();
        return;
    }
    EXPECT_EQ(run.exitCode(), 1) << salida.toStdString();
    EXPECT_TRUE(errores.contains(QStringLiteral("bench_prueba"))) << errores.toStdString();
    EXPECT_TRUE(errores.contains(QStringLiteral("did not end within 2 s"))) << errores.toStdString();
    // Stopped at the limit, not left to its 600 seconds.
    EXPECT_LT(reloj.elapsed(), 30000);
}

INSTANTIATE_TEST_SUITE_P(Programas, BenchRunTest,
                         ::testing::Values(Caso{"ends", "", true}, Caso{"hangs_listing", "listar", false},
                                           Caso{"hangs_measuring", "medir", false},
                                           Caso{"hangs_on_its_way_out", "salir", false}),
                         [](const ::testing::TestParamInfo<Caso>& info) {
                             return std::string(info.param.nombre);
                         });

} // namespace
