/*
 * Runs a helper program that crashes on purpose and checks, from outside, how it died and what it
 * left behind. The crash has to happen in a child process because it ends with a real signal,
 * which would take the test runner down too. Each parameterized case starts the helper with a
 * report folder, a version and a crash mode, waits for its end, then checks the signal, the
 * report's file name and the unpacked text against one another. A last test repeats one crash on a
 * full disk, where the report must come out on standard error.
 */
#include "ChildProcess.h"
#include "support/TroubledFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include <zlib.h>

namespace {

// The gzip file's content, or none when it is not one complete gzip stream.
std::optional<QByteArray> gunzip(const QByteArray& compressed)
{
    // Zeroed because inflateInit2 reads the allocator fields, and null there selects zlib's own
    // allocation functions.
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) // 15 + 16: gzip wrapping only
        return std::nullopt;
    // zlib's input pointer is not const in its plain declaration, but inflate only reads through
    // it, so the cast leaves the array untouched.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    QByteArray text;
    char chunk[16384];
    int status = Z_OK;
    // Every turn reuses the whole chunk and appends just the part that was filled: 20,000 bytes of
    // text would come out as 16,384 and then 3,616. Input cut short ends the loop as well, because
    // inflate returns Z_BUF_ERROR once it can make no progress.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        text.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
    }
    // Bytes left after the stream's end also count as a failure, so a file with something appended
    // to it is rejected.
    const bool complete = status == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!complete)
        return std::nullopt;
    return text;
}

// The last three fields describe one offset and must agree. POSIX zones count hours west of UTC as
// positive, so their sign is the reverse of the other two: "NST3:30" is -(3 × 3600 + 30 × 60) =
// -12600 seconds and "-03:30".
struct CrashCase
{
    const char* mode;
    int signalNumber;
    const char* signalName;
    const char* function; // the helper's function that must show in the stack trace
    const char* timeZone; // POSIX TZ of the crashing program ("IST-5:30" is 5:30 ahead of UTC)
    int utcOffsetSeconds;
    const char* offsetText;
};

// The wall-clock time at `utcOffsetSeconds` from UTC, as a time without zone.
QDateTime wallClock(const QDateTime& utc, int utcOffsetSeconds)
{
    // Shifts the instant, then drops the offset: 12:00 UTC with 19800 gives a bare 17:30. The
    // stamp parsed from the report's name has no zone either, so the two can be compared whatever
    // zone the test itself runs in.
    const QDateTime shifted = utc.toOffsetFromUtc(utcOffsetSeconds);
    return QDateTime(shifted.date(), shifted.time());
}

void PrintTo(const CrashCase& c, std::ostream* out)
{
    *out << c.mode;
}

class CrashHandlerTest : public ::testing::TestWithParam<CrashCase>
{
};

} // namespace

TEST_P(CrashHandlerTest, WritesACompressedReportAndEndsWithTheSameSignal)
{
    const CrashCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A folder that does not exist yet: installing the handler creates it.
    const QString reportFolder = root.filePath(QStringLiteral("Informes/fallos"));
    const QString version = QStringLiteral("9.8.7-prueba ñ");

    // Whole seconds: the name holds no fraction.
    QDateTime startedAt = wallClock(QDateTime::currentDateTimeUtc(), c.utcOffsetSeconds).addSecs(-1);
    // The extra second and the cut milliseconds both widen the range downwards. A start at
    // 10:00:05.700 becomes 10:00:04.000, so a stamp of 10:00:05 is not taken for an earlier one.
    startedAt = startedAt.addMSecs(-startedAt.time().msec());
    QProcess crasher;
    // Starts from the full environment so that the child differs from the test only in TZ.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QString::fromLatin1(c.timeZone));
    crasher.setProcessEnvironment(environment);
    crasher.start(QStringLiteral(VELMORA_OS_CRASHER), {reportFolder, version, QString::fromLatin1(c.mode)});
    ASSERT_TRUE(crasher.waitForStarted(5000)) << crasher.errorString().toStdString();
    // Read before waiting for the end, since QProcess returns 0 once the process is no longer
    // running.
    const qint64 pid = crasher.processId();
    ASSERT_TRUE(crasher.waitForFinished(8000)) << "the crasher did not end";
    const QDateTime endedAt = wallClock(QDateTime::currentDateTimeUtc(), c.utcOffsetSeconds).addSecs(1);
    const QString errors = QString::fromUtf8(crasher.readAllStandardError());

    EXPECT_EQ(crasher.exitStatus(), QProcess::CrashExit) << errors.toStdString();
    // On Unix, QProcess gives the signal's number as the exit code after a crash. A handler that
    // wrote its report and then called exit would fail the check above.
    EXPECT_EQ(crasher.exitCode(), c.signalNumber) << "exit by another signal or status";

    const QStringList reports = QDir(reportFolder).entryList(QDir::Files);
    ASSERT_EQ(reports.size(), 1) << "reports: " << reports.join(u' ').toStdString() << "\n"
                                 << errors.toStdString();
    // The first group is the local time of the crash and the second the process id. Both are
    // compared below with what the test saw from outside.
    static const QRegularExpression namePattern(
        QStringLiteral("^velmora-crash-(\\d{8}-\\d{6})-(\\d+)\\.txt\\.gz$"));
    const QRegularExpressionMatch name = namePattern.match(reports.first());
    ASSERT_TRUE(name.hasMatch()) << reports.first().toStdString();
    EXPECT_EQ(name.captured(2).toLongLong(), pid);
    const QDateTime stamped = QDateTime::fromString(name.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
    ASSERT_TRUE(stamped.isValid()) << name.captured(1).toStdString();
    EXPECT_GE(stamped, startedAt) << name.captured(1).toStdString();
    EXPECT_LE(stamped, endedAt) << name.captured(1).toStdString();

    const QString reportPath = QDir(reportFolder).filePath(reports.first());
    EXPECT_TRUE(errors.contains(reportPath)) << errors.toStdString();

    QFile file(reportPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<QByteArray> text = gunzip(file.readAll());
    ASSERT_TRUE(text.has_value()) << "the report is not a complete gzip file";
    const QString report = QString::fromUtf8(*text);
    EXPECT_TRUE(report.contains(
        QStringLiteral("Señal: %1 (%2)\n").arg(c.signalNumber).arg(QLatin1String(c.signalName))))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Versión: ") + version + u'\n')) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Proceso: %1\n").arg(pid))) << report.toStdString();
    // Built from the stamp in the file name, so name and text must hold the same second: 153000 in
    // the name needs "15:30:00" here, followed by the offset of the case's zone.
    EXPECT_TRUE(
        report.contains(QStringLiteral("Fecha: ") + stamped.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                        QStringLiteral(" (UTC") + QLatin1String(c.offsetText) + QStringLiteral(")\n")))
        << report.toStdString();
    const qsizetype trace = report.indexOf(QStringLiteral("Pila de llamadas:\n"));
    ASSERT_GE(trace, 0) << report.toStdString();
    // The search starts at the trace's heading, so the function's name earlier in the report does
    // not count. When it is not found, indexOf gives -1, which is not greater than trace.
    EXPECT_TRUE(report.indexOf(QLatin1String(c.function), trace) > trace) << report.toStdString();
}

// The mode is both the helper's argument and the test's name. Three modes end in SIGSEGV; "stack"
// differs in that the thread's stack is used up, so a handler can only run there on a stack of its
// own. Zones on both sides of UTC, two of them with half hours, exercise the sign and the minutes
// of the offset.
INSTANTIATE_TEST_SUITE_P(
    Signals, CrashHandlerTest,
    ::testing::Values(CrashCase{"segv", SIGSEGV, "SIGSEGV", "crashInThisFrame", "IST-5:30", 19800, "+05:30"},
                      CrashCase{"thread", SIGSEGV, "SIGSEGV", "crashInThisFrame", "UTC0", 0, "+00:00"},
                      CrashCase{"stack", SIGSEGV, "SIGSEGV", "overflowTheStack", "UTC0", 0, "+00:00"},
                      CrashCase{"abort", SIGABRT, "SIGABRT", "abortInThisFrame", "CST6", -21600, "-06:00"},
                      CrashCase{"bus", SIGBUS, "SIGBUS", "raiseInThisFrame", "UTC0", 0, "+00:00"},
                      CrashCase{"fpe", SIGFPE, "SIGFPE", "raiseInThisFrame", "NST3:30", -12600, "-03:30"},
                      CrashCase{"ill", SIGILL, "SIGILL", "raiseInThisFrame", "CET-1", 3600, "+01:00"}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.mode); });

// A report the disk cannot take is not left half-written nor announced: its text goes to the
// standard error output instead.
TEST(CrashHandler, OnAFullDiskTheReportGoesToTheErrorOutput)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    velmora::test::TroubledFolder folder(root.filePath(QStringLiteral("Informes")));
    QString why;
    // Where a full disk cannot be produced the test is skipped, not failed, and the reason is
    // shown.
    if (!folder.make(velmora::test::TroubledFolder::Trouble::Full, &why))
        GTEST_SKIP() << why.toStdString();
    QProcess crasher;
    crasher.start(QStringLiteral(VELMORA_OS_CRASHER),
                  {folder.path(), QStringLiteral("1.0"), QStringLiteral("segv")});
    ASSERT_TRUE(crasher.waitForStarted(5000)) << crasher.errorString().toStdString();
    ASSERT_TRUE(crasher.waitForFinished(8000)) << "the crasher did not end";
    const QString errors = QString::fromUtf8(crasher.readAllStandardError());
    EXPECT_EQ(crasher.exitStatus(), QProcess::CrashExit) << errors.toStdString();
    // "relleno" is the one file expected, so neither a finished report nor a partial one may
    // remain beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("relleno")});
    EXPECT_FALSE(errors.contains(QStringLiteral("informe en"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Informe de fallo de Velmora"))) << errors.toStdString();
    // The stack trace has to be readable in the error output as plain text, not just the report's
    // heading.
    EXPECT_TRUE(errors.contains(QStringLiteral("crashInThisFrame"))) << errors.toStdString();
}
