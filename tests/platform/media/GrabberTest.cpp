/*
 * Drives a grabber on the test video and sound devices, from preview through recording, pause and
 * stills, and judges the files it leaves in a temporary folder. startGrabber sets up the device
 * and waits for the preview; waitFrames then paces a test by the frames that reach the program
 * instead of by sleeping. Clips are checked by reading their AVI header or by playing them, stills
 * by decoding them and measuring brightness. Signal spies must exist before the call they watch,
 * and they need the Qt event loop to run for whatever arrives later.
 */
#include "TestDevicesFixture.h"
#include "platform/image/Jpeg.h"
#include "platform/media/Media.h"
#include "support/TroubledFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Milliseconds allowed to each wait. It is an upper limit, as a wait ends as soon as its condition
// holds, so a generous value costs time only in a failing test.
constexpr int kGrabberDeadline = 20000;

// The frame count an AVI file's main header gives (dwTotalFrames); -1 when it is no AVI.
qint64 aviFrameCount(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    // The 52 bytes reach just past the frame count. A shorter file, or one whose tags do not stand
    // at these offsets, is answered with -1.
    const QByteArray head = in.read(52);
    if (head.size() < 52 || !head.startsWith("RIFF") || head.mid(8, 4) != "AVI " || head.mid(24, 4) != "avih")
        return -1;
    // The "avih" tag at 24 and its length at 28 put the header's data at 32. The frame count is
    // the fifth 32-bit field there: 32 + 4 * 4 = 48. AVI numbers are little-endian whatever the
    // machine.
    return qFromLittleEndian<quint32>(head.constData() + 48);
}

class GrabberTest : public test::TestDevicesTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, then the pattern. It is set again for each test because some
        // tests below switch it to black.
        TestDevicesTest::SetUp();
        media::setTestVideoPattern(QStringLiteral("smpte"));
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
        // wait() sees only a signal that comes while it waits, so this relies on previewStarted
        // arriving through the event loop after startPreview has returned.
        ASSERT_TRUE(started.wait(kGrabberDeadline));
        EXPECT_EQ(started.first().at(0).toSize(), QSize(320, 240));
    }

    // Waits until `count` more frames have reached the program.
    static void waitFrames(media::Grabber& grabber, int count)
    {
        // A new spy counts from zero, so frames delivered before the call do not help to reach
        // `count`.
        QSignalSpy frames(&grabber, &media::Grabber::frame);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= count, kGrabberDeadline);
    }
};

// Records 10 frames, lets 30 pass in a pause, records 10 more, and checks that the clip plays to
// its end and lacks the paused stretch.
TEST_F(GrabberTest, RecordingPausedAndResumedGivesAPlayableAvi)
{
    media::Grabber grabber;
    startGrabber(grabber, m_dir.path());
    QSignalSpy captureStarted(&grabber, &media::Grabber::captureStarted);
    QSignalSpy stopped(&grabber, &media::Grabber::recordingStopped);

    QElapsedTimer grabando;
    grabando.start();
    ASSERT_TRUE(grabber.startRecording());
    // Checked without running the event loop: captureStarted is expected before startRecording
    // returns.
    ASSERT_EQ(captureStarted.count(), 1);
    EXPECT_EQ(captureStarted.first().at(0).toSize(), QSize(320, 240));
    EXPECT_TRUE(grabber.recording());
    EXPECT_TRUE(grabber.canPause());
    waitFrames(grabber, 10);

    QElapsedTimer pausa;
    pausa.start();
    grabber.pauseRecording();
    EXPECT_TRUE(grabber.paused());
    // Frames go on reaching the program during the pause, as the preview does not stop, so they
    // can time the pause as well.
    waitFrames(grabber, 30);
    grabber.resumeRecording();
    const qint64 msPausa = pausa.elapsed();
    EXPECT_FALSE(grabber.paused());
    waitFrames(grabber, 10);

    grabber.stopRecording();
    const qint64 msGrabando = grabando.elapsed();
    EXPECT_FALSE(grabber.recording());
    // stopRecording is expected to emit recordingStopped, with the file's path, before it returns.
    // The file can then be opened straight away.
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
    EXPECT_GT(player.length(), 0);

    // The clip holds the frames before and after the pause (30 a second), not those of the
    // paused stretch; a loaded machine may deliver the program fewer frames than it records,
    // so the bounds are loose.
    const qint64 fotogramas = aviFrameCount(file);
    EXPECT_GE(fotogramas, 10);
    // Taking off half of the pause leaves a margin on both sides. With 50 frames at 30 a second,
    // about 1667 ms in all and 1000 ms paused, the limit is (1667 - 500) * 30 / 1000 = 35: a clip
    // without the pause has about 20 frames, one with it about 50.
    EXPECT_LT(fotogramas, (msGrabando - msPausa / 2) * 30 / 1000)
        << msGrabando << " ms recording, " << msPausa << " ms paused";
    for (const auto& e : errors)
        ADD_FAILURE() << e.at(0).toString().toStdString() << " " << e.at(1).toString().toStdString();
}

TEST_F(GrabberTest, AudioCaptureAddsTheSoundToTheClip)
{
    media::Grabber grabber;
    ASSERT_TRUE(grabber.setAudioDevice(QString::fromLatin1(media::kTestAudioDevice)));
    grabber.setAudioCapture(true);
    startGrabber(grabber, m_dir.path());
    QSignalSpy errors(&grabber, &media::Grabber::errorLog);
    ASSERT_TRUE(grabber.startRecording());
    waitFrames(grabber, 15);
    // Stopped while paused: the file is finished all the same.
    grabber.pauseRecording();
    waitFrames(grabber, 5);
    grabber.stopRecording();
    EXPECT_FALSE(grabber.recording());
    for (const auto& e : errors)
        ADD_FAILURE() << e.at(0).toString().toStdString() << " " << e.at(1).toString().toStdString();

    QFile in(grabber.lastRecordingFile());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray head = in.read(60);
    ASSERT_EQ(head.size(), 60);
    // The stream count is the seventh 32-bit field of the data that begins at 32: 32 + 6 * 4 = 56,
    // hence the 60 bytes read.
    EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 56), 2u) << "a video and a sound stream";
    EXPECT_GT(aviFrameCount(grabber.lastRecordingFile()), 0);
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
    QSignalSpy errors(&grabber, &media::Grabber::errorLog);
    ASSERT_TRUE(grabber.startRecording());
    waitFrames(grabber, 3);
    grabber.stopRecording();
    // The number goes on from the one present instead of filling the gap: with vg0003 alone in the
    // folder the next is vg0004, although vg0001 is free.
    EXPECT_EQ(QFileInfo(grabber.lastRecordingFile()).fileName(), QStringLiteral("vg0004.avi"));
    ASSERT_TRUE(grabber.startRecording());
    waitFrames(grabber, 3);
    grabber.stopRecording();
    EXPECT_EQ(QFileInfo(grabber.lastRecordingFile()).fileName(), QStringLiteral("vg0005.avi"));
    // Read back after both recordings, to show that neither touched the earlier file.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    for (const auto& e : errors)
        ADD_FAILURE() << e.at(0).toString().toStdString() << " " << e.at(1).toString().toStdString();
}

// Takes a still of a black picture with the stamp on and then off. On black, whatever is bright in
// the top left corner can only be the stamp.
TEST_F(GrabberTest, StillIsAJpegOfTheFrameWithTheDateStampedOnlyWhenAsked)
{
    media::setTestVideoPattern(QStringLiteral("black"));
    const QRect stampArea(0, 0, 120, 60);
    // Lies clear of the stamp's area and inside the 320x240 frame: its last row is 160 + 80 - 1 =
    // 239, which is what bottom() returns, so the loops below include their end values.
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
        // A limit of 40 instead of exact black, because JPEG is lossy.
        EXPECT_LT(brightest(still, elsewhere), 40) << "the pattern is black";
        if (stamp)
            EXPECT_GT(brightest(still, stampArea), 128) << "the date and time are drawn top left";
        else
            EXPECT_LT(brightest(still, stampArea), 40);
    }
}

TEST_F(GrabberTest, ColourBalanceActsOnThePreviewAtOnce)
{
    media::setTestVideoPattern(QStringLiteral("black"));
    media::Grabber grabber;
    startGrabber(grabber, m_dir.path());
    // Fetches the last frame anew at each call, so polling it follows the preview; (160, 120) is
    // the middle of a 320x240 frame.
    auto centro = [&] { return qGray(grabber.lastFrame().pixel(160, 120)); };
    waitFrames(grabber, 2);
    EXPECT_LT(centro(), 40);
    grabber.setColorBalance(media::Grabber::Balance::Brightness, 100);
    EXPECT_EQ(grabber.colorBalance(media::Grabber::Balance::Brightness), 100);
    // Polled, since the last frame may still be one made before the change.
    QTRY_VERIFY_WITH_TIMEOUT(centro() > 200, kGrabberDeadline);
    grabber.setColorBalance(media::Grabber::Balance::Brightness, 0);
    QTRY_VERIFY_WITH_TIMEOUT(centro() < 40, kGrabberDeadline);
    grabber.setColorBalance(media::Grabber::Balance::Contrast, 500);
    EXPECT_EQ(grabber.colorBalance(media::Grabber::Balance::Contrast), 100) << "kept within the scale";
}

TEST_F(GrabberTest, ChosenFormatGivesTheSourceSizeWhenNoCaptureSizeIsSet)
{
    media::Grabber grabber;
    ASSERT_TRUE(grabber.setVideoDevice(QString::fromLatin1(media::kTestVideoDevice)));
    const QStringList formatos = media::videoCaps(grabber.videoDevice()).formats;
    ASSERT_TRUE(formatos.contains(QStringLiteral("I420 640x480")));
    // Unlike startGrabber, this test sets no capture size, so the 640x480 of the chosen format has
    // to come through to previewStarted.
    grabber.setVideoFormat(QStringLiteral("I420 640x480"));
    QSignalSpy started(&grabber, &media::Grabber::previewStarted);
    ASSERT_TRUE(grabber.startPreview());
    ASSERT_TRUE(started.wait(kGrabberDeadline));
    EXPECT_EQ(started.first().at(0).toSize(), QSize(640, 480));
}

TEST_F(GrabberTest, NoStillBeforeTheFirstFrame)
{
    media::Grabber grabber;
    grabber.setStoragePath(m_dir.path());
    // Without a frame there is nothing to store: the path comes back empty and no file may be left
    // in the folder.
    EXPECT_TRUE(grabber.captureStill().isEmpty());
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(GrabberTest, UnknownDeviceIsRefusedAndNothingStarts)
{
    media::Grabber grabber;
    // A refused name leaves the grabber without a device, which is why the preview and the
    // recording are refused after it.
    EXPECT_FALSE(grabber.setVideoDevice(QStringLiteral("Cámara que no existe")));
    EXPECT_FALSE(grabber.startPreview());
    EXPECT_FALSE(grabber.startRecording());
    EXPECT_FALSE(grabber.previewing());
}

TEST_F(GrabberTest, FullDiskEndsTheRecordingAndThePreviewGoesOn)
{
    test::TroubledFolder disk(QDir(m_dir.path()).filePath(QStringLiteral("disco")));
    QString why;
    // Where a full disk cannot be produced, the test is skipped with the reason instead of
    // failing.
    if (!disk.make(test::TroubledFolder::Trouble::Full, &why))
        GTEST_SKIP() << why.toStdString();

    media::Grabber grabber;
    startGrabber(grabber, disk.path());
    QSignalSpy full(&grabber, &media::Grabber::diskFull);
    QSignalSpy stopped(&grabber, &media::Grabber::recordingStopped);
    QSignalSpy errors(&grabber, &media::Grabber::errorLog);
    ASSERT_TRUE(grabber.startRecording());
    // Nothing here calls stopRecording: the grabber has to notice the full disk, end the recording
    // by itself and report the stop once.
    ASSERT_TRUE(full.wait(kGrabberDeadline));
    EXPECT_FALSE(grabber.recording());
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_GE(errors.count(), 1);

    EXPECT_TRUE(grabber.previewing());
    // New frames show that the preview is alive, which the previewing flag alone would not.
    waitFrames(grabber, 10);
    EXPECT_FALSE(grabber.lastFrame().isNull());
}

} // namespace
