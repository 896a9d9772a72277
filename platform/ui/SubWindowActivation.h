#pragma once

#include <QEvent>
#include <QWidget>
#include <functional>

namespace velmora::ui {

// Tells a window that sits in the main window's MDI area when its frame becomes active or stops
// being: such a window receives no WindowActivate of its own.
class SubWindowActivation
{
public:
    // Called from the window's event(): the first time the window is shown in, or moved into, a
    // frame, `changed` is connected to that frame's activation. Returns true when it has just
    // connected and the frame is already active (no change will be told for that).
    bool follow(QWidget& window, const QEvent& event, std::function<void(bool active)> changed);
    // Called from the window's event(): `activated` runs each time the window becomes the active
    // one, standing alone (WindowActivate) or as a child of the main window (its frame's
    // activation).
    void onActivated(QWidget& window, const QEvent& event, const std::function<void()>& activated);

private:
    bool m_followed = false;
};

} // namespace velmora::ui
