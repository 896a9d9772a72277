// The display mode on real X servers started by the test: Xvfb (which offers only its own size)
// and, where installed, Xorg with the "dummy" video driver (which offers the usual modes, so the
// switch really happens). A helper program makes the switch under Qt's xcb platform; the test
// reads the screen with the xrandr tool while the switch is in place and after the restore.
#include "ChildProcess.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using velmora::test::readLineWithin;

namespace {

// Xorg's dummy driver with a 1024x768 monitor that also takes 800x600 and 640x480.
constexpr char dummyConfig[] = R"(Section "Device"
    Identifier "Tarjeta"
    Driver "dummy"
    VideoRam 16384
EndSection
Section "Monitor"
    Identifier "Monitor"
    HorizSync 28.0-80.0
    VertRefresh 48.0-75.0
EndSection
Section "Screen"
    Identifier "Pantalla"
    Device "Tarjeta"
    Monitor "Monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768" "800x600" "640x480"
    EndSubSection
EndSection
Section "ServerFlags"
    Option "AutoAddDevices" "false"
EndSection
)";

constexpr char dummyDriver[] = "/usr/lib/xorg/modules/drivers/dummy_drv.so";

// An X server on a free display, stopped at the end of the test.
class XServer
{
public:
    ~XServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(3000))
                m_server.kill();
            m_server.waitForFinished(3000);
        }
    }

    // Starts `program` with `arguments`; false with `error` set when it did not come up.
    bool start(const QString& program, QStringList arguments, QString& error)
    {
        // -displayfd 1: the server picks a free display and writes its number on stdout once it
        // accepts clients. -noreset: a reset when the last client leaves would put the original
        // mode back by itself and hide a failed restore.
        arguments << QStringLiteral("-displayfd") << QStringLiteral("1") << QStringLiteral("-nolisten")
                  << QStringLiteral("tcp") << QStringLiteral("-noreset");
        m_server.start(program, arguments);
        if (!m_server.waitForStarted(5000)) {
            error = program + QStringLiteral(": ") + m_server.errorString();
            return false;
        }
        // Generous deadlines: a loaded machine brings a server up slowly; a quick one costs nothing.
        const QByteArray number = readLineWithin(m_server, 60000);
        bool isNumber = false;
        number.toInt(&isNumber);
        if (!isNumber) {
            error = program + QStringLiteral(" did not start: ") +
                    QString::fromLocal8Bit(m_server.readAllStandardError());
            return false;
        }
        m_display = QLatin1Char(':') + QString::fromLatin1(number);
        return true;
    }

    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

QProcessEnvironment environmentFor(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    return environment;
}

bool runXrandr(const QString& display, const QStringList& arguments, QByteArray& output, QString& error)
{
    QProcess xrandr;
    xrandr.setProcessEnvironment(environmentFor(display));
    xrandr.start(QStringLiteral("xrandr"), arguments);
    if (!xrandr.waitForFinished(5000) || xrandr.exitStatus() != QProcess::NormalExit ||
        xrandr.exitCode() != 0) {
        error = QStringLiteral("xrandr %1 failed: %2 %3")
                    .arg(arguments.join(u' '), xrandr.errorString(),
                         QString::fromLocal8Bit(xrandr.readAllStandardError()));
        return false;
    }
    output = xrandr.readAllStandardOutput();
    return true;
}

// What the screen shows, as xrandr reports it: "current 1024 x 768" and the rate marked "*".
struct ShownMode
{
    QSize size;
    QString rate;
    bool operator==(const ShownMode&) const = default;
};

void PrintTo(const ShownMode& mode, std::ostream* out)
{
    *out << mode.size.width() << 'x' << mode.size.height() << '@' << mode.rate.toStdString();
}

ShownMode shownMode(const QString& display, QString& error)
{
    QByteArray output;
    if (!runXrandr(display, {QStringLiteral("--current")}, output, error))
        return {};
    static const QRegularExpression size(QStringLiteral("current (\\d+) x (\\d+)"));
    static const QRegularExpression rate(QStringLiteral("(\\d+\\.\\d+)\\*"));
    const QString text = QString::fromLocal8Bit(output);
    const QRegularExpressionMatch sizeMatch = size.match(text);
    const QRegularExpressionMatch rateMatch = rate.match(text);
    if (!sizeMatch.hasMatch() || !rateMatch.hasMatch()) {
        error = QStringLiteral("xrandr printed no current mode: ") + text;
        return {};
    }
    return {QSize(sizeMatch.captured(1).toInt(), sizeMatch.captured(2).toInt()), rateMatch.captured(1)};
}

enum class Server { Xvfb, XorgDummy };

struct ScreenCase
{
    const char* name;
    Server server;
    const char* xvfbGeometry;     // Xvfb's one screen
    QStringList startMode;        // xrandr arguments setting the mode before the helper runs
    QSize size;                   // the screen size before the switch
    QStringList acceptedSwitches; // what switchTo(800, 600) may answer on that screen
};

void PrintTo(const ScreenCase& c, std::ostream* out)
{
    *out << c.name;
}

class DisplayModeX11Test : public ::testing::TestWithParam<ScreenCase>
{
};

} // namespace

TEST_P(DisplayModeX11Test, SwitchesOrReportsAndEndsWithTheScreenAsItWas)
{
    const ScreenCase& c = GetParam();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty())
        << "xrandr is not installed (Debian package x11-xserver-utils)";
    QTemporaryDir workFolder;
    ASSERT_TRUE(workFolder.isValid());

    XServer server;
    QString error;
    if (c.server == Server::Xvfb) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        ASSERT_TRUE(server.start(
            xvfb, {QStringLiteral("-screen"), QStringLiteral("0"), QString::fromLatin1(c.xvfbGeometry)},
            error))
            << error.toStdString();
    } else {
        const QString xorg = QStandardPaths::findExecutable(QStringLiteral("Xorg"));
        if (xorg.isEmpty() || !QFile::exists(QString::fromLatin1(dummyDriver)))
            GTEST_SKIP() << "Xorg with the dummy driver is not installed "
                            "(Debian packages xserver-xorg-core, xserver-xorg-video-dummy)";
        if (geteuid() != 0)
            GTEST_SKIP() << "Xorg takes a configuration file from any folder only when run by root";
        const QString config = workFolder.filePath(QStringLiteral("xorg.conf"));
        QFile configFile(config);
        ASSERT_TRUE(configFile.open(QIODevice::WriteOnly));
        configFile.write(dummyConfig);
        configFile.close();
        const QString log = workFolder.filePath(QStringLiteral("xorg.log"));
        ASSERT_TRUE(
            server.start(xorg, {QStringLiteral("-config"), config, QStringLiteral("-logfile"), log}, error))
            << error.toStdString();
    }
    if (!c.startMode.isEmpty()) {
        QByteArray ignored;
        ASSERT_TRUE(runXrandr(server.display(), c.startMode, ignored, error)) << error.toStdString();
    }
    const ShownMode before = shownMode(server.display(), error);
    ASSERT_EQ(before.size, c.size) << error.toStdString();

    QProcess helper;
    helper.setProcessEnvironment(environmentFor(server.display()));
    helper.start(QStringLiteral(VELMORA_OS_DISPLAY_MODE), {QStringLiteral("800"), QStringLiteral("600")});
    ASSERT_TRUE(helper.waitForStarted(5000)) << helper.errorString().toStdString();
    ASSERT_EQ(readLineWithin(helper, 5000), QByteArray("plataforma: xcb"))
        << helper.readAllStandardError().toStdString();
    const QByteArray switched = readLineWithin(helper, 5000);
    ASSERT_TRUE(switched.startsWith("cambio: "))
        << switched.toStdString() << ' ' << helper.readAllStandardOutput().toStdString();
    const QString outcome = QString::fromLatin1(switched.mid(8));
    EXPECT_TRUE(c.acceptedSwitches.contains(outcome)) << switched.toStdString();
    const bool hasSwitched = outcome == QLatin1String("Switched");

    // The helper holds the switched mode until it reads a line.
    const ShownMode during = shownMode(server.display(), error);
    if (hasSwitched)
        EXPECT_EQ(during.size, QSize(800, 600)) << error.toStdString();
    else
        EXPECT_EQ(during, before) << error.toStdString();

    helper.write("\n");
    helper.closeWriteChannel();
    EXPECT_EQ(readLineWithin(helper, 5000),
              hasSwitched ? QByteArray("restaurar: Restored") : QByteArray("restaurar: NothingToRestore"));
    ASSERT_TRUE(helper.waitForFinished(5000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
    const QByteArray rest = helper.readAllStandardOutput();
    EXPECT_FALSE(rest.contains("error:")) << rest.toStdString();

    // Size and rate as before: the exact previous mode, not just one of the same size.
    EXPECT_EQ(shownMode(server.display(), error), before) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DisplayModeX11Test,
    ::testing::Values(
        // Xvfb offers only its own size: "not offered" is the expected answer there.
        ScreenCase{"XvfbLarger",
                   Server::Xvfb,
                   "1024x768x24",
                   {},
                   QSize(1024, 768),
                   {QStringLiteral("Switched"), QStringLiteral("ModeNotOffered")}},
        ScreenCase{"XvfbAlreadyThatSize",
                   Server::Xvfb,
                   "800x600x24",
                   {},
                   QSize(800, 600),
                   {QStringLiteral("AlreadyInMode")}},
        // Started at 60 Hz, not at the monitor's preferred 75 Hz: the restore must bring back 60 Hz.
        ScreenCase{
            "XorgDummyLarger",
            Server::XorgDummy,
            nullptr,
            {QStringLiteral("-s"), QStringLiteral("1024x768"), QStringLiteral("-r"), QStringLiteral("60")},
            QSize(1024, 768),
            {QStringLiteral("Switched")}}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });
