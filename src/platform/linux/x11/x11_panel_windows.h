#pragma once

#include "platform/linux/x11/x11_display.h"
#include "platform/panel_windows.h"

#include <QElapsedTimer>

#include <map>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace plomvex {

// EWMH state on our own connection: `_NET_WM_STATE` ABOVE (or BELOW), STICKY, SKIP_TASKBAR and
// SKIP_PAGER written on an unmapped window (Qt merges it when it maps the window) and
// requested from the window manager for a mapped one; `_NET_WM_DESKTOP` all desktops.
// Moves unheard by Qt: Qt's own connection stops selecting the window's structure events
// (the window manager's ConfigureNotify after each move), so neither Qt's event thread
// nor the main thread wakes for them. Moves and pointer reads go over an XCB connection
// of their own, where reads that follow each other closely (the glide's steps) are sent
// ahead: each takes the answer to a query sent with the one before and with the move
// that followed it, instead of waiting for the display's answer. Input shapes with the Shape
// extension's input kind, on the client window and on the frame a window manager puts it in
// (which copies the window's bounding shape but not its input shape). The
// compositing manager is
// watched on a connection of its own: XFixes tells of every change of the `_NET_WM_CM_S<n>`
// selection's owner (a compositor taking it, releasing it or ending), read as it comes, so
// the watch costs nothing while nothing changes.
class X11PanelWindows final : public PanelWindows {
public:
    explicit X11PanelWindows(QObject* parent = nullptr);
    ~X11PanelWindows() override;
    void keepAboveEverywhere(quintptr window) override;
    void keepBelowEverywhere(quintptr window) override;
    bool setInputShape(quintptr window, const QRegion& region) override;
    bool compositing() const override;
    bool moveWindow(quintptr window, const QPoint& position) override;
    std::optional<QPoint> pointerPosition() override;
    bool ignoreMoves(quintptr window) override;
    void heedMoves(quintptr window) override;

    // A read within this long of the one before takes the answer sent ahead with it.
    static constexpr qint64 kReadAheadMs = 50;

private:
    void markEverywhere(quintptr window, const char* stacking);
    // Gives the window manager's frame round `window`, if any, the window's input shape.
    void shapeFrame(unsigned long window);
    std::optional<QPoint> readPointerNow();
    void watchCompositor();
    void readCompositorEvents();
    bool compositorOwnerNow() const;

    x11::DisplayConnection display_;
    bool inputShapes_ = false; // the Shape extension at 1.1 or later
    x11::DisplayConnection compositorWatch_;
    // Declared after the connection it watches, so it goes first: a notifier left on a
    // closed descriptor would watch whatever file is opened under its number next.
    std::unique_ptr<QSocketNotifier> compositorNotifier_;
    int fixesEventBase_ = 0;
    // The input shapes set on windows a window manager may frame, by window: given to the
    // frame too as the window is put in one (heard on the compositor's connection).
    std::map<unsigned long, QRegion> framedShapes_;
    bool compositing_ = false; // while watched
    xcb_connection_t* moves_ = nullptr;
    quint32 root_ = 0;
    std::optional<unsigned int> queryAhead_; // the pointer query sent ahead, by sequence
    QElapsedTimer sinceQueryAhead_;
    QElapsedTimer sinceRead_;
};

// XInput2 raw button presses selected on the root window of a connection of its own
// (no grab: every application keeps its clicks), read on the main thread as they come.
class X11PointerPressMonitor final : public PointerPressMonitor {
    Q_OBJECT
public:
    explicit X11PointerPressMonitor(QObject* parent = nullptr);
    ~X11PointerPressMonitor() override;

    bool start() override;
    void stop() override;
    bool running() const override { return running_; }

private:
    void select(bool on);
    void readEvents();

    x11::DisplayConnection display_;
    int inputOpcode_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_; // goes before the connection it watches
    bool running_ = false;
};

} // namespace plomvex
