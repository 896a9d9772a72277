#include "platform/os/DisplayMode.h"

#include "platform/os/DisplaySwitcher.h"
#include "platform/os/XRandrBackend.h"

#include <QGuiApplication>
#include <QMutex>

namespace velmora::os {

namespace {

// The one switcher of the process, with the backend of the platform Qt runs on: XRandR under
// "xcb" (X11), none under offscreen, Wayland or without an application.
DisplaySwitcher& processSwitcher()
{
    static DisplaySwitcher switcher(
        QGuiApplication::platformName() == QLatin1String("xcb") ? makeXRandrBackend() : nullptr);
    return switcher;
}

QMutex switcherMutex;

} // namespace

DisplayResult DisplayMode::switchTo(int width, int height)
{
    const QMutexLocker lock(&switcherMutex);
    return processSwitcher().switchTo(width, height);
}

DisplayResult DisplayMode::restore()
{
    const QMutexLocker lock(&switcherMutex);
    return processSwitcher().restore();
}

} // namespace velmora::os
