#pragma once

#include "platform/media/Media.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {

// A test that sees only the media layer's test devices (none of the machine's own), with a
// folder of its own for what it records.
class TestDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(media::ensureInit());
        media::clearTestDevices();
        media::registerTestDevices();
        media::hideSystemDevices(true);
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { media::clearTestDevices(); }

    QTemporaryDir m_dir;
};

} // namespace velmora::test
