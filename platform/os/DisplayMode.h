#pragma once

#include <QString>

namespace velmora::os {

// What a display mode change did.
struct DisplayResult
{
    enum class Outcome {
        Switched,         // the display shows the requested size now
        AlreadyInMode,    // it showed that size already; nothing changed
        ModeNotOffered,   // the screen offers no mode of that size; nothing changed
        NoModeSwitching,  // not an X11 session (offscreen, Wayland, no display); nothing changed
        Restored,         // the mode from before the switch is back
        NothingToRestore, // no switch had been made; nothing changed
        Failed,           // the X server refused or could not be asked; `error` says why
    };

    Outcome outcome = Outcome::NoModeSwitching;
    QString error; // Spanish text, set only when outcome is Failed

    bool isError() const { return outcome == Outcome::Failed; }
};

// The screen resolution of the running session. On X11 the mode of the primary monitor is changed
// through XRandR; elsewhere both calls leave the display alone and report NoModeSwitching.
class DisplayMode
{
public:
    // Shows a mode of width x height on the primary monitor, remembering the mode it replaces.
    static DisplayResult switchTo(int width, int height);
    // Puts back exactly the mode that was shown before the first switch; a no-op without one.
    static DisplayResult restore();
};

} // namespace velmora::os
