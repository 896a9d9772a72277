#include "platform/media/Media.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace velmora;

namespace {

TEST(PlayerTest, MissingFileIsReportedByName)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("1234567.avi"));
    media::Player player;
    QSignalSpy notFound(&player, &media::Player::fileNotFound);
    EXPECT_FALSE(player.open(file));
    ASSERT_EQ(notFound.count(), 1);
    EXPECT_EQ(notFound.first().at(0).toString(), file);
    EXPECT_FALSE(player.isOpen());
    player.play(); // nothing open: nothing happens
    EXPECT_FALSE(player.playing());
}

TEST(PlayerTest, DamagedFileIsLoggedNotPlayed)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("roto.avi"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(4096, 'x'));
    out.close();

    media::Player player;
    QSignalSpy errors(&player, &media::Player::errorLog);
    QSignalSpy frames(&player, &media::Player::frame);
    QSignalSpy notFound(&player, &media::Player::fileNotFound);
    if (player.open(file))
        player.play();
    QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= 1, 20000);
    EXPECT_EQ(frames.count(), 0);
    EXPECT_EQ(notFound.count(), 0) << "the file is there";
}

// A clip of about a second from the test device, in `folder`.
QString grabarClipPrueba(const QString& folder)
{
    media::clearTestDevices();
    media::registerTestDevices();
    media::Grabber grabber;
    grabber.setVideoDevice(QString::fromLatin1(media::kTestVideoDevice));
    grabber.setCaptureSize(QSize(160, 120));
    grabber.setFrameRate(30);
    grabber.setStoragePath(folder);
    if (!grabber.startRecording())
        return {};
    QSignalSpy frames(&grabber, &media::Grabber::frame);
    if (!QTest::qWaitFor([&] { return frames.count() >= 30; }, 20000))
        return {};
    grabber.stopRecording();
    return grabber.lastRecordingFile();
}

TEST(PlayerTest, SeekRewindAndFastForwardMoveThePosition)
{
    QTemporaryDir dir;
    const QString clip = grabarClipPrueba(dir.path());
    ASSERT_FALSE(clip.isEmpty());
    media::Player player;
    QSignalSpy frames(&player, &media::Player::frame);
    ASSERT_TRUE(player.open(clip));
    EXPECT_EQ(player.file(), clip);
    ASSERT_TRUE(frames.wait(20000)) << "an opened clip shows its first frame";
    EXPECT_EQ(frames.first().at(0).value<QImage>().size(), QSize(160, 120));
    EXPECT_FALSE(player.playing());
    QTRY_VERIFY_WITH_TIMEOUT(player.length() > 500, 20000);
    const qint64 length = player.length();
    EXPECT_LT(length, 5000);

    player.seek(length / 2);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(player.position() - length / 2) < 100, 20000);
    player.rewind();
    QTRY_VERIFY_WITH_TIMEOUT(player.position() < 100, 20000);
    player.fastForward();
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > length - 200, 20000);

    // Played backwards from the end, the position goes down.
    QSignalSpy errors(&player, &media::Player::errorLog);
    player.playBackwards();
    EXPECT_TRUE(player.playing());
    QTRY_VERIFY_WITH_TIMEOUT(player.position() < length - 300, 20000);
    player.pause();
    EXPECT_FALSE(player.playing());
    player.stop();
    QTRY_VERIFY_WITH_TIMEOUT(player.position() < 100, 20000);
    EXPECT_EQ(errors.count(), 0);
}

TEST(VideoWidgetTest, PaintsTheFrameCentredAtItsZoom)
{
    media::VideoWidget widget;
    widget.resize(200, 200);
    QImage blanco(100, 50, QImage::Format_RGB32);
    blanco.fill(Qt::white);
    widget.setFrame(blanco);
    struct Caso
    {
        int zoom;
        QPoint dentro, fuera;
    };
    // 100%: 100x50 in the middle; 50%: 50x25; 0: fitted to the width, 200x100.
    for (const Caso& caso :
         {Caso{100, {55, 80}, {45, 80}}, Caso{50, {80, 92}, {70, 92}}, Caso{0, {5, 60}, {5, 45}}}) {
        SCOPED_TRACE(caso.zoom);
        widget.setZoom(caso.zoom);
        const QImage pintado = widget.grab().toImage();
        EXPECT_EQ(pintado.pixelColor(caso.dentro), QColor(Qt::white));
        EXPECT_EQ(pintado.pixelColor(caso.fuera), QColor(Qt::black));
    }
    widget.clear();
    EXPECT_TRUE(widget.currentFrame().isNull());
    EXPECT_EQ(widget.grab().toImage().pixelColor(100, 100), QColor(Qt::black));
}

} // namespace
