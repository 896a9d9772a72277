/*
 * Asks the media module for its device lists, its encoder lists and the capabilities of its test
 * devices, and compares the answers with fixed expectations. Hiding the system's devices takes the
 * machine's own hardware out of the exact comparisons.
 */
#include "platform/media/Media.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

TEST(MediaDevicesTest, TestDevicesComeFirstAndAloneWhenTheSystemsAreHidden)
{
    ASSERT_TRUE(media::ensureInit());
    media::hideSystemDevices(true);
    EXPECT_TRUE(media::videoDevices().isEmpty());
    EXPECT_TRUE(media::audioDevices().isEmpty());
    EXPECT_FALSE(media::videoEncoders().isEmpty()) << "encoders are not devices";
    media::hideEncoders(true);
    EXPECT_TRUE(media::videoEncoders().isEmpty());
    EXPECT_TRUE(media::audioEncoders().isEmpty());

    // Registered while the system's devices are still hidden, so the lists can be compared whole:
    // one entry each.
    media::registerTestDevices();
    EXPECT_EQ(media::videoDevices(), QStringList{QString::fromLatin1(media::kTestVideoDevice)});
    EXPECT_EQ(media::audioDevices(), QStringList{QString::fromLatin1(media::kTestAudioDevice)});

    // With the system's devices back, the lists may be longer, so the first entry alone is
    // compared. value(0) gives an empty string on an empty list instead of reading out of range.
    media::hideSystemDevices(false);
    EXPECT_EQ(media::videoDevices().value(0), QString::fromLatin1(media::kTestVideoDevice));
    EXPECT_EQ(media::audioDevices().value(0), QString::fromLatin1(media::kTestAudioDevice));
}

TEST(MediaDevicesTest, EncodersAreThoseTheAviFileTakesWithJpegFirst)
{
    ASSERT_TRUE(media::ensureInit());
    const QStringList video = media::videoEncoders();
    ASSERT_FALSE(video.isEmpty());
    EXPECT_EQ(video.first(), QStringLiteral("jpegenc"));
    EXPECT_FALSE(video.contains(QStringLiteral("vorbisenc")));
    const QStringList audio = media::audioEncoders();
    EXPECT_FALSE(audio.contains(QStringLiteral("jpegenc")));
}

TEST(MediaDevicesTest, TestDeviceCapabilities)
{
    media::registerTestDevices();
    const media::DeviceCaps caps = media::videoCaps(QString::fromLatin1(media::kTestVideoDevice));
    EXPECT_EQ(caps.size, QSize(320, 240));
    EXPECT_DOUBLE_EQ(caps.frameRate, 30);
    EXPECT_FALSE(caps.hasNorms);
    EXPECT_FALSE(caps.hasInputs);
    EXPECT_FALSE(media::audioFormats(QString::fromLatin1(media::kTestAudioDevice)).isEmpty());
    // A name that no device has is answered with an empty format list.
    const media::DeviceCaps unknown = media::videoCaps(QStringLiteral("Nada"));
    EXPECT_TRUE(unknown.formats.isEmpty());
}

} // namespace
