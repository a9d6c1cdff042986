#include "panels/panel_geometry.h"

#include <algorithm>
#include <cmath>

namespace plomvex {

QRectF DesktopSpace::fromQt(const QRectF& rect) const
{
    return {rect.x() - primary_.x(), bottom() - rect.y() - rect.height(), rect.width(), rect.height()};
}

QPointF DesktopSpace::fromQt(const QPointF& point) const
{
    return {point.x() - primary_.x(), bottom() - point.y()};
}

QRectF DesktopSpace::toQt(const QRectF& rect) const
{
    return {rect.x() + primary_.x(), bottom() - rect.y() - rect.height(), rect.width(), rect.height()};
}

QRect DesktopSpace::toWindow(const QRectF& rect) const
{
    const QRectF qt = toQt(rect);
    return {int(std::lround(qt.x())), int(std::lround(qt.y())), int(std::lround(qt.width())),
            int(std::lround(qt.height()))};
}

bool containsPoint(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

bool framesIntersect(const QRectF& a, const QRectF& b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

std::optional<QPointF> floatingCustomCentre(const FloatingPreferences& preferences,
                                            const std::vector<DesktopScreen>& screens)
{
    if (!preferences.customX || !preferences.customY)
        return std::nullopt;
    if (!std::isfinite(*preferences.customX) || !std::isfinite(*preferences.customY))
        return std::nullopt;
    const QPointF point(*preferences.customX, *preferences.customY);
    for (const DesktopScreen& screen : screens) {
        if (containsPoint(screen.visibleFrame, point))
            return point;
    }
    return std::nullopt;
}

std::optional<size_t> screenAt(const std::vector<DesktopScreen>& screens, const QPointF& point)
{
    for (size_t i = 0; i < screens.size(); ++i) {
        if (containsPoint(screens[i].frame, point))
            return i;
    }
    return std::nullopt;
}

namespace {
std::optional<size_t> primaryScreen(const std::vector<DesktopScreen>& screens)
{
    return screens.empty() ? std::nullopt : std::optional<size_t>(0);
}
} // namespace

std::optional<size_t> floatingScreen(const FloatingPreferences& preferences, const std::vector<DesktopScreen>& screens,
                                     bool panelVisible, std::optional<size_t> panelScreen, const QPointF& pointer)
{
    if (const std::optional<QPointF> centre = floatingCustomCentre(preferences, screens)) {
        for (size_t i = 0; i < screens.size(); ++i) {
            if (containsPoint(screens[i].visibleFrame, *centre))
                return i;
        }
    }
    if (panelVisible)
        return panelScreen ? panelScreen : primaryScreen(screens);
    if (const std::optional<size_t> under = screenAt(screens, pointer))
        return under;
    return primaryScreen(screens);
}

QPointF cornerOrigin(FloatingAnchor anchor, const QRectF& bounds, double width, double height)
{
    switch (anchor) {
    case FloatingAnchor::bottomRight:
        return {bounds.right() - width - kCornerInset, bounds.top() + kCornerInset};
    case FloatingAnchor::bottomLeft:
        return {bounds.left() + kCornerInset, bounds.top() + kCornerInset};
    case FloatingAnchor::topRight:
        return {bounds.right() - width - kCornerInset, bounds.bottom() - height - kCornerInset};
    case FloatingAnchor::topLeft:
        break;
    }
    return {bounds.left() + kCornerInset, bounds.bottom() - height - kCornerInset};
}

namespace {
// The lower bound is applied last, so it wins when the frame does not fit; NaN ends there too.
double clampAxis(double value, double low, double high)
{
    const double upper = std::fmin(high, value); // fmin drops a NaN value
    return std::isnan(value) ? low : std::max(upper, low);
}
} // namespace

// In desktop coordinates a QRectF's top() is its minimum y and bottom() its maximum.
QRectF clampToVisibleFrame(const QRectF& frame, const QRectF& bounds)
{
    const double x = clampAxis(frame.x(), bounds.left() + kClampMargin, bounds.right() - frame.width() - kClampMargin);
    const double y = clampAxis(frame.y(), bounds.top() + kClampMargin, bounds.bottom() - frame.height() - kClampMargin);
    return {x, y, frame.width(), frame.height()};
}

bool frameNeedsApplying(const QRectF& current, const QRectF& target)
{
    return std::abs(current.x() - target.x()) > kFrameTolerance || std::abs(current.y() - target.y()) > kFrameTolerance
        || std::abs(current.width() - target.width()) > kFrameTolerance
        || std::abs(current.height() - target.height()) > kFrameTolerance;
}

std::optional<QRectF> placeBeside(const QSizeF& size, const QRectF& bounds, const QRectF& anchor,
                                  const std::vector<QRectF>& obstacles, std::optional<double> sideCentreY)
{
    const double w = size.width();
    const double h = size.height();
    const QRectF area = bounds.adjusted(kBesideMargin, kBesideMargin, -kBesideMargin, -kBesideMargin);
    if (area.width() < w || area.height() < h)
        return std::nullopt;
    const double y0 = sideCentreY.value_or(anchor.center().y()) - h / 2;
    const double x0 = anchor.center().x() - w / 2;

    const QPointF left(anchor.left() - w - kBesideSideGap, y0);
    const QPointF right(anchor.right() + kBesideSideGap, y0);
    const bool rightFirst = anchor.center().x() < area.center().x();
    const QPointF firstSide = rightFirst ? right : left;
    const QPointF secondSide = rightFirst ? left : right;
    const QPointF above(x0, anchor.bottom() + kBesideVerticalGap);
    const QPointF below(x0, anchor.top() - h - kBesideVerticalGap);

    std::vector<QPointF> candidates = sideCentreY ? std::vector<QPointF> {firstSide, secondSide, above, below}
                                                  : std::vector<QPointF> {above, below, firstSide, secondSide};
    for (const QRectF& obstacle : obstacles) {
        candidates.emplace_back(obstacle.left() - w - kBesideSideGap, y0);
        candidates.emplace_back(obstacle.right() + kBesideSideGap, y0);
        candidates.emplace_back(x0, obstacle.bottom() + kBesideVerticalGap);
        candidates.emplace_back(x0, obstacle.top() - h - kBesideVerticalGap);
    }

    std::vector<QRectF> avoid;
    const auto grown = [](const QRectF& r) {
        return r.adjusted(-kObstacleGrowth, -kObstacleGrowth, kObstacleGrowth, kObstacleGrowth);
    };
    avoid.push_back(grown(anchor));
    for (const QRectF& obstacle : obstacles)
        avoid.push_back(grown(obstacle));

    for (const QPointF& candidate : candidates) {
        const double x = std::min(std::max(candidate.x(), area.left()), area.right() - w);
        const double y = std::min(std::max(candidate.y(), area.top()), area.bottom() - h);
        const QRectF frame(x, y, w, h);
        if (std::none_of(avoid.begin(), avoid.end(), [&](const QRectF& r) { return framesIntersect(frame, r); }))
            return frame;
    }
    return std::nullopt;
}

std::optional<PetSection> toolbarShortcutAt(const QPointF& point, const QRectF& toolbar)
{
    constexpr double kTimeFromCentre = 19;
    constexpr double kTimeShortOfEdge = 4;
    constexpr double kWorkHalfWidth = 16;
    if (!containsPoint(toolbar, point))
        return std::nullopt;
    const double mid = toolbar.center().x();
    if (point.x() >= mid + kTimeFromCentre && point.x() < toolbar.right() - kTimeShortOfEdge)
        return PetSection::time;
    if (std::abs(point.x() - mid) < kWorkHalfWidth)
        return PetSection::work;
    return std::nullopt;
}

std::optional<StatusClockPlacement> statusClockPlacement(const std::vector<DesktopScreen>& screens,
                                                         const QRectF& anchor, const QPointF& pointer)
{
    constexpr double kMinimumHeight = 200;
    constexpr double kHangGap = 5;
    const bool nullAnchor = anchor.isNull();
    std::optional<size_t> screen = nullAnchor ? std::nullopt : screenAt(screens, anchor.center());
    if (!screen)
        screen = screenAt(screens, pointer);
    if (!screen)
        screen = primaryScreen(screens);
    if (!screen)
        return std::nullopt;
    const QRectF v = screens[*screen].visibleFrame;
    const double height = std::min(kStatusClockHeight, std::max(kMinimumHeight, v.height() - 2 * kClampMargin));
    const double rightmost = v.right() - kStatusClockWidth - kClampMargin;
    const double centred = anchor.center().x() - kStatusClockWidth / 2;
    const double x = std::max(v.left() + kClampMargin,
                              nullAnchor || !std::isfinite(centred) ? rightmost : std::min(centred, rightmost));
    const double top = nullAnchor ? v.bottom() : std::min(anchor.top(), v.bottom());
    const double y = std::max(v.top() + kClampMargin, top - height - kHangGap);
    return StatusClockPlacement {*screen, QRectF(x, y, kStatusClockWidth, height)};
}

std::optional<StatusClockPlacement> clearStatusClockPlacement(const std::vector<DesktopScreen>& screens,
                                                              const std::vector<QRectF>& taken)
{
    constexpr double kMinimumHeight = 200;
    const std::optional<size_t> screen = primaryScreen(screens);
    if (!screen)
        return std::nullopt;
    const QRectF v = screens[*screen].visibleFrame;
    const double height = std::min(kStatusClockHeight, std::max(kMinimumHeight, v.height() - 2 * kClampMargin));
    const double left = v.left() + kClampMargin;
    const double right = std::max(left, v.right() - kStatusClockWidth - kClampMargin);
    const double bottom = v.top() + kClampMargin;
    const double top = std::max(bottom, v.bottom() - height - kClampMargin);
    const QRectF corners[] = {
        {right, top, kStatusClockWidth, height},
        {left, top, kStatusClockWidth, height},
        {right, bottom, kStatusClockWidth, height},
        {left, bottom, kStatusClockWidth, height},
    };
    for (const QRectF& corner : corners) {
        const bool clear = std::none_of(taken.begin(), taken.end(), [&](const QRectF& frame) {
            return framesIntersect(corner, frame.adjusted(-kObstacleGrowth, -kObstacleGrowth, kObstacleGrowth,
                                                          kObstacleGrowth));
        });
        if (clear)
            return StatusClockPlacement {*screen, corner};
    }
    return StatusClockPlacement {*screen, corners[0]};
}

std::optional<size_t> centredPanelScreen(const std::vector<DesktopScreen>& screens, std::optional<size_t> ownScreen,
                                         const QPointF& pointer)
{
    if (ownScreen && *ownScreen < screens.size())
        return ownScreen;
    if (const std::optional<size_t> under = screenAt(screens, pointer))
        return under;
    return primaryScreen(screens);
}

QRectF checkInPanelFrame(const QRectF& screenFrame, double neededHeight)
{
    const QPointF centre = screenFrame.center();
    const double height = std::max(kCheckInPanelSize.height(), neededHeight);
    return {centre.x() - kCheckInPanelSize.width() / 2, centre.y() - height / 2, kCheckInPanelSize.width(), height};
}

QRectF taskPromptFrame(const QSizeF& stageSize, const QRectF& visibleFrame)
{
    const QRectF area = visibleFrame.adjusted(kClampMargin, kClampMargin, -kClampMargin, -kClampMargin);
    const double w = std::min(area.width(), stageSize.width());
    const double h = std::min(area.height(), stageSize.height());
    return {area.center().x() - w / 2, area.center().y() - h / 2, w, h};
}

} // namespace plomvex
