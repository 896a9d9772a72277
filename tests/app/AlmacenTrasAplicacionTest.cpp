// A store that outlives the application object (a benchmark's store kept in a static): Qt has
// closed its connection by then, and its end must not touch the handle that went with it. The
// helper program keeps such a store; it ends, whole, with status 0.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AlmacenTrasAplicacionTest, AStoreKeptPastTheApplicationEndsWithTheProgram)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    // Twice: on a new store and on one that has a log beside it from the first run.
    for (int vez = 0; vez < 2; ++vez) {
        QProcess programa;
        programa.start(QStringLiteral(VELMORA_ALMACEN_TRAS_APLICACION), {carpeta.path()});
        ASSERT_TRUE(programa.waitForFinished(30000)) << "the program hung at its end";
        EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit)
            << programa.readAllStandardError().toStdString();
        EXPECT_EQ(programa.exitCode(), 0) << programa.readAllStandardError().toStdString();
    }
}

} // namespace
