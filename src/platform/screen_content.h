#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace plomvex {

// A rectangle on the virtual screen, in points (one point is one pixel on X11).
struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool contains(double px, double py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool operator==(const ScreenRect&) const = default;
};

// The ordinary layer of document and dialog windows; panels, menus and other
// overlays sit on other layers and are never read as work windows.
inline constexpr int kOrdinaryWindowLayer = 0;

struct ShareableApplication {
    qint32 processID = 0;
    QString applicationName;

    bool operator==(const ShareableApplication&) const = default;
};

struct ShareableWindow {
    quint32 windowID = 0;
    ScreenRect frame;
    int windowLayer = kOrdinaryWindowLayer;
    bool isOnScreen = false;
    QString title; // empty when the window has none
    std::optional<ShareableApplication> owningApplication;

    bool operator==(const ShareableWindow&) const = default;
};

struct ShareableDisplay {
    quint32 displayID = 0;
    ScreenRect frame;

    bool operator==(const ShareableDisplay&) const = default;
};

// What may be captured now: on-screen windows (desktop windows excluded), the
// displays and the applications that own windows, each in the platform's order.
struct ShareableContent {
    QList<ShareableWindow> windows;
    QList<ShareableDisplay> displays;
    QList<ShareableApplication> applications;
};

// One entry of the front-to-back window list; owner and layer may be unreadable.
struct OnScreenWindowEntry {
    quint32 windowNumber = 0;
    std::optional<qint32> ownerProcessID;
    std::optional<int> layer;
};

// Window number -> position, 0 being the front-most window.
using WindowOrder = QHash<quint32, int>;

// What one capture reads: one window, a display showing one application's
// windows only, or a display without some windows (this program's own).
struct CaptureFilter {
    enum class Kind { window, displayIncludingApplication, displayExcludingWindows };

    Kind kind = Kind::window;
    quint32 windowID = 0;
    quint32 displayID = 0;
    qint32 applicationProcessID = 0;
    QList<quint32> excludedWindowIDs;
    ScreenRect contentRect;

    static CaptureFilter forWindow(const ShareableWindow& window)
    {
        CaptureFilter filter;
        filter.kind = Kind::window;
        filter.windowID = window.windowID;
        filter.contentRect = ScreenRect{0, 0, window.frame.width, window.frame.height};
        return filter;
    }
    static CaptureFilter forDisplayIncludingApplication(const ShareableDisplay& display, qint32 processID)
    {
        CaptureFilter filter;
        filter.kind = Kind::displayIncludingApplication;
        filter.displayID = display.displayID;
        filter.applicationProcessID = processID;
        filter.contentRect = display.frame;
        return filter;
    }
    static CaptureFilter forDisplayExcludingWindows(const ShareableDisplay& display, QList<quint32> windowIDs)
    {
        CaptureFilter filter;
        filter.kind = Kind::displayExcludingWindows;
        filter.displayID = display.displayID;
        filter.excludedWindowIDs = std::move(windowIDs);
        filter.contentRect = display.frame;
        return filter;
    }
};

// The size of one captured image; the pointer and sound are never captured.
struct StreamConfiguration {
    int width = 1;
    int height = 1;
    bool showsCursor = false;
    bool capturesAudio = false;

    bool operator==(const StreamConfiguration&) const = default;
};

} // namespace plomvex
