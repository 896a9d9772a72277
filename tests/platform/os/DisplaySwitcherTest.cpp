/*
 * Exercises the switch and restore logic against a fake monitor, and the choice of a mode on its
 * own. DisplaySwitcher calls FakeBackend, which reads and changes a FakeMonitor owned by the
 * fixture; the tests then inspect that monitor and its call log. A switch goes through read,
 * choice and show, and a restore goes through putBack with the state saved earlier. Setting one of
 * the refusal texts makes the matching backend step fail without changing the monitor. Separate
 * tests cover a switcher with no backend, the offscreen platform and a table of cases for
 * chooseMode.
 */
#include "platform/os/DisplaySwitcher.h"
#include "platform/os/DisplayMode.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace velmora::os;
using Outcome = DisplayResult::Outcome;

namespace {

// A monitor the fake backend shows: its mode, its screen, what it was asked to do.
struct FakeMonitor
{
    QList<ScreenMode> offered;
    quint64 currentId = 0;
    QSize screenSize;
    QString refuseRead;    // error text read() fails with, when set
    QString refuseShow;    // error text show() fails with, when set
    QString refusePutBack; // error text putBack() fails with, when set
    // Backend calls in order, with the mode id for show and putBack, so tests can check both which
    // steps ran and their sequence.
    QStringList calls;

    ScreenMode current() const
    {
        for (const ScreenMode& mode : offered) {
            if (mode.id == currentId)
                return mode;
        }
        // Reached when currentId matches no offered mode; the caller then gets a default
        // ScreenMode.
        return {};
    }
};

// Holds the monitor by reference, so the test can change it and look at it while the switcher owns
// the backend. The monitor must outlive the backend.
class FakeBackend final : public DisplayBackend
{
public:
    explicit FakeBackend(FakeMonitor& monitor) : m_monitor(monitor) {}

    bool read(DisplayState& state, QString& error) override
    {
        m_monitor.calls << QStringLiteral("read");
        if (!m_monitor.refuseRead.isEmpty()) {
            error = m_monitor.refuseRead;
            return false;
        }
        state.current = m_monitor.current();
        state.offered = m_monitor.offered;
        state.screenSize = m_monitor.screenSize;
        state.details = m_monitor.currentId; // what a real backend keeps to find the monitor again
        return true;
    }

    bool show(const ScreenMode& mode, QString& error) override
    {
        // Logged before the refusal check, so a refused attempt also appears in the call list.
        m_monitor.calls << QStringLiteral("show %1").arg(mode.id);
        if (!m_monitor.refuseShow.isEmpty()) {
            error = m_monitor.refuseShow;
            return false;
        }
        m_monitor.currentId = mode.id;
        m_monitor.screenSize = QSize(mode.width, mode.height);
        return true;
    }

    bool putBack(const DisplayState& saved, QString& error) override
    {
        m_monitor.calls << QStringLiteral("putBack %1").arg(saved.current.id);
        if (!m_monitor.refusePutBack.isEmpty()) {
            error = m_monitor.refusePutBack;
            return false;
        }
        // The switcher must hand back the details that read() stored, untouched. The cast throws
        // if they are missing or hold a type other than quint64.
        EXPECT_EQ(std::any_cast<quint64>(saved.details), saved.current.id);
        m_monitor.currentId = saved.current.id;
        // Takes the saved screen size rather than deriving it from the mode, so a switcher that
        // loses that field is noticed.
        m_monitor.screenSize = saved.screenSize;
        return true;
    }

private:
    FakeMonitor& m_monitor;
};

// A monitor at 1280x1024 offering 800x600 (two rates), 640x480 and 1024x768.
FakeMonitor officeMonitor()
{
    FakeMonitor monitor;
    // Each entry is id, width, height, refresh rate and whether the mode is interlaced. The ids
    // are what the tests compare and what the call log shows.
    monitor.offered = {{1, 1280, 1024, 60.02, false},
                       {2, 1024, 768, 60.0, false},
                       {3, 800, 600, 75.0, false},
                       {4, 800, 600, 60.32, false},
                       {5, 640, 480, 59.94, false}};
    monitor.currentId = 1;
    monitor.screenSize = QSize(1280, 1024);
    return monitor;
}

class DisplaySwitcherTest : public ::testing::Test
{
protected:
    // Must stay declared before the switcher: members are built in this order and destroyed in
    // reverse, so the backend's reference is valid throughout.
    FakeMonitor monitor = officeMonitor();
    DisplaySwitcher switcher{std::make_unique<FakeBackend>(monitor)};
};

} // namespace

TEST_F(DisplaySwitcherTest, SwitchesAndRestoresTheExactPreviousMode)
{
    // Two modes have this size. From 60.02 Hz, mode 4 at 60.32 is 0.30 away and mode 3 at 75 is
    // 14.98 away, so mode 4 wins.
    const DisplayResult switched = switcher.switchTo(800, 600);
    EXPECT_EQ(switched.outcome, Outcome::Switched);
    EXPECT_FALSE(switched.isError());
    EXPECT_EQ(monitor.currentId, 4u); // the 800x600 rate nearest the 60 Hz the monitor had
    EXPECT_EQ(monitor.screenSize, QSize(800, 600));

    EXPECT_EQ(switcher.restore().outcome, Outcome::Restored);
    EXPECT_EQ(monitor.currentId, 1u);
    EXPECT_EQ(monitor.screenSize, QSize(1280, 1024));

    // Restored once: a second restore changes nothing.
    monitor.calls.clear();
    EXPECT_EQ(switcher.restore().outcome, Outcome::NothingToRestore);
    EXPECT_TRUE(monitor.calls.isEmpty());
}

TEST_F(DisplaySwitcherTest, SecondSwitchStillRestoresTheFirstMode)
{
    ASSERT_EQ(switcher.switchTo(800, 600).outcome, Outcome::Switched);
    // The second switch starts from mode 4, yet the restore must lead to mode 1: the state saved
    // by the first switch may not be overwritten.
    ASSERT_EQ(switcher.switchTo(640, 480).outcome, Outcome::Switched);
    EXPECT_EQ(monitor.currentId, 5u);
    EXPECT_EQ(switcher.restore().outcome, Outcome::Restored);
    EXPECT_EQ(monitor.currentId, 1u);
}

TEST_F(DisplaySwitcherTest, RestoreWithoutSwitchTouchesNothing)
{
    EXPECT_EQ(switcher.restore().outcome, Outcome::NothingToRestore);
    EXPECT_TRUE(monitor.calls.isEmpty());
    EXPECT_EQ(monitor.currentId, 1u);
}

TEST_F(DisplaySwitcherTest, SizeTheMonitorDoesNotOfferLeavesItAlone)
{
    // No entry of the office monitor is 720x400, so the switcher stops after read() and saves
    // nothing to restore.
    const DisplayResult result = switcher.switchTo(720, 400);
    EXPECT_EQ(result.outcome, Outcome::ModeNotOffered);
    EXPECT_FALSE(result.isError());
    EXPECT_EQ(monitor.calls, QStringList{QStringLiteral("read")});
    EXPECT_EQ(switcher.restore().outcome, Outcome::NothingToRestore);
    EXPECT_EQ(monitor.currentId, 1u);
}

TEST_F(DisplaySwitcherTest, AlreadyAtTheSizeChangesNothing)
{
    // The mode and the screen size are changed together, to keep the fake consistent. Mode 3 runs
    // at 75 Hz, and the size alone decides that no switch is needed.
    monitor.currentId = 3;
    monitor.screenSize = QSize(800, 600);
    EXPECT_EQ(switcher.switchTo(800, 600).outcome, Outcome::AlreadyInMode);
    EXPECT_EQ(switcher.restore().outcome, Outcome::NothingToRestore);
    EXPECT_EQ(monitor.calls, QStringList{QStringLiteral("read")});
    EXPECT_EQ(monitor.currentId, 3u);
}

TEST_F(DisplaySwitcherTest, UnreadableDisplayIsAnError)
{
    monitor.refuseRead = QStringLiteral("sin servidor");
    const DisplayResult result = switcher.switchTo(800, 600);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(result.isError());
    EXPECT_EQ(result.error, QStringLiteral("sin servidor"));
}

TEST_F(DisplaySwitcherTest, RefusedSwitchIsAnErrorAndUndoesAnyPartialChange)
{
    monitor.refuseShow = QStringLiteral("modo rechazado");
    const DisplayResult result = switcher.switchTo(800, 600);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.error, QStringLiteral("modo rechazado"));
    // A refused show() may have changed part of the display, so putBack follows at once with the
    // state just read. The error reported is still the one from show().
    EXPECT_EQ(monitor.calls,
              (QStringList{QStringLiteral("read"), QStringLiteral("show 4"), QStringLiteral("putBack 1")}));
    // Nothing was switched, so nothing is left to restore.
    EXPECT_EQ(switcher.restore().outcome, Outcome::NothingToRestore);
}

TEST_F(DisplaySwitcherTest, FailedRestoreCanBeTriedAgain)
{
    ASSERT_EQ(switcher.switchTo(800, 600).outcome, Outcome::Switched);
    // The saved state has to survive a failed putBack, otherwise the second restore below would
    // find nothing to do.
    monitor.refusePutBack = QStringLiteral("servidor ocupado");
    const DisplayResult failed = switcher.restore();
    EXPECT_EQ(failed.outcome, Outcome::Failed);
    EXPECT_EQ(failed.error, QStringLiteral("servidor ocupado"));
    EXPECT_EQ(monitor.currentId, 4u);

    monitor.refusePutBack.clear();
    EXPECT_EQ(switcher.restore().outcome, Outcome::Restored);
    EXPECT_EQ(monitor.currentId, 1u);
}

TEST(DisplaySwitcher, WithoutBackendNothingIsSwitched)
{
    // A null backend is a valid argument; both operations then answer NoModeSwitching.
    DisplaySwitcher switcher(nullptr);
    EXPECT_EQ(switcher.switchTo(800, 600).outcome, Outcome::NoModeSwitching);
    EXPECT_EQ(switcher.restore().outcome, Outcome::NoModeSwitching);
}

TEST(DisplayMode, OffscreenChangesNothingAndReportsNoError)
{
    // The test programs run under QT_QPA_PLATFORM=offscreen.
    const DisplayResult switched = DisplayMode::switchTo(800, 600);
    EXPECT_EQ(switched.outcome, Outcome::NoModeSwitching);
    EXPECT_FALSE(switched.isError());
    EXPECT_TRUE(switched.error.isEmpty());
    const DisplayResult restored = DisplayMode::restore();
    EXPECT_EQ(restored.outcome, Outcome::NoModeSwitching);
    EXPECT_FALSE(restored.isError());
}

struct ChoiceCase
{
    const char* name;
    QList<ScreenMode> offered;
    double currentRate;
    // Id of the mode that must be chosen, or nullopt when none of the offered modes fits.
    std::optional<quint64> expectedId;
};

void PrintTo(const ChoiceCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChooseModeTest : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(ChooseModeTest, PicksTheBestModeOfTheSize)
{
    const ChoiceCase& c = GetParam();
    const std::optional<ScreenMode> chosen = chooseMode(c.offered, 800, 600, c.currentRate);
    // Stops the test on a mismatch, so the dereference of expectedId below happens only when it
    // has a value.
    ASSERT_EQ(chosen.has_value(), c.expectedId.has_value());
    if (chosen) {
        EXPECT_EQ(chosen->id, *c.expectedId);
    }
}

// The size must match exactly, so 600x800 does not count as 800x600. Among progressive modes the
// nearest rate wins: from 59.95, the distances are 25.05 for 85, 0.35 for 60.3 and 12.05 for 72,
// giving id 2. At 75, the rates 70 and 80 are both 5 away and the higher one is taken. An
// interlaced mode loses even with the exact rate, and is chosen only when no progressive mode has
// the size.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseModeTest,
    ::testing::Values(
        ChoiceCase{
            "NoModeOfTheSize", {{1, 1024, 768, 60, false}, {2, 600, 800, 60, false}}, 60, std::nullopt},
        ChoiceCase{"OnlyOne", {{1, 1024, 768, 60, false}, {2, 800, 600, 56.25, false}}, 60, 2},
        ChoiceCase{"NearestRate",
                   {{1, 800, 600, 85, false}, {2, 800, 600, 60.3, false}, {3, 800, 600, 72, false}},
                   59.95,
                   2},
        ChoiceCase{"NearestRateFromAbove", {{1, 800, 600, 60, false}, {2, 800, 600, 75, false}}, 74, 2},
        ChoiceCase{"TieGoesToHigherRate", {{1, 800, 600, 70, false}, {2, 800, 600, 80, false}}, 75, 2},
        ChoiceCase{"ProgressiveBeforeInterlaced", {{1, 800, 600, 60, true}, {2, 800, 600, 85, false}}, 60, 2},
        ChoiceCase{"InterlacedWhenNothingElse", {{1, 1024, 768, 60, false}, {2, 800, 600, 60, true}}, 60, 2}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });
