#pragma once

#include "panels/panel_geometry.h"
#include "platform/threads/qt_delayed_calls.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScreen;
class QTimer;

namespace plomvex {

class PanelWindows;

// The desktop as the placement rules see it: the primary screen first, then the others
// in Qt's order, in desktop coordinates.
struct DesktopLayout {
    DesktopSpace space {QRect()};
    std::vector<DesktopScreen> screens;
    std::vector<QScreen*> qtScreens;
    QPointF pointer;

    std::optional<size_t> indexOf(const QScreen* screen) const;
};
DesktopLayout currentDesktopLayout();
// Where the layout reads the pointer (root coordinates) instead of the toolkit's cursor;
// an empty answer, or a scaled desktop, falls back to the cursor.
void setDesktopPointerReader(std::function<std::optional<QPoint>()> reader);
// The pointer in desktop coordinates (the primary screen's geometry is the only screen read).
QPointF currentPointer();

// How a floating panel is made.
struct PanelLook {
    QString title;      // window title and accessible name
    QSizeF size;        // starting size in points
    double radius = 13; // rounded corners of the glass its content draws
    bool shadow = true;
    // Stays below the normal windows (where the window manager stacks it), never raised.
    bool belowOthers = false;
    // Typed into or answered with keys: the window manager frames it under a compositor
    // too, since it gives the keyboard only to windows it manages.
    bool takesKeyboard = false;
};

// The pixels of a drawing at least three quarters opaque: what a window cut to its
// drawing shows. Soft shadows and faint lines and glows stay out.
QRegion paintedShape(const QImage& drawing);
// The same cut, turning each pixel it keeps of `drawing` (premultiplied ARGB) into that
// pixel's own colour at full strength.
QRegion cutToPaintedShape(QImage& drawing);

// An always-on-top panel: a frameless tool window shown without taking the focus, on
// every workspace and out of the taskbar and pager; translucent where a compositor
// runs, and cut to what it paints where none does, following a compositing manager that
// starts or stops while the program runs. Only the placement code sets its frame, in
// desktop coordinates.
class PanelWindow : public QWidget {
public:
    PanelWindow(const PanelLook& look, PanelWindows* windows, QWidget* parent = nullptr);

    // Blended by a compositor (else cut to what it paints).
    bool translucent() const { return translucent_; }
    // Called with the new mode each time a compositing manager starts or stops, while the
    // panel's window is down and before a shown panel shows again: its owner sets there what
    // else the mode decides (the window manager's part, the stacking).
    void setModeChanged(std::function<void(bool translucent)> changed) { modeChanged_ = std::move(changed); }
    // Stays below the normal windows instead of above them, from its next showing.
    void setBelowOthers(bool below);

    // The content fills the panel.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    QRectF desktopFrame(const DesktopSpace& space) const;
    // Settles a run of bare moves first.
    void setDesktopFrame(const QRectF& frame, const DesktopSpace& space);
    // Moves a shown panel without resizing it, with a bare request to the window manager
    // where the platform offers one. Meant for frequent moves (the gliding pet): the first
    // bare move starts a run during which the toolkit is not told of the moves, and the
    // frame reads the place they went to; `settleMoves` ends the run.
    void moveDesktopOrigin(const QPointF& origin, const DesktopSpace& space);
    // Ends a run of bare moves: the toolkit hears of moves again and learns the panel's
    // place, once. Placing or hiding the panel ends the run too. Nothing outside a run.
    void settleMoves();
    bool movingUnheard() const { return unheardPlace_.has_value(); }
    // Moves only when the frame changed by more than 0.9 pt; shows a hidden panel.
    void applyFrame(const QRectF& frame, const DesktopSpace& space);

    // Shows the panel without activating the program.
    void orderFront();
    void orderOut() { hide(); }
    // Gives the panel the keyboard (the user is about to type into it).
    void makeKey();

    // Where no compositor blends the panel, its window is cut to what it paints: the
    // `outline` (window coordinates) its content declares, else the part of the content's
    // own drawing that is at least three quarters opaque (`paintedShape`), so soft shadows
    // and faint glows, which would stand on the window's plain background, are left out.
    // Under the content such a window shows, in place of its plain background, the drawing
    // the cut was taken from at full strength: a pixel the content covers only partly (an
    // antialiased edge) shows the content's own colour, never a blend with a dark fill.
    // Glass on it is drawn solid (`setSolidGlass`). An empty outline brings back the cut
    // taken from the drawing. Where a compositor runs, the window is never cut, but takes
    // the pointer only where such a cut would show (its glass drawn solid for the purpose):
    // elsewhere clicks reach the window below.
    void setOutline(const QRegion& outline);
    // The content's drawing changed its shape without a resize (a section, a pose, a
    // control shown or hidden): the cut is taken again at once.
    void reshape();
    // The panel `widget` is drawn in when that panel is cut to its shape; none otherwise.
    static PanelWindow* cutPanelOf(const QWidget* widget);

    bool hasShadow() const { return shadow_; }
    void setHasShadow(bool shadow) { shadow_ = shadow; }

    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // While a panel is shown: the focus ring drawn round a control lies outside the
    // cut taken without it, so the cut is taken again whenever the ring may have moved,
    // come or gone (the focus moved, a key or a press in the panel), and for a blended
    // panel whenever a part of it shows or hides.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // How long a panel made again for a compositor that just started waits before it shows.
    static constexpr int kCompositorSettleMs = 400;

    void followCompositing();
    void showRemade();
    // The attributes of the mode: translucency, solid glass, the cut.
    void applyMode();
    // Whether the window manager frames the window, for the mode: while the window is down.
    void applyFraming();
    void updateMask();
    // Where a compositor blends the window: its input shape, from the same cut.
    void updateInputShape();
    // The cut from the content's drawing, its layouts settled first.
    QRegion drawnShape();
    // The window's geometry in Qt's coordinates, with the place of a run of bare moves.
    QRect windowGeometry() const;

    PanelWindows* windows_;
    QWidget* content_ = nullptr;
    bool shadow_;
    bool belowOthers_;
    bool takesKeyboard_;
    bool translucent_;
    QRegion outline_;
    QRegion inputShape_; // set on the present native window, while blended
    QImage underlay_; // the drawing of the last cut taken from it, at full strength
    QTimer* settledShape_; // takes the cut again once a resize has settled
    bool shaping_ = false;
    std::optional<QPoint> unheardPlace_; // where a run of bare moves put the window
    std::function<void(bool)> modeChanged_;
    QtDelayedCalls delays_;
    DelayedCalls::CallID showRemade_ = 0; // a remade window waiting for the compositor
    bool remadeActive_ = false; // had the keyboard before it was made again
};

} // namespace plomvex
