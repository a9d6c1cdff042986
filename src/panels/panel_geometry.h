#pragma once

#include "model/home_preferences.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace plomvex {

// Panels are placed in desktop coordinates: points with the origin at the bottom-left
// corner of the primary screen and y growing upwards. Qt's window coordinates grow
// downwards from the virtual desktop's origin; `DesktopSpace` is the one conversion
// between the two.
class DesktopSpace {
public:
    // `primary` is the primary screen's geometry in Qt's coordinates.
    explicit DesktopSpace(const QRect& primary) : primary_(primary) {}

    QRectF fromQt(const QRectF& rect) const;
    QRectF fromQt(const QRect& rect) const { return fromQt(QRectF(rect)); }
    QPointF fromQt(const QPointF& point) const;
    QRectF toQt(const QRectF& rect) const;
    // The window geometry for a desktop frame: rounded here once, at the window's edge.
    QRect toWindow(const QRectF& rect) const;

private:
    double bottom() const { return double(primary_.y()) + primary_.height(); }
    QRect primary_;
};

// One screen in desktop coordinates: its whole frame and the part free of panels and docks.
struct DesktopScreen {
    QRectF frame;
    QRectF visibleFrame;
};

// Margins and gaps of the placement rules, in points.
inline constexpr double kCornerInset = 17;
inline constexpr double kClampMargin = 8;
inline constexpr double kFrameTolerance = 0.9;
inline constexpr double kBesideMargin = 8;
inline constexpr double kBesideSideGap = 9;
inline constexpr double kBesideVerticalGap = 10;
inline constexpr double kObstacleGrowth = 5;

// Containment as the placement rules mean it: the edges count as inside on the low side only.
bool containsPoint(const QRectF& rect, const QPointF& point);
bool framesIntersect(const QRectF& a, const QRectF& b);

// The dragged centre of the floating panels, when both coordinates are finite and lie
// in some screen's visible frame.
std::optional<QPointF> floatingCustomCentre(const FloatingPreferences& preferences,
                                            const std::vector<DesktopScreen>& screens);

// Index of the screen a floating panel goes on (index 0 is the primary screen): the
// dragged centre's screen, else a visible panel's own screen (`panelScreen`), else the
// screen under the pointer (whole frames), else the primary one. None without screens.
std::optional<size_t> floatingScreen(const FloatingPreferences& preferences, const std::vector<DesktopScreen>& screens,
                                     bool panelVisible, std::optional<size_t> panelScreen, const QPointF& pointer);

// The first screen whose whole frame holds the point.
std::optional<size_t> screenAt(const std::vector<DesktopScreen>& screens, const QPointF& point);

QPointF cornerOrigin(FloatingAnchor anchor, const QRectF& bounds, double width, double height);
QRectF clampToVisibleFrame(const QRectF& frame, const QRectF& bounds);
// Whether a panel at `current` has to be moved to `target` (by more than 0.9 pt).
bool frameNeedsApplying(const QRectF& current, const QRectF& target);

// A free spot for a panel of `size` beside `anchor` inside `bounds`, avoiding the
// obstacles; with `sideCentreY` the sides are tried first, centred on it.
std::optional<QRectF> placeBeside(const QSizeF& size, const QRectF& bounds, const QRectF& anchor,
                                  const std::vector<QRectF>& obstacles, std::optional<double> sideCentreY);

enum class PetSection { work, settings, time };
std::optional<PetSection> toolbarShortcutAt(const QPointF& point, const QRectF& toolbar);

// The status clock: 352 pt wide, hung 5 pt under the anchor on the screen that holds it.
inline constexpr double kStatusClockWidth = 352;
inline constexpr double kStatusClockHeight = 430;
struct StatusClockPlacement {
    size_t screen;
    QRectF frame;
};
// `anchor` null: the panel hangs from the top of the visible frame.
std::optional<StatusClockPlacement> statusClockPlacement(const std::vector<DesktopScreen>& screens,
                                                         const QRectF& anchor, const QPointF& pointer);

// Without a status item to hang under: the first of the primary screen's visible corners
// (top right, top left, bottom right, bottom left; 8 pt in) where the panel stays clear of
// every `taken` frame, so it opens at the same place each time. Top right when none is clear.
std::optional<StatusClockPlacement> clearStatusClockPlacement(const std::vector<DesktopScreen>& screens,
                                                              const std::vector<QRectF>& taken);

// A centred panel's screen: its own while visible, else the one under the pointer, else the primary.
std::optional<size_t> centredPanelScreen(const std::vector<DesktopScreen>& screens, std::optional<size_t> ownScreen,
                                         const QPointF& pointer);

// The check-in panel: 428 wide and at least 174 high, taller when its text needs it (a
// question wrapped to two lines); centred on the whole frame of its screen.
inline constexpr QSizeF kCheckInPanelSize {428, 174};
QRectF checkInPanelFrame(const QRectF& screenFrame, double neededHeight = 0);

// The task prompt: the stage's size, shrunk to the visible frame less 8 pt on each side, centred in it.
QRectF taskPromptFrame(const QSizeF& stageSize, const QRectF& visibleFrame);

} // namespace plomvex
