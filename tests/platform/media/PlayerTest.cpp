/*
 * Opens a missing and a damaged file in the player and checks which signal tells of each, and that
 * no picture is played.
 */
#include "platform/media/Media.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

TEST(PlayerTest, MissingFileIsReportedByName)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("1234567.avi"));
    media::Player player;
    QSignalSpy notFound(&player, &media::Player::fileNotFound);
    EXPECT_FALSE(player.open(file));
    // Counted right after open, so fileNotFound has to be emitted before open returns.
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
    // Either result of open is accepted, as the damage may come to light only once the file is
    // being read. What counts is that an error is logged within the time limit and no frame
    // arrives.
    if (player.open(file))
        player.play();
    QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= 1, 20000);
    EXPECT_EQ(frames.count(), 0);
    EXPECT_EQ(notFound.count(), 0) << "the file is there";
}

} // namespace
