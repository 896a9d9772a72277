#pragma once

// The machinery behind DisplayMode: a backend that reads and sets modes on one kind of display
// server, and the switcher that remembers what to put back. Tests drive the switcher with a fake
// backend; the program only sees DisplayMode.

#include "platform/os/DisplayMode.h"

#include <QList>
#include <QSize>

#include <any>
#include <memory>
#include <optional>

namespace velmora::os {

struct ScreenMode
{
    quint64 id = 0;
    int width = 0; // as seen on the screen, rotation included
    int height = 0;
    double refreshRate = 0; // Hz
    bool interlaced = false;
};

// The monitor's current mode and the modes it offers, with what the backend needs to put it back.
struct DisplayState
{
    ScreenMode current;
    QList<ScreenMode> offered;
    QSize screenSize; // the whole screen, which can be larger than the monitor's mode
    std::any details; // backend's own (which output, position, rotation, physical size)
};

class DisplayBackend
{
public:
    virtual ~DisplayBackend() = default;
    // Reads the state of the primary monitor; false with `error` set when it cannot.
    virtual bool read(DisplayState& state, QString& error) = 0;
    // Shows `mode`, one of the modes read() offered.
    virtual bool show(const ScreenMode& mode, QString& error) = 0;
    // Puts the monitor and the screen back as `saved`, an earlier read(), describes them.
    virtual bool putBack(const DisplayState& saved, QString& error) = 0;
};

// The offered mode of width x height to show: progressive before interlaced, then the refresh
// rate nearest to `currentRate`, then the higher rate. None when no mode has that size.
std::optional<ScreenMode> chooseMode(const QList<ScreenMode>& offered, int width, int height,
                                     double currentRate);

class DisplaySwitcher
{
public:
    // Without a backend nothing is ever switched and every call reports NoModeSwitching.
    explicit DisplaySwitcher(std::unique_ptr<DisplayBackend> backend);

    DisplayResult switchTo(int width, int height);
    DisplayResult restore();

private:
    std::unique_ptr<DisplayBackend> m_backend;
    std::optional<DisplayState> m_beforeSwitch; // the state the first switch replaced
};

} // namespace velmora::os
