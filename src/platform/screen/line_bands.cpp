#include "platform/screen/line_bands.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace plomvex {

namespace {

// A step between neighbouring pixels of more grey levels than this is a sharp change
// (a glyph's edge); smooth gradients and antialiasing noise stay below it.
constexpr int kEdgeContrast = 24;
// Rows either side among which the quietest row sets what a row without text looks like.
constexpr int kQuietNeighbourhood = 24;
// Text rows this close together are one band, so the dot of an i stays with its line.
constexpr int kJoinGapRows = 2;
// Quiet rows kept above and below a band: the engine reads a line better with a margin.
constexpr int kBandMargin = 10;

std::vector<int> sharpChangesPerRow(const QImage& grey)
{
    std::vector<int> changes(std::size_t(grey.height()), 0);
    const int width = grey.width();
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        int count = 0;
        for (int x = 1; x < width; ++x)
            count += std::abs(int(row[x]) - int(row[x - 1])) > kEdgeContrast;
        changes[std::size_t(y)] = count;
    }
    return changes;
}

// Whether each row crosses text: more sharp changes than the quietest row near it.
std::vector<bool> textRows(const std::vector<int>& changes)
{
    const int height = int(changes.size());
    std::vector<bool> text(changes.size(), false);
    for (int y = 0; y < height; ++y) {
        const int from = std::max(0, y - kQuietNeighbourhood);
        const int to = std::min(height, y + kQuietNeighbourhood + 1);
        const int quietest = *std::min_element(changes.begin() + from, changes.begin() + to);
        text[std::size_t(y)] = changes[std::size_t(y)] > quietest;
    }
    return text;
}

// Splits a run of text rows taller than the limit at its quietest middle row.
void splitTallRun(const std::vector<int>& changes, int top, int bottom, QList<LineBand>& runs)
{
    const int height = bottom - top;
    if (height <= kMaxLineBandHeight) {
        runs.append(LineBand{top, height});
        return;
    }
    const int from = top + height / 4;
    const int to = bottom - height / 4;
    const int cut = int(std::min_element(changes.begin() + from, changes.begin() + to) - changes.begin());
    splitTallRun(changes, top, cut, runs);
    splitTallRun(changes, cut, bottom, runs);
}

} // namespace

QList<LineBand> lineBands(const QImage& grey)
{
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8 || grey.height() < 1)
        return {};
    const std::vector<int> changes = sharpChangesPerRow(grey);
    const std::vector<bool> text = textRows(changes);
    const int height = grey.height();

    // Runs of text rows, with short quiet gaps joined.
    QList<LineBand> joined;
    for (int y = 0; y < height;) {
        if (!text[std::size_t(y)]) {
            ++y;
            continue;
        }
        int end = y;
        while (end < height && text[std::size_t(end)])
            ++end;
        if (!joined.isEmpty() && y - (joined.last().top + joined.last().height) <= kJoinGapRows)
            joined.last().height = end - joined.last().top;
        else
            joined.append(LineBand{y, end - y});
        y = end;
    }

    QList<LineBand> bands;
    for (const LineBand& run : joined) {
        QList<LineBand> pieces;
        splitTallRun(changes, run.top, run.top + run.height, pieces);
        // Margins reach into the quiet rows around the run, at most halfway to the next run.
        const int previousEnd = bands.isEmpty() ? 0 : bands.last().top + bands.last().height;
        const int above = std::min(kBandMargin, (run.top - previousEnd) / 2);
        pieces.first().top -= above;
        pieces.first().height += above;
        bands.append(pieces);
    }
    for (int i = 0; i < bands.size(); ++i) {
        const int end = bands.at(i).top + bands.at(i).height;
        const int nextTop = i + 1 < bands.size() ? bands.at(i + 1).top : height;
        // Pieces of one split run touch: only a real gap gets a margin below.
        bands[i].height += std::max(0, std::min(kBandMargin, (nextTop - end) / 2));
    }
    return bands;
}

} // namespace plomvex
