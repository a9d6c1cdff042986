#pragma once

#include <QObject>
#include <QPoint>
#include <QRegion>

#include <optional>

namespace plomvex {

// What the floating panels need of the window manager: staying above (or below) normal
// windows on every workspace while kept out of the taskbar and the pager, and knowing whether
// translucent windows are drawn as such, and when that changes. Main thread.
class PanelWindows : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PanelWindows() override = default;

    // Marks the native window (before it is mapped, and again while it is mapped), and asks
    // the compositing manager for no shadow of its own under it: a shadow drawn under the
    // whole window is a grey box round what a see-through panel draws.
    virtual void keepAboveEverywhere(quintptr window) = 0;
    // The same, but kept below the normal windows: for a panel that stays on the desktop
    // under the user's windows (where the window manager stacks it). Before it is mapped it
    // is made a window of the desktop's own kind, which window managers stack under the
    // others and compositing managers draw without a shadow.
    virtual void keepBelowEverywhere(quintptr window) = 0;
    // Where the window takes the pointer, in window coordinates: presses, moves and the
    // wheel outside `region` reach the window below, as they do outside a window's mask.
    // Kept until the window is made again. False where not offered.
    virtual bool setInputShape(quintptr window, const QRegion& region)
    {
        (void)window;
        (void)region;
        return false;
    }
    // True while a compositing manager runs; without one, panels draw opaque and
    // cut their rounded corners with a mask. `compositingChanged` tells when it starts or stops.
    virtual bool compositing() const = 0;
    // Moves a mapped window's top-left corner to `position` in root coordinates, its size
    // unchanged, on a connection of our own: a bare move request, with none of the size
    // hints the toolkit rewrites along with every geometry change. False where moves are
    // left to the toolkit.
    virtual bool moveWindow(quintptr window, const QPoint& position)
    {
        (void)window;
        (void)position;
        return false;
    }
    // The pointer in root coordinates, read on a connection of our own so that frequent
    // reads do not queue behind the toolkit's event traffic. None where not offered.
    virtual std::optional<QPoint> pointerPosition() { return std::nullopt; }
    // Keeps the toolkit from hearing of the window's moves until `heedMoves`, so a panel
    // moved many times a second with `moveWindow` costs nothing per move beyond the request:
    // no event for the toolkit's event thread to hand to the main thread, no geometry
    // bookkeeping, no frame-extents query. The toolkit's idea of the window's place goes
    // stale meanwhile. False where not offered; moves are then heard as usual.
    virtual bool ignoreMoves(quintptr window)
    {
        (void)window;
        return false;
    }
    // The toolkit hears of the window's moves again; it is not told of those it missed.
    virtual void heedMoves(quintptr window) { (void)window; }

signals:
    // A compositing manager started or stopped: `compositing()` already answers the new state.
    void compositingChanged();
};

// Reports every mouse-button press anywhere on the desktop, in any application, while
// started. Wheel steps are not presses. Main thread.
class PointerPressMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PointerPressMonitor() override = default;

    // False when the desktop offers no such reports; nothing is then delivered.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;

signals:
    void pressed();
};

} // namespace plomvex
