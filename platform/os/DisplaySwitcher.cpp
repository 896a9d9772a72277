#include "platform/os/DisplaySwitcher.h"

#include <cmath>

namespace velmora::os {

std::optional<ScreenMode> chooseMode(const QList<ScreenMode>& offered, int width, int height,
                                     double currentRate)
{
    std::optional<ScreenMode> best;
    auto better = [currentRate](const ScreenMode& candidate, const ScreenMode& chosen) {
        if (candidate.interlaced != chosen.interlaced)
            return !candidate.interlaced;
        const double candidateDistance = std::abs(candidate.refreshRate - currentRate);
        const double chosenDistance = std::abs(chosen.refreshRate - currentRate);
        if (candidateDistance != chosenDistance)
            return candidateDistance < chosenDistance;
        return candidate.refreshRate > chosen.refreshRate;
    };
    for (const ScreenMode& mode : offered) {
        if (mode.width != width || mode.height != height)
            continue;
        if (!best || better(mode, *best))
            best = mode;
    }
    return best;
}

DisplaySwitcher::DisplaySwitcher(std::unique_ptr<DisplayBackend> backend) : m_backend(std::move(backend)) {}

DisplayResult DisplaySwitcher::switchTo(int width, int height)
{
    using Outcome = DisplayResult::Outcome;
    if (!m_backend)
        return {Outcome::NoModeSwitching, {}};

    DisplayState state;
    QString error;
    if (!m_backend->read(state, error))
        return {Outcome::Failed, error};
    if (state.current.width == width && state.current.height == height)
        return {Outcome::AlreadyInMode, {}};
    const std::optional<ScreenMode> mode =
        chooseMode(state.offered, width, height, state.current.refreshRate);
    if (!mode)
        return {Outcome::ModeNotOffered, {}};
    if (!m_backend->show(*mode, error)) {
        // The server may have taken part of the change: put back what was there just before.
        QString ignored;
        m_backend->putBack(state, ignored);
        return {Outcome::Failed, error};
    }
    // A second switch keeps the first saved state: restore goes back to what the user had.
    if (!m_beforeSwitch)
        m_beforeSwitch = std::move(state);
    return {Outcome::Switched, {}};
}

DisplayResult DisplaySwitcher::restore()
{
    using Outcome = DisplayResult::Outcome;
    if (!m_backend)
        return {Outcome::NoModeSwitching, {}};
    if (!m_beforeSwitch)
        return {Outcome::NothingToRestore, {}};
    QString error;
    // On failure the saved state is kept, so a later restore can still try to put it back.
    if (!m_backend->putBack(*m_beforeSwitch, error))
        return {Outcome::Failed, error};
    m_beforeSwitch.reset();
    return {Outcome::Restored, {}};
}

} // namespace velmora::os
