#include "panels/pet_motion.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plomvex {

namespace {

constexpr double kGlideSpeed = 165;
constexpr double kShortestGlide = 2.4;
constexpr double kLongestGlide = 6.2;
constexpr double kHopHeight = 9;
constexpr double kShyDistance = 12;
constexpr double kRouteMargin = 20;
constexpr double kMaximumHop = 132;
constexpr double kPointerClearance = 42;

QRectF grown(const QRectF& rect, double dx, double dy)
{
    return rect.adjusted(-dx, -dy, dx, dy);
}

double distance(const QPointF& a, const QPointF& b)
{
    return QLineF(a, b).length();
}

} // namespace

QRectF petBounds(const QRectF& visibleFrame)
{
    return visibleFrame.adjusted(0, kPetBottomBand, 0, 0);
}

double glideDuration(double length)
{
    return std::clamp(length / kGlideSpeed, kShortestGlide, kLongestGlide);
}

QPointF glidePosition(const CompanionGlide& glide, double now)
{
    double t = glide.duration > 0 ? (now - glide.started) / glide.duration : 1;
    t = t < 1 ? std::max(t, 0.0) : 1;
    const double e = (3 - 2 * t) * t * t;
    const QPointF travel = glide.destination - glide.origin;
    return {glide.origin.x() + travel.x() * e,
            glide.origin.y() + travel.y() * e + kHopHeight * std::sin(std::numbers::pi * t)};
}

void PetRoute::restart(double now)
{
    glide.reset();
    routeStep = -1;
    nextGlide = now + kRestAfterPlacement;
}

std::optional<QPointF> glideStep(PetRoute& route, const QRectF& petFrame, const QRectF& visibleFrame,
                                 const QPointF& pointer, double now)
{
    if (containsPoint(grown(petFrame, kShyDistance, kShyDistance), pointer)) {
        route.glide.reset();
        route.nextGlide = now + kRestNearPointer;
        return std::nullopt;
    }
    const QRectF bounds = petBounds(visibleFrame);
    const double w = petFrame.width();
    const double h = petFrame.height();
    if (route.glide) {
        const CompanionGlide glide = *route.glide;
        const QPointF position = glidePosition(glide, now);
        const QPointF origin = clampToVisibleFrame(QRectF(position, QSizeF(w, h)), bounds).topLeft();
        if (now >= glide.started + glide.duration) {
            route.glide.reset();
            route.nextGlide = now + kRestAfterGlide;
        }
        return origin;
    }
    if (now < route.nextGlide)
        return std::nullopt;

    const double freeWidth = bounds.width() - w - 2 * kRouteMargin;
    const double freeHeight = bounds.height() - h - 2 * kRouteMargin;
    if (freeWidth <= 0 || freeHeight <= 0) {
        route.nextGlide = now + kRetryGlide;
        return std::nullopt;
    }
    const double minimumHop = std::min(0.3 * std::min(freeWidth, freeHeight), kMaximumHop);
    const int stations = int(kCompanionRoute.size());
    for (int k = 1; k <= stations; ++k) {
        const int station = ((route.routeStep + k) % stations + stations) % stations;
        const auto [fx, fy] = kCompanionRoute[size_t(station)];
        const QPointF candidate(bounds.left() + kRouteMargin + fx * freeWidth,
                                bounds.top() + kRouteMargin + fy * freeHeight);
        const QRectF frame(candidate, QSizeF(w, h));
        if (distance(frame.center(), petFrame.center()) < minimumHop)
            continue;
        if (containsPoint(grown(frame, kPointerClearance, kPointerClearance), pointer))
            continue;
        route.routeStep = station;
        route.glide = CompanionGlide {petFrame.topLeft(), candidate, now,
                                      glideDuration(distance(petFrame.topLeft(), candidate))};
        return std::nullopt;
    }
    route.nextGlide = now + kRetryGlide;
    return std::nullopt;
}

HoverEffects hoverTick(PetHover& hover, const HoverScene& scene, const QPointF& pointer, double now)
{
    HoverEffects effects;
    if (!hover.toolbarVisible) {
        if (!containsPoint(scene.pet, pointer))
            return effects;
        // The toolbar shows under the pet at the refresh; the pointer is on the pet, not on
        // a shortcut, so the rest of the tick has nothing to do until the next one.
        hover.toolbarVisible = true;
        effects.showToolbar = true;
        return effects;
    }

    std::optional<PetSection> section = scene.quickSection;
    const std::optional<QRectF>& quickPanel = scene.quickPanel;
    const std::optional<PetSection> shortcut = toolbarShortcutAt(pointer, scene.toolbar);
    if (shortcut && shortcut != hover.hoveredShortcut) {
        section = shortcut;
        hover.hoverLeftAt.reset();
        hover.quickLeftAt.reset();
        effects.openQuick = shortcut;
    }
    hover.hoveredShortcut = shortcut;

    const QRectF hoverArea = grown(scene.pet.united(scene.toolbar), 4, 3);
    const bool inQuick = quickPanel && containsPoint(grown(*quickPanel, 10, 9), pointer);

    if (section) {
        if (inQuick || (shortcut && shortcut == section)) {
            hover.quickLeftAt.reset();
        } else if (!hover.quickLeftAt) {
            hover.quickLeftAt = now;
        } else if (now - *hover.quickLeftAt >= kHoverGrace) {
            hover.quickLeftAt.reset();
            effects.closeQuick = true;
        }
    }

    if (inQuick || containsPoint(hoverArea, pointer)) {
        hover.hoverLeftAt.reset();
    } else if (!hover.hoverLeftAt) {
        hover.hoverLeftAt = now;
    } else if (now - *hover.hoverLeftAt >= kHoverGrace) {
        hover.hoverLeftAt.reset();
        hover.hoveredShortcut.reset();
        hover.toolbarVisible = false;
        hover.quickLeftAt.reset();
        effects.hideToolbar = true;
    }
    return effects;
}

QRectF petToolbarFrame(const QRectF& pet, const QRectF& visibleFrame)
{
    constexpr double kGap = 3;
    const QRectF frame(pet.center().x() - kPetToolbarSize.width() / 2, pet.top() - kPetToolbarSize.height() - kGap,
                       kPetToolbarSize.width(), kPetToolbarSize.height());
    return clampToVisibleFrame(frame, visibleFrame);
}

QPointF draggedOrigin(const PanelDrag& drag, const QPointF& pointer)
{
    return drag.origin + (pointer - drag.pointer);
}

QRectF droppedFrame(const PanelDrag& drag, const QRectF& frame, const std::vector<DesktopScreen>& screens,
                    const QPointF& pointer, std::optional<size_t> ownScreen)
{
    std::optional<size_t> screen = screenAt(screens, frame.center());
    if (!screen)
        screen = screenAt(screens, pointer);
    if (!screen && ownScreen && *ownScreen < screens.size())
        screen = ownScreen;
    if (!screen)
        return frame;
    const QRectF visible = screens[*screen].visibleFrame;
    return clampToVisibleFrame(frame, drag.pet ? petBounds(visible) : visible);
}

FloatingPreferences withDroppedCentre(FloatingPreferences preferences, const QPointF& centre)
{
    preferences.customX = centre.x();
    preferences.customY = centre.y();
    return preferences;
}

double nextGlideAfterRelease(double now, bool dragged)
{
    return now + (dragged ? kRestAfterDrag : kRestAfterClick);
}

void PointerGesture::press(const QPointF& screenPoint)
{
    down_ = screenPoint;
    dragged_ = false;
}

bool PointerGesture::move(const QPointF& screenPoint)
{
    if (!down_)
        return false;
    if (!dragged_ && distance(screenPoint, *down_) < kDragThreshold)
        return false;
    dragged_ = true;
    return true;
}

std::optional<PointerGesture::Release> PointerGesture::release(bool insideTarget)
{
    if (!down_)
        return std::nullopt;
    down_.reset();
    Release result {dragged_, !dragged_ && insideTarget};
    dragged_ = false;
    return result;
}

} // namespace plomvex
