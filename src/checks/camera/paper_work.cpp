#include "checks/camera/paper_work.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plomvex {
namespace {

constexpr double kLargePageArea = 0.1;
constexpr double kPageGrowth = 0.1;
constexpr double kSamePageOverlap = 0.82;
constexpr double kMinHandMove = 0.012;
constexpr double kMaxHandMove = 0.38;
constexpr double kInnerMargin = 0.06;
constexpr int kMinCellsPerSide = 65;
constexpr int kChangedCellStep = 20;
constexpr double kMinInsideChange = 0.018;
constexpr double kMaxInsideChange = 0.32;
constexpr double kMaxOutsideChange = 0.15;
constexpr double kInsideOverOutside = 1.35;
constexpr int kGuideAfterMisses = 2;
constexpr double kGuidePromptGap = 120;

double area(const QRectF& rect) { return rect.width() * rect.height(); }

QRectF grown(const QRectF& page, double fraction)
{
    const double dx = page.width() * fraction;
    const double dy = page.height() * fraction;
    return page.adjusted(-dx, -dy, dx, dy);
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The first of the points nearest to `to`.
QPointF nearest(const std::vector<QPointF>& points, QPointF to)
{
    QPointF best = points.front();
    double bestDistance = distance(best, to);
    for (const QPointF& point : points) {
        const double d = distance(point, to);
        if (d < bestDistance) {
            best = point;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

bool rectContains(const QRectF& rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

PaperFraming framingAdvice(const std::vector<QRectF>& pages, const std::vector<PaperWorkFrame::Hand>& hands)
{
    if (pages.empty())
        return PaperFraming::findPage;
    const QRectF view(-0.01, -0.01, 1.02, 1.02);
    std::vector<QRectF> large;
    bool anyInView = false;
    for (const QRectF& page : pages) {
        if (!view.contains(page))
            continue;
        anyInView = true;
        if (area(page) >= kLargePageArea)
            large.push_back(page);
    }
    if (!anyInView)
        return PaperFraming::fitPage;
    if (large.empty())
        return PaperFraming::moveCloser;
    for (const QRectF& page : large) {
        const QRectF around = grown(page, kPageGrowth);
        for (const auto& hand : hands)
            if (rectContains(around, hand.point()))
                return PaperFraming::ready;
    }
    return PaperFraming::showHand;
}

PaperFraming combinedFraming(const std::vector<PaperWorkFrame>& frames)
{
    std::vector<PaperFraming> advice;
    for (const PaperWorkFrame& frame : frames)
        advice.push_back(framingAdvice(frame.pages, frame.hands));
    auto has = [&](PaperFraming wanted) { return std::find(advice.begin(), advice.end(), wanted) != advice.end(); };
    if (has(PaperFraming::ready))
        return PaperFraming::ready;
    if (has(PaperFraming::showHand))
        return PaperFraming::showHand;
    for (auto it = advice.rbegin(); it != advice.rend(); ++it)
        if (*it != PaperFraming::findPage)
            return *it;
    return PaperFraming::findPage;
}

std::vector<QPointF> framedRegions(const std::vector<PaperWorkFrame::Hand>& hands, const QRectF& page)
{
    std::vector<QPointF> points;
    const QRectF around = grown(page, kPageGrowth);
    for (const auto& hand : hands) {
        const QPointF point = hand.point();
        if (!rectContains(around, point))
            continue;
        points.emplace_back((point.x() - page.left()) / page.width(), (point.y() - page.top()) / page.height());
    }
    return points;
}

double deviationFraction(const std::vector<int>& values, int reference)
{
    if (values.empty())
        return 0;
    const auto count = std::count_if(values.begin(), values.end(),
                                     [&](int value) { return std::abs(value - reference) > kChangedCellStep; });
    return double(count) / double(values.size());
}

bool lumaChange(const PaperLumaGrid& earlier, const PaperLumaGrid& later, const QRectF& region)
{
    if (earlier.values.size() != PaperLumaGrid::cells || later.values.size() != PaperLumaGrid::cells)
        return false;
    const double dx = region.width() * kInnerMargin;
    const double dy = region.height() * kInnerMargin;
    const QRectF inner = region.adjusted(dx, dy, -dx, -dy);
    std::vector<int> inside;
    std::vector<int> outside;
    for (int i = 0; i < PaperLumaGrid::cells; ++i) {
        const int column = i % PaperLumaGrid::columns;
        const int row = i / PaperLumaGrid::columns;
        const QPointF centre((column + 0.5) / PaperLumaGrid::columns, 1 - (row + 0.5) / PaperLumaGrid::rows);
        const int difference = int(later.values[i]) - int(earlier.values[i]);
        if (rectContains(inner, centre))
            inside.push_back(difference);
        else if (!rectContains(region, centre))
            outside.push_back(difference);
    }
    if (int(inside.size()) < kMinCellsPerSide || int(outside.size()) < kMinCellsPerSide)
        return false;
    std::vector<int> sorted = outside;
    std::sort(sorted.begin(), sorted.end());
    const int median = sorted[sorted.size() / 2];
    const double insideFraction = deviationFraction(inside, median);
    const double outsideFraction = deviationFraction(outside, median);
    return insideFraction >= kMinInsideChange && insideFraction <= kMaxInsideChange &&
           outsideFraction <= kMaxOutsideChange && insideFraction >= kInsideOverOutside * outsideFraction;
}

bool paperActivity(const PaperWorkFrame& earlier, const PaperWorkFrame& later)
{
    for (const QRectF& laterPage : later.pages) {
        for (const QRectF& earlierPage : earlier.pages) {
            const QRectF overlap = laterPage.intersected(earlierPage);
            if (overlap.isEmpty())
                continue;
            if (area(overlap) < kSamePageOverlap * std::max(area(laterPage), area(earlierPage)))
                continue;
            const std::vector<QPointF> before = framedRegions(earlier.hands, earlierPage);
            const std::vector<QPointF> after = framedRegions(later.hands, laterPage);
            if (earlier.light && later.light && lumaChange(*earlier.light, *later.light, overlap))
                return true;
            if (!before.empty()) {
                for (const QPointF& q : after) {
                    const QPointF a = nearest(before, q);
                    const QPointF b = nearest(after, a);
                    const double moved = distance(a, q);
                    if (b == q && moved >= kMinHandMove && moved <= kMaxHandMove)
                        return true;
                }
            }
            break;
        }
    }
    return false;
}

bool paperWorkSeen(const std::vector<PaperWorkFrame>& frames)
{
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (paperActivity(frames[j], frames[i]))
                return true;
    return false;
}

bool stepFramingMonitor(PaperFramingMonitor& monitor, PaperFraming advice, Date now)
{
    if (advice == PaperFraming::ready || advice == PaperFraming::showHand) {
        monitor.misses = 0;
        return false;
    }
    if (monitor.misses + 1 < kGuideAfterMisses) {
        monitor.misses += 1;
        return false;
    }
    monitor.misses = kGuideAfterMisses;
    if (now < monitor.promptAfter)
        return false;
    monitor.misses = 0;
    monitor.promptAfter = std::max(now + kGuidePromptGap, monitor.promptAfter);
    return true;
}

} // namespace plomvex
