#pragma once

#include "checks/verification.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <vector>

namespace plomvex {

// Rectangles and points are normalised to the picture: 0..1 on both axes, origin at
// the lower-left corner.

// The luma of each cell centre on a 48 x 36 grid, row by row, row 0 at the top.
struct PaperLumaGrid {
    static constexpr int columns = 48;
    static constexpr int rows = 36;
    static constexpr int cells = columns * rows;
    std::vector<std::uint8_t> values;
};

// What one frame shows of paper work.
struct PaperWorkFrame {
    struct Hand {
        QPointF thumb;
        QPointF index;
        std::optional<QPointF> support;

        // The point that stands for the hand.
        QPointF point() const { return support ? *support : (thumb + index) / 2.0; }
    };
    std::vector<QRectF> pages;
    std::vector<Hand> hands;
    std::optional<PaperLumaGrid> light;
};

// Lower edges inclusive, upper edges exclusive.
bool rectContains(const QRectF& rect, QPointF point);

// Framing advice of one frame, and of a sample's frames together.
PaperFraming framingAdvice(const std::vector<QRectF>& pages, const std::vector<PaperWorkFrame::Hand>& hands);
PaperFraming combinedFraming(const std::vector<PaperWorkFrame>& frames);

// Whether two frames taken apart show work on the same page: the brightness inside it
// changed while its surroundings stayed steady, or a hand over it moved a little.
bool paperActivity(const PaperWorkFrame& earlier, const PaperWorkFrame& later);
// Any pair of the frames, earlier against later, showing paper activity.
bool paperWorkSeen(const std::vector<PaperWorkFrame>& frames);
bool lumaChange(const PaperLumaGrid& earlier, const PaperLumaGrid& later, const QRectF& region);
// The share of values more than 20 away from the reference.
double deviationFraction(const std::vector<int>& values, int reference);
// The hands on the page (grown by a tenth each way), as page-relative points.
std::vector<QPointF> framedRegions(const std::vector<PaperWorkFrame::Hand>& hands, const QRectF& page);

// Counts samples without a usable page; true when the framing guide should be offered.
bool stepFramingMonitor(PaperFramingMonitor& monitor, PaperFraming advice, Date now);

} // namespace plomvex
