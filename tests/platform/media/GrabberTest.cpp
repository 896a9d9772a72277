#include "platform/image/Jpeg.h"
#include "platform/media/Media.h"
#include "support/TroubledFolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

constexpr int kGrabberDeadline = 20000;

class GrabberTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(media::ensureInit());
        media::registerTestDevices();
        media::hideSystemDevices(true);
        media::setTestVideoPattern(QStringLiteral("smpte"));
        ASSERT_TRUE(m_dir.isValid());
    }

    // A grabber previewing the test device at 320x240 into `folder`.
    void startGrabber(media::Grabber& grabber, const QString& folder)
    {
        ASSERT_TRUE(grabber.setVideoDevice(QString::fromLatin1(media::kTestVideoDevice)));
        grabber.setCaptureSize(QSize(320, 240));
        grabber.setFrameRate(30);
        grabber.setStoragePath(folder);
        QSignalSpy started(&grabber, &media::Grabber::previewStarted);
        ASSERT_TRUE(grabber.startPreview());
        ASSERT_TRUE(started.wait(kGrabberDeadline));
        EXPECT_EQ(started.first().at(0).toSize(), QSize(320, 240));
    }

    // Waits until `count` more frames have reached the program.
    static void waitFrames(media::Grabber& grabber, int count)
    {
        QSignalSpy frames(&grabber, &media::Grabber::frame);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= count, kGrabberDeadline);
    }

    QTemporaryDir m_dir;
};

TEST_F(GrabberTest, RecordingPausedAndResumedGivesAPlayableAvi)
{
    media::Grabber grabber;
    startGrabber(grabber, m_dir.path());
    QSignalSpy captureStarted(&grabber, &media::Grabber::captureStarted);
    QSignalSpy stopped(&grabber, &media::Grabber::recordingStopped);

    ASSERT_TRUE(grabber.startRecording());
    ASSERT_EQ(captureStarted.count(), 1);
    EXPECT_EQ(captureStarted.first().at(0).toSize(), QSize(320, 240));
    EXPECT_TRUE(grabber.recording());
    EXPECT_TRUE(grabber.canPause());
    waitFrames(grabber, 10);

    grabber.pauseRecording();
    EXPECT_TRUE(grabber.paused());
    waitFrames(grabber, 30);
    grabber.resumeRecording();
    EXPECT_FALSE(grabber.paused());
    waitFrames(grabber, 10);

    grabber.stopRecording();
    EXPECT_FALSE(grabber.recording());
    ASSERT_EQ(stopped.count(), 1);
    const QString file = QDir(m_dir.path()).filePath(QStringLiteral("vg0001.avi"));
    EXPECT_EQ(stopped.first().at(0).toString(), file);
    EXPECT_EQ(grabber.lastRecordingFile(), file);
    EXPECT_TRUE(grabber.previewing()) << "stopping the recording keeps the preview";

    media::Player player;
    QSignalSpy played(&player, &media::Player::frame);
    QSignalSpy ended(&player, &media::Player::endOfStream);
    QSignalSpy errors(&player, &media::Player::errorLog);
    ASSERT_TRUE(player.open(file));
    player.play();
    ASSERT_TRUE(played.wait(kGrabberDeadline));
    EXPECT_EQ(played.first().at(0).value<QImage>().size(), QSize(320, 240));
    ASSERT_TRUE(ended.wait(kGrabberDeadline));
    EXPECT_GE(played.count(), 15) << "the frames before and after the pause are in the clip";
    EXPECT_LT(played.count(), 40) << "the paused stretch is not";
    EXPECT_GT(player.length(), 0);
    for (const auto& e : errors)
        ADD_FAILURE() << e.at(0).toString().toStdString() << " " << e.at(1).toString().toStdString();
}

TEST_F(GrabberTest, EachRecordingTakesTheNextFreeName)
{
    // A file left by an earlier session is never overwritten.
    QFile old(QDir(m_dir.path()).filePath(QStringLiteral("vg0003.avi")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    media::Grabber grabber;
    startGrabber(grabber, m_dir.path());
    ASSERT_TRUE(grabber.startRecording());
    waitFrames(grabber, 3);
    grabber.stopRecording();
    EXPECT_EQ(QFileInfo(grabber.lastRecordingFile()).fileName(), QStringLiteral("vg0004.avi"));
    ASSERT_TRUE(grabber.startRecording());
    waitFrames(grabber, 3);
    grabber.stopRecording();
    EXPECT_EQ(QFileInfo(grabber.lastRecordingFile()).fileName(), QStringLiteral("vg0005.avi"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST_F(GrabberTest, StillIsAJpegOfTheFrameWithTheDateStampedOnlyWhenAsked)
{
    media::setTestVideoPattern(QStringLiteral("black"));
    const QRect stampArea(0, 0, 120, 60);
    const QRect elsewhere(160, 160, 160, 80);
    auto brightest = [](const QImage& image, const QRect& area) {
        int most = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                most = std::max(most, qGray(image.pixel(x, y)));
        return most;
    };
    for (const bool stamp : {true, false}) {
        SCOPED_TRACE(stamp ? "stamp on" : "stamp off");
        media::Grabber grabber;
        grabber.setDateStamp(stamp);
        startGrabber(grabber, m_dir.path());
        waitFrames(grabber, 2);

        const QString file = grabber.captureStill();
        ASSERT_FALSE(file.isEmpty());
        EXPECT_EQ(QFileInfo(file).dir().absolutePath(), QDir(m_dir.path()).absolutePath());
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray data = in.readAll();
        ASSERT_TRUE(image::isJpeg(data));
        const QImage still = image::readJpeg(data);
        ASSERT_EQ(still.size(), QSize(320, 240));
        EXPECT_LT(brightest(still, elsewhere), 40) << "the pattern is black";
        if (stamp)
            EXPECT_GT(brightest(still, stampArea), 128) << "the date and time are drawn top left";
        else
            EXPECT_LT(brightest(still, stampArea), 40);
    }
}

TEST_F(GrabberTest, NoStillBeforeTheFirstFrame)
{
    media::Grabber grabber;
    grabber.setStoragePath(m_dir.path());
    EXPECT_TRUE(grabber.captureStill().isEmpty());
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(GrabberTest, UnknownDeviceIsRefusedAndNothingStarts)
{
    media::Grabber grabber;
    EXPECT_FALSE(grabber.setVideoDevice(QStringLiteral("Cámara que no existe")));
    EXPECT_FALSE(grabber.startPreview());
    EXPECT_FALSE(grabber.startRecording());
    EXPECT_FALSE(grabber.previewing());
}

TEST_F(GrabberTest, FullDiskEndsTheRecordingAndThePreviewGoesOn)
{
    test::TroubledFolder disk(QDir(m_dir.path()).filePath(QStringLiteral("disco")));
    QString why;
    if (!disk.make(test::TroubledFolder::Trouble::Full, &why))
        GTEST_SKIP() << why.toStdString();

    media::Grabber grabber;
    startGrabber(grabber, disk.path());
    QSignalSpy full(&grabber, &media::Grabber::diskFull);
    QSignalSpy stopped(&grabber, &media::Grabber::recordingStopped);
    QSignalSpy errors(&grabber, &media::Grabber::errorLog);
    ASSERT_TRUE(grabber.startRecording());
    ASSERT_TRUE(full.wait(kGrabberDeadline));
    EXPECT_FALSE(grabber.recording());
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_GE(errors.count(), 1);

    EXPECT_TRUE(grabber.previewing());
    waitFrames(grabber, 10);
    EXPECT_FALSE(grabber.lastFrame().isNull());
}

} // namespace
