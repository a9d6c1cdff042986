#pragma once

#include <QImage>
#include <QList>

namespace plomvex {

// A horizontal strip of an image, whole rows from `top`.
struct LineBand {
    int top = 0;
    int height = 0;

    bool operator==(const LineBand&) const = default;
};

// Rows of a text band beside the next; a taller run of text rows is split at its
// quietest row, so no band costs the engine much time before it can be cancelled.
inline constexpr int kMaxLineBandHeight = 160;

// The strips of a greyscale (Format_Grayscale8) image that hold its text, top to
// bottom. Bands are cut at rows that cross no glyph: rows with no more sharp
// left-to-right changes than the quietest row near them (panel borders and grid lines
// cross every row alike). Each band keeps a few quiet rows above and below as a
// margin; none is taller than kMaxLineBandHeight plus its margins. A plain image has none.
QList<LineBand> lineBands(const QImage& grey);

} // namespace plomvex
