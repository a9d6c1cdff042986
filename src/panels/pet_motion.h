#pragma once

#include "model/home_preferences.h"
#include "panels/panel_geometry.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <optional>
#include <vector>

namespace plomvex {

// The pet's motion, hover and drag rules as plain steps over frames, the pointer and the
// uptime, so the owner's timers only read the desktop and apply what a step decides.
// Everything is in desktop coordinates (y up); times are uptime seconds.

// Outside a drag the pet keeps out of the bottom 41 pt of the visible frame, which leaves
// room for its toolbar under it.
inline constexpr double kPetBottomBand = 41;
QRectF petBounds(const QRectF& visibleFrame);

// The timers' intervals.
inline constexpr int kGlideIntervalMs = 1000 / 24;
inline constexpr int kHoverIntervalMs = 1000 / 15;

// One glide of the pet panel from `origin` to `destination`.
struct CompanionGlide {
    QPointF origin;
    QPointF destination;
    double started = 0;
    double duration = 0;
};

// The route's six stations as fractions of the free range (y up), walked in order.
inline constexpr std::array<std::array<double, 2>, 6> kCompanionRoute {{
    {0.74, 0.34}, {0.84, 0.72}, {0.48, 0.82}, {0.16, 0.63}, {0.28, 0.24}, {0.53, 0.14},
}};

// Rests between glides.
inline constexpr double kRestAfterPlacement = 0.9;
inline constexpr double kRestAfterGlide = 1.1;
inline constexpr double kRestNearPointer = 1.2;
inline constexpr double kRetryGlide = 1;
inline constexpr double kRestAfterClick = 2;
inline constexpr double kRestAfterDrag = 7;

// 165 pt a second, never shorter than 2.4 s nor longer than 6.2 s.
double glideDuration(double distance);
// Where a glide puts the pet's origin at `now`, before clamping: eased in and out, with a
// 9 pt hop half-way.
QPointF glidePosition(const CompanionGlide& glide, double now);

// The walk's state, kept by the floating clock between firings of its motion timer.
struct PetRoute {
    std::optional<CompanionGlide> glide;
    int routeStep = -1;    // the station of the last glide chosen
    double nextGlide = 0;  // no glide starts before this uptime

    // A new placement (new corner, new dragged centre, pet shown again) restarts the walk.
    void restart(double now);
};

// One firing of the motion timer for a visible, undragged, collapsed pet: the origin the
// pet moves to, when it moves. Shies from a pointer within 12 pt; otherwise continues the
// glide in progress or, once due, starts the next one towards a station far enough from the
// pet and not near the pointer.
std::optional<QPointF> glideStep(PetRoute& route, const QRectF& petFrame, const QRectF& visibleFrame,
                                 const QPointF& pointer, double now);

// The hover state of the toolbar and the quick controls.
struct PetHover {
    bool toolbarVisible = false;
    std::optional<double> hoverLeftAt; // the pointer left the pet and its toolbar
    std::optional<double> quickLeftAt; // the pointer left the quick panel
    std::optional<PetSection> hoveredShortcut;
};

// What the owner shows of the pet at a hover tick.
struct HoverScene {
    QRectF pet;
    QRectF toolbar;                    // the toolbar panel's frame
    std::optional<QRectF> quickPanel;  // the quick panel's frame while it is visible
    std::optional<PetSection> quickSection;
};

// What a hover tick asks of the owner, applied in this order.
struct HoverEffects {
    bool showToolbar = false;              // toolbarVisible was set: refresh
    std::optional<PetSection> openQuick;   // open this quick section: refresh
    bool closeQuick = false;
    bool hideToolbar = false;              // toolbar and quick panel close: refresh
    bool any() const { return showToolbar || openQuick || closeQuick || hideToolbar; }
};

// One hover tick over a visible pet outside a drag. The quick panel closes 0.48 s after the
// pointer left it (unless it rests on the open section's shortcut); the toolbar 0.48 s after
// the pointer left both the quick panel and the pet with its toolbar.
HoverEffects hoverTick(PetHover& hover, const HoverScene& scene, const QPointF& pointer, double now);

inline constexpr double kHoverGrace = 0.48;

// The toolbar's rectangle under a pet: 116 x 36, centred 3 pt below it, kept in the visible frame.
inline constexpr QSizeF kPetToolbarSize {116, 36};
QRectF petToolbarFrame(const QRectF& pet, const QRectF& visibleFrame);

// A press on the clock panel or the pet.
struct PanelDrag {
    QPointF pointer; // where the press was
    QPointF origin;  // the target's origin then
    bool pet = false; // the target is the pet panel (else the clock panel)
};
// The target follows the pointer rigidly, unclamped.
QPointF draggedOrigin(const PanelDrag& drag, const QPointF& pointer);

// Where a dropped panel lands: on the first screen whose frame holds its centre, else the
// one under the pointer, else its own; clamped 8 pt into the visible frame (the pet also
// out of the bottom band). Unclamped without any screen.
QRectF droppedFrame(const PanelDrag& drag, const QRectF& frame, const std::vector<DesktopScreen>& screens,
                    const QPointF& pointer, std::optional<size_t> ownScreen);

// The preferences with the dropped panel's centre as `customX`/`customY`, the rest kept.
FloatingPreferences withDroppedCentre(FloatingPreferences preferences, const QPointF& centre);

// The rest before the next glide after a press is released.
double nextGlideAfterRelease(double now, bool dragged);

// The press, drag and release of a pointer target: a press moved less than 4 pt is still a
// click; from 4 pt on it is a drag and never a click.
class PointerGesture {
public:
    static constexpr double kDragThreshold = 4;

    void press(const QPointF& screenPoint);
    // True when the move is reported (the press has become a drag).
    bool move(const QPointF& screenPoint);
    struct Release {
        bool dragged = false;
        bool click = false;
    };
    // None without a press; a click needs the release inside the target.
    std::optional<Release> release(bool insideTarget);

    bool pressed() const { return down_.has_value(); }
    bool dragging() const { return dragged_; }

private:
    std::optional<QPointF> down_;
    bool dragged_ = false;
};

} // namespace plomvex
