#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include "platform/linux/x11/x11_display.h"
#include "platform/screen_content.h"

// Include this header after every Qt header: Xlib defines macros Qt's names collide with.
#include <X11/Xlib.h>

#include <optional>

namespace plomvex::x11 {

// Records X errors raised on this thread between construction and `failed()`;
// windows vanish at any moment, and a stale id must not end the program.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    bool failed(); // syncs with the server first

private:
    Display* display_;
};

Atom atom(Display* display, const char* name);
std::optional<unsigned long> cardinalProperty(Display* display, Window window, const char* name);
QList<unsigned long> cardinalListProperty(Display* display, Window window, const char* name, Atom type);
bool hasProperty(Display* display, Window window, const char* name);

// `_NET_WM_NAME`, else `WM_NAME`; empty when neither is set.
QString windowTitle(Display* display, Window window);
// The application's class from `WM_CLASS` (empty when unset).
QString windowClassName(Display* display, Window window);
// `_NET_WM_PID`, else the X-Resource extension's process of the client that made the window.
std::optional<qint32> windowProcessID(Display* display, Window window);

// The client window inside a top-level window: the window carrying `WM_STATE`
// (a window manager frames clients); the top-level itself without one.
Window clientWindow(Display* display, Window topLevel);

// The window's rectangle in root coordinates; none when the window is gone.
std::optional<ScreenRect> clientFrame(Display* display, Window client);

// The direct child of the root that contains the window (the window itself when it is one).
Window topLevelAncestor(Display* display, Window window);

// Whether the window is a desktop (background) window.
bool isDesktopWindow(Display* display, Window client);
// 0 for normal and dialog windows (and windows without a type); another layer otherwise.
int windowLayer(Display* display, Window client, bool overrideRedirect);

// Converts a server image of a TrueColor visual to a 32-bit image. Images read
// from pixmaps carry no colour masks: the visual of the window they show supplies them.
QImage toQImage(XImage* image, const Visual* visual = nullptr);

} // namespace plomvex::x11
