/*
 * Reads and changes the mode of one monitor through XRandR and fits the X screen around it. Each
 * operation opens its own connection, checks the extension and fetches the resources. read()
 * records the mode and the monitor's place, show() works out a new screen size, and putBack()
 * replays a record; the last two meet in setCrtcAndScreen(), which orders the requests. X errors
 * land in one variable shared by the process, so operations must not overlap. Without
 * VELMORA_HAVE_XRANDR the factory returns null.
 */
#include "platform/os/XRandrBackend.h"

#ifdef VELMORA_HAVE_XRANDR

#include <algorithm>
#include <vector>

// Xlib last: its macros (None, Bool, Status...) must not meet later Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace velmora::os {

namespace {

// Where the primary monitor sits and how the screen around it is sized: what putBack needs.
struct XRandrDetails
{
    // show() leaves this and the millimetre sizes at 0, because setCrtcAndScreen() takes them as
    // separate arguments.
    RRCrtc crtc = 0;
    int x = 0;
    int y = 0;
    Rotation rotation = RR_Rotate_0;
    // The complete set the CRTC drives: a mode change replaces the whole list, so a mirrored
    // output left out would go dark.
    std::vector<RROutput> outputs;
    int screenWidthMm = 0;
    int screenHeightMm = 0;
};

// Errors of requests whose failure Xlib reports asynchronously (XRRSetScreenSize).
int lastXError = 0;

// Replaces Xlib's default handler, which would end the process on a refused request. Xlib ignores
// the returned value.
int recordXError(Display*, XErrorEvent* event)
{
    lastXError = event->error_code;
    return 0;
}

// One connection to the X server for one operation, with an error handler of ours meanwhile.
class XConnection
{
public:
    // The error handler belongs to the process, not to the connection, so it is swapped only while
    // an open connection lives and the old one is kept for the destructor.
    XConnection() : m_display(XOpenDisplay(nullptr))
    {
        if (m_display != nullptr) {
            lastXError = 0;
            m_previousHandler = XSetErrorHandler(recordXError);
        }
    }
    ~XConnection()
    {
        if (m_display != nullptr) {
            // Brings in errors still on their way while our handler is installed; later they would
            // reach the previous one.
            XSync(m_display, False);
            XSetErrorHandler(m_previousHandler);
            XCloseDisplay(m_display);
        }
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* display() const { return m_display; }
    // Needs an open display, which openRandr() checks before the other helpers run.
    Window root() const { return DefaultRootWindow(m_display); }

    // True when every request so far was accepted.
    bool synced()
    {
        // Requests are buffered and answered later, so the error code means something only after
        // this round trip.
        XSync(m_display, False);
        // The code is not cleared here: after one error this stays false for the rest of the
        // connection.
        return lastXError == 0;
    }

private:
    Display* m_display;
    XErrorHandler m_previousHandler = nullptr;
};

// Holds the server grabbed so no other client sees the screen half changed.
class ServerGrab
{
public:
    explicit ServerGrab(Display* display) : m_display(display) { XGrabServer(m_display); }
    // This only queues the request; the XSync in ~XConnection() sends it at the latest.
    ~ServerGrab() { XUngrabServer(m_display); }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    Display* m_display;
};

// The three deleters let each early return free what Xlib allocated. unique_ptr does not call them
// for null, so a failed query needs no special care.
struct FreeResources
{
    void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct FreeOutputInfo
{
    void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};
struct FreeCrtcInfo
{
    void operator()(XRRCrtcInfo* info) const { XRRFreeCrtcInfo(info); }
};
using Resources = std::unique_ptr<XRRScreenResources, FreeResources>;
using OutputInfo = std::unique_ptr<XRROutputInfo, FreeOutputInfo>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, FreeCrtcInfo>;

// `what` is the cause in Spanish, in UTF-8 and without a final stop, since the sentence around it
// adds one.
QString failure(const char* what)
{
    return QStringLiteral("No se pudo cambiar el modo de la pantalla: %1.").arg(QString::fromUtf8(what));
}

bool turnedSideways(Rotation rotation)
{
    // A mask and not a comparison, because the value can also carry reflection bits.
    return (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
}

// Dots per second divided by dots per frame: 148500000 / (2200 * 1125) gives 60 Hz. An interlaced
// mode counts half the lines, so 74250000 / (2200 * 562.5) is 60 as well, which is why the total
// is a double. Gives 0 when the timings are missing.
double refreshRate(const XRRModeInfo& mode)
{
    double verticalTotal = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan)
        verticalTotal *= 2;
    if (mode.modeFlags & RR_Interlace)
        verticalTotal /= 2;
    if (mode.hTotal == 0 || verticalTotal == 0)
        return 0;
    return static_cast<double>(mode.dotClock) / (mode.hTotal * verticalTotal);
}

// The pointer leads into `resources` and is valid only as long as they are; null when the id is
// not listed.
const XRRModeInfo* findMode(const XRRScreenResources& resources, RRMode id)
{
    for (int i = 0; i < resources.nmode; ++i) {
        if (resources.modes[i].id == id)
            return &resources.modes[i];
    }
    return nullptr;
}

ScreenMode screenMode(const XRRModeInfo& mode, Rotation rotation)
{
    // XRandR describes modes unrotated: 1920x1080 on a monitor turned by 90 degrees becomes
    // 1080x1920, the size callers ask for.
    const bool sideways = turnedSideways(rotation);
    return {mode.id, static_cast<int>(sideways ? mode.height : mode.width),
            static_cast<int>(sideways ? mode.width : mode.height), refreshRate(mode),
            (mode.modeFlags & RR_Interlace) != 0};
}

// The primary monitor: the primary output when it is lit, else the first lit output.
struct Head
{
    RROutput output = 0;
    OutputInfo outputInfo;
    CrtcInfo crtcInfo;
    RRCrtc crtc = 0;
};

// Fills `head` only on success, and then both info pointers are set, so callers use them
// unchecked.
bool findHead(XConnection& connection, XRRScreenResources* resources, Head& head)
{
    auto lit = [&](RROutput output) {
        OutputInfo info(XRRGetOutputInfo(connection.display(), resources, output));
        // A connected output may still be off, so it also needs a CRTC, and that CRTC a mode.
        if (!info || info->connection != RR_Connected || info->crtc == 0)
            return false;
        CrtcInfo crtcInfo(XRRGetCrtcInfo(connection.display(), resources, info->crtc));
        if (!crtcInfo || crtcInfo->mode == 0)
            return false;
        head.output = output;
        head.crtc = info->crtc;
        head.outputInfo = std::move(info);
        head.crtcInfo = std::move(crtcInfo);
        return true;
    };
    // This is 0 when no output has been made primary; the loop below then takes the first lit one
    // in the server's order.
    const RROutput primary = XRRGetOutputPrimary(connection.display(), connection.root());
    if (primary != 0 && lit(primary))
        return true;
    for (int i = 0; i < resources->noutput; ++i) {
        if (lit(resources->outputs[i]))
            return true;
    }
    return false;
}

// Must succeed before anything else uses the connection; on true, `resources` is not null.
bool openRandr(XConnection& connection, Resources& resources, QString& error)
{
    if (connection.display() == nullptr) {
        error = failure("no se puede abrir la conexión con el servidor X");
        return false;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Version 1.1 is refused, 1.2 and 2.0 pass: outputs and CRTCs came with 1.2.
    if (!XRRQueryExtension(connection.display(), &eventBase, &errorBase) ||
        !XRRQueryVersion(connection.display(), &major, &minor) || major < 1 || (major == 1 && minor < 2)) {
        error = failure("el servidor X no ofrece XRandR 1.2");
        return false;
    }
    // Takes what the server already knows instead of probing the outputs again, which can be slow.
    resources.reset(XRRGetScreenResourcesCurrent(connection.display(), connection.root()));
    if (!resources) {
        error = failure("el servidor X no describe sus monitores");
        return false;
    }
    return true;
}

// Puts `mode` on the CRTC and sizes the screen to `screenSize`, growing the screen first and
// shrinking it last so the CRTC always fits inside it, as the server requires.
bool setCrtcAndScreen(XConnection& connection, XRRScreenResources* resources, RRCrtc crtc, RRMode mode,
                      const XRandrDetails& place, QSize screenSize, QSize screenSizeMm, QString& error)
{
    Display* display = connection.display();
    const int screen = DefaultScreen(display);
    // Xlib keeps these sizes from the opening of the connection, so they are current because each
    // operation opens a new one. They are also what a refused mode goes back to.
    const QSize current(DisplayWidth(display, screen), DisplayHeight(display, screen));
    const QSize currentMm(DisplayWidthMM(display, screen), DisplayHeightMM(display, screen));
    // The larger of both in each direction: from 1920x1080 to 1280x1440 the screen passes through
    // 1920x1440, which holds the old and the new mode.
    const QSize interim = current.expandedTo(screenSize);

    // Released on each return path, before the caller's connection closes.
    const ServerGrab grab(display);
    if (interim != current) {
        // Millimetres grow with the pixels: 508 mm at 1920 wide become 1016 mm at 3840. The max()
        // avoids a division by zero.
        XRRSetScreenSize(display, connection.root(), interim.width(), interim.height(),
                         currentMm.width() * interim.width() / std::max(1, current.width()),
                         currentMm.height() * interim.height() / std::max(1, current.height()));
        if (!connection.synced()) {
            error = failure("el servidor X no admite el tamaño de pantalla");
            return false;
        }
    }
    // A copy, because the call wants a pointer to non-const outputs and `place` is const.
    std::vector<RROutput> outputs = place.outputs;
    const Status status = XRRSetCrtcConfig(display, resources, crtc, CurrentTime, place.x, place.y, mode,
                                           place.rotation, outputs.data(), static_cast<int>(outputs.size()));
    // Both tests are needed: the status tells of a refused configuration, synced() of X errors.
    if (status != RRSetConfigSuccess || !connection.synced()) {
        // Undoes the growth above; the message still names the refused mode as the cause.
        if (interim != current)
            XRRSetScreenSize(display, connection.root(), current.width(), current.height(), currentMm.width(),
                             currentMm.height());
        error = failure("el servidor X rechazó el modo");
        return false;
    }
    // Going from 1920x1080 to 1280x720 skips the first resize and shrinks here, once the CRTC no
    // longer needs the room. If this fails the new mode is already on; after show(),
    // DisplaySwitcher::switchTo() answers that with putBack().
    if (screenSize != interim) {
        XRRSetScreenSize(display, connection.root(), screenSize.width(), screenSize.height(),
                         screenSizeMm.width(), screenSizeMm.height());
        if (!connection.synced()) {
            error = failure("el servidor X no admite el tamaño de pantalla");
            return false;
        }
    }
    return true;
}

// Keeps no state of its own between calls: what a later putBack() needs travels in DisplayState.
class XRandrBackend final : public DisplayBackend
{
public:
    bool read(DisplayState& state, QString& error) override
    {
        XConnection connection;
        Resources resources;
        if (!openRandr(connection, resources, error))
            return false;
        Head head;
        if (!findHead(connection, resources.get(), head)) {
            error = failure("no hay ningún monitor encendido");
            return false;
        }
        // The CRTC gives only a mode id; size and timings come from the server's list.
        const XRRModeInfo* current = findMode(*resources, head.crtcInfo->mode);
        if (current == nullptr) {
            error = failure("el modo actual no figura entre los del servidor X");
            return false;
        }
        const Rotation rotation = head.crtcInfo->rotation;
        state.current = screenMode(*current, rotation);
        state.offered.clear();
        for (int i = 0; i < head.outputInfo->nmode; ++i) {
            // Only modes of this output are offered, and an id missing from the server's list is
            // skipped.
            if (const XRRModeInfo* mode = findMode(*resources, head.outputInfo->modes[i]))
                state.offered.append(screenMode(*mode, rotation));
        }
        Display* display = connection.display();
        const int screen = DefaultScreen(display);
        state.screenSize = QSize(DisplayWidth(display, screen), DisplayHeight(display, screen));
        XRandrDetails details;
        details.crtc = head.crtc;
        details.x = head.crtcInfo->x;
        details.y = head.crtcInfo->y;
        details.rotation = rotation;
        details.outputs.assign(head.crtcInfo->outputs, head.crtcInfo->outputs + head.crtcInfo->noutput);
        details.screenWidthMm = DisplayWidthMM(display, screen);
        details.screenHeightMm = DisplayHeightMM(display, screen);
        // The stored type must stay the one putBack() casts to, or no saved state could be
        // restored.
        state.details = std::move(details);
        return true;
    }

    bool show(const ScreenMode& mode, QString& error) override
    {
        XConnection connection;
        Resources resources;
        if (!openRandr(connection, resources, error))
            return false;
        // Looked up again, since the monitors may have changed after read().
        Head head;
        if (!findHead(connection, resources.get(), head)) {
            error = failure("no hay ningún monitor encendido");
            return false;
        }
        // The top left corner and the rotation stay as they are; only the mode changes.
        XRandrDetails place;
        place.x = head.crtcInfo->x;
        place.y = head.crtcInfo->y;
        place.rotation = head.crtcInfo->rotation;
        place.outputs.assign(head.crtcInfo->outputs, head.crtcInfo->outputs + head.crtcInfo->noutput);

        // The screen becomes the smallest rectangle holding every lit monitor, ours at its new size.
        QSize screenSize(place.x + mode.width, place.y + mode.height);
        // With ours at 0,0 going to 1280x720 and a 1920x1080 monitor at x = 1920, the result is
        // 3840x1080.
        for (int i = 0; i < resources->ncrtc; ++i) {
            if (resources->crtcs[i] == head.crtc)
                continue;
            CrtcInfo other(XRRGetCrtcInfo(connection.display(), resources.get(), resources->crtcs[i]));
            if (other && other->mode != 0)
                screenSize = screenSize.expandedTo(QSize(other->x + static_cast<int>(other->width),
                                                         other->y + static_cast<int>(other->height)));
        }
        int minWidth = 0;
        int minHeight = 0;
        int maxWidth = 0;
        int maxHeight = 0;
        // A size below the minimum is raised, one above the maximum is refused before anything
        // changes. If the range cannot be read, the server decides on the request itself.
        if (XRRGetScreenSizeRange(connection.display(), connection.root(), &minWidth, &minHeight, &maxWidth,
                                  &maxHeight)) {
            screenSize = screenSize.expandedTo(QSize(minWidth, minHeight));
            if (screenSize.width() > maxWidth || screenSize.height() > maxHeight) {
                error = failure("la pantalla no puede ser tan grande");
                return false;
            }
        }
        // Keep the screen's dots per millimetre, as other XRandR clients do.
        Display* display = connection.display();
        const int screen = DefaultScreen(display);
        // Multiplied before dividing, as these are integers: 508 * 1280 / 1920 gives 338, while
        // 508 / 1920 would already be 0.
        const QSize sizeMm(DisplayWidthMM(display, screen) * screenSize.width() /
                               std::max(1, DisplayWidth(display, screen)),
                           DisplayHeightMM(display, screen) * screenSize.height() /
                               std::max(1, DisplayHeight(display, screen)));
        return setCrtcAndScreen(connection, resources.get(), head.crtc, mode.id, place, screenSize, sizeMm,
                                error);
    }

    bool putBack(const DisplayState& saved, QString& error) override
    {
        // The pointer form gives null instead of throwing when the state is empty or holds another
        // type.
        const auto* details = std::any_cast<XRandrDetails>(&saved.details);
        if (details == nullptr) {
            error = failure("no consta el modo anterior");
            return false;
        }
        XConnection connection;
        Resources resources;
        if (!openRandr(connection, resources, error))
            return false;
        // Checked before any request that changes the display. The primary monitor is not looked
        // up here: the saved CRTC is used even if another one is primary by now.
        if (findMode(*resources, saved.current.id) == nullptr) {
            error = failure("el modo anterior ya no existe");
            return false;
        }
        // The physical size goes back as saved, not scaled, so rounding in show() leaves no trace.
        return setCrtcAndScreen(connection, resources.get(), details->crtc, saved.current.id, *details,
                                saved.screenSize, QSize(details->screenWidthMm, details->screenHeightMm),
                                error);
    }
};

} // namespace

// The backend opens no connection until its first call, so this succeeds even without an X server.
std::unique_ptr<DisplayBackend> makeXRandrBackend()
{
    return std::make_unique<XRandrBackend>();
}

} // namespace velmora::os

#else

namespace velmora::os {

// With a null backend DisplaySwitcher answers NoModeSwitching to each call.
std::unique_ptr<DisplayBackend> makeXRandrBackend()
{
    return nullptr;
}

} // namespace velmora::os

#endif
