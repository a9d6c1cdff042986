#include "platform/screen/banded_recognition.h"

#include <QHashFunctions>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace plomvex {

namespace {

const QString kCancelled = QStringLiteral("Text recognition was cancelled.");
// A panel whose mean grey level is below this is light text on a dark ground.
constexpr int kDarkGround = 128;
// A column where the grey level steps by more than this from its left neighbour, to
// it or across it, in nine rows of ten of a band is a panel border. Across it: a list's
// lit selected row may be as close in grey to the border line as the ground beyond is,
// and only the step over the line shows the border in that row.
constexpr int kPanelEdgeContrast = 12;
// Grounds further apart than this in grey levels belong to two panels.
constexpr int kPanelGroundStep = 4;
// How far either side of a border its two grounds are compared.
constexpr int kBorderReach = 3;
// Narrower strips between borders (frames, separators) hold no text worth reading.
constexpr int kMinimumPanelWidth = 16;
// Rows and columns of ground around each panel the engine reads.
constexpr int kGroundMargin = 8;
// A strip of ground at least this wide through every row of a panel parts two columns
// of text, read apart: far wider than the space between two words at screen sizes.
constexpr int kColumnGutter = 96;
// A line off the ground through every row of a panel at most this wide is a rule, not a
// glyph (a line one or two pixels wide, drawn between pixel columns, lights three).
constexpr int kMaxRuleWidth = 3;
// A pixel within this many grey levels of its panel's ground is ground: so the faint
// column at an antialiased rule's edge belongs to the rule, and a gutter is truly empty.
constexpr int kGroundTolerance = 4;

std::size_t rowsHash(const QImage& grey, int top, int height, int width)
{
    std::size_t hash = qHash(qint64(width) << 32 | qint64(height));
    for (int y = top; y < top + height; ++y)
        hash = qHashBits(grey.constScanLine(y), std::size_t(width), hash);
    return hash;
}

// A hash of the frame halved in each direction (each pixel the mean of a 2 x 2 block):
// a quarter of the bytes, and any change of a glyph still changes it.
std::size_t frameFingerprint(const QImage& grey)
{
    const int width = grey.width() / 2;
    const int height = grey.height() / 2;
    if (width < 1 || height < 1)
        return rowsHash(grey, 0, grey.height(), grey.width());
    QImage reduced(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        const uchar* upper = grey.constScanLine(2 * y);
        const uchar* lower = grey.constScanLine(2 * y + 1);
        uchar* out = reduced.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = uchar((upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1] + 2) / 4);
    }
    return rowsHash(reduced, 0, height, width);
}

// Columns where the ground changes from top to bottom of a band (a sidebar's edge, a
// panel border) split it into panels, read apart: each panel's text is then read
// against its own ground, light or dark.
QList<std::pair<int, int>> panelsOf(const QImage& strip)
{
    const int width = strip.width();
    const int height = strip.height();
    std::vector<int> edgeRows(std::size_t(width), 0);
    for (int y = 0; y < height; ++y) {
        const uchar* row = strip.constScanLine(y);
        for (int x = 1; x < width; ++x) {
            const int across = x + 1 < width ? std::abs(int(row[x + 1]) - int(row[x - 1])) : 0;
            edgeRows[std::size_t(x)] += std::max(std::abs(int(row[x]) - int(row[x - 1])), across) > kPanelEdgeContrast;
        }
    }
    // The ground of a column, its commonest grey level: a border between two panels has
    // different grounds on its two sides, a grid line or separator the same one. Two dark
    // panels may differ by a few levels only (a side bar beside an editor).
    const auto columnGround = [&](int x) {
        x = std::clamp(x, 0, width - 1);
        std::array<int, 256> levels{};
        for (int y = 0; y < height; ++y)
            ++levels[strip.constScanLine(y)[x]];
        return int(std::max_element(levels.begin(), levels.end()) - levels.begin());
    };
    QList<std::pair<int, int>> panels;
    int start = 0;
    for (int x = 1; x <= width; ++x) {
        const bool border = x < width && edgeRows[std::size_t(x)] * 10 >= height * 9
            && std::abs(columnGround(x - kBorderReach) - columnGround(x + kBorderReach)) > kPanelGroundStep;
        if (!border && x < width)
            continue;
        if (x - start >= kMinimumPanelWidth)
            panels.append({start, x - start});
        start = x;
    }
    return panels;
}

// How many rows of each column of a panel are at its ground.
std::vector<int> groundRowsPerColumn(const QImage& panel, int ground)
{
    const int width = panel.width();
    std::vector<int> groundRows(std::size_t(width), 0);
    for (int y = 0; y < panel.height(); ++y) {
        const uchar* row = panel.constScanLine(y);
        for (int x = 0; x < width; ++x)
            groundRows[std::size_t(x)] += std::abs(int(row[x]) - ground) <= kGroundTolerance;
    }
    return groundRows;
}

// Paints the thin lines that run through every row of a panel (indentation guides, a
// grid's column lines, a ruler's edge) with the panel's ground. They are not text: the
// engine reads them as "|" or joins them to the glyphs beside them. And an editor
// brightens the guide of the block holding the cursor, so each move of the cursor
// would change every line of that block and have it read again. A glyph never runs
// through a band's quiet margin rows, so no glyph is taken for a rule; and a rule
// stands on the panel's ground, which rows of a part with a ground of its own do not.
// Gives how many rows of each column are at the ground once the rules are gone.
std::vector<int> eraseRules(QImage& panel, int ground)
{
    const int width = panel.width();
    const int height = panel.height();
    std::vector<int> groundRows = groundRowsPerColumn(panel, ground);
    const auto onGround = [&](int x) { return x < 0 || x >= width || groundRows[std::size_t(x)] * 2 >= height; };
    for (int x = 0; x < width;) {
        if (groundRows[std::size_t(x)] > 0) {
            ++x;
            continue;
        }
        int end = x;
        while (end < width && groundRows[std::size_t(end)] == 0)
            ++end;
        if (end - x <= kMaxRuleWidth && onGround(x - 1) && onGround(end)) {
            for (int y = 0; y < height; ++y)
                std::fill(panel.scanLine(y) + x, panel.scanLine(y) + end, uchar(ground));
            std::fill(groundRows.begin() + x, groundRows.begin() + end, height);
        }
        x = end;
    }
    return groundRows;
}

// The columns of a panel read apart, parted by each strip of ground kColumnGutter wide
// or wider between two columns of text (a table's columns, a line of code and its
// comment set far to the right, the code and an editor's minimap). The engine reads a
// band as one block and joins text across such a gap into lines; read apart, a change
// in one column leaves the others as they were read. The gutter is left out, so that a
// column's pixels do not depend on how far the column beside it reaches.
// `groundRows` counts the rows of each column at the panel's ground.
QList<std::pair<int, int>> columnsOf(const std::vector<int>& groundRows, int height)
{
    const int width = int(groundRows.size());
    const auto blank = [&](int x) { return groundRows[std::size_t(x)] == height; };
    QList<std::pair<int, int>> columns;
    int start = 0;
    for (int x = 0; x < width;) {
        if (!blank(x)) {
            ++x;
            continue;
        }
        int end = x;
        while (end < width && blank(end))
            ++end;
        // A strip at the panel's edge is a margin, not a gap between columns.
        if (end - x >= kColumnGutter && x > 0 && end < width) {
            columns.append({start, x - start});
            start = end;
        }
        x = end;
    }
    columns.append({start, width - start});
    return columns;
}

// A panel as the engine reads best, in columns: dark text on a light ground, without
// rules, each column inside a margin of that ground. A panel whose pixels are mostly
// dark (a terminal, a dark sidebar or title bar) is inverted. The engine scales each
// text line to a fixed height from the line's box grown by a few pixels each way; a
// band cut close above and below its text clips that box, so the line was enlarged
// further and cost its network more steps.
QList<QImage> readableColumns(const QImage& strip, int left, int width)
{
    QImage panel = strip.copy(left, 0, width, strip.height());
    std::array<int, 256> levels{};
    quint64 sum = 0;
    for (int y = 0; y < panel.height(); ++y) {
        const uchar* row = panel.constScanLine(y);
        for (int x = 0; x < panel.width(); ++x) {
            sum += row[x];
            ++levels[row[x]];
        }
    }
    const bool dark = sum < quint64(kDarkGround) * quint64(panel.width()) * quint64(panel.height());
    if (dark)
        panel.invertPixels();
    // The ground is the panel's commonest grey level.
    const int commonest = int(std::max_element(levels.begin(), levels.end()) - levels.begin());
    const int ground = dark ? 255 - commonest : commonest;
    const std::vector<int> groundRows = eraseRules(panel, ground);

    QList<QImage> columns;
    for (const auto& [from, columnWidth] : columnsOf(groundRows, panel.height())) {
        QImage framed(columnWidth + 2 * kGroundMargin, panel.height() + 2 * kGroundMargin, QImage::Format_Grayscale8);
        framed.fill(uint(ground));
        for (int y = 0; y < panel.height(); ++y)
            std::copy_n(panel.constScanLine(y) + from, columnWidth, framed.scanLine(y + kGroundMargin) + kGroundMargin);
        columns.append(framed);
    }
    return columns;
}

} // namespace

RecognitionMemory::Frame* RecognitionMemory::frameWith(const std::function<bool(const Frame&)>& matches)
{
    const auto found = std::find_if(frames_.begin(), frames_.end(), matches);
    if (found == frames_.end())
        return nullptr;
    // Seen again: it stays remembered longest.
    std::rotate(frames_.begin(), found, found + 1);
    return &frames_.front();
}

const QStringList* RecognitionMemory::knownPiece(std::size_t key) const
{
    for (const Frame& frame : frames_) {
        const auto known = frame.pieceLines.constFind(key);
        if (known != frame.pieceLines.constEnd())
            return &*known;
    }
    return nullptr;
}

Outcome<QStringList> recognizeInBands(const BandReader& readBand, const QImage& image, const RecognitionCancel& cancel,
                                      RecognitionMemory* memory)
{
    if (cancel.isCancelled())
        return Outcome<QStringList>::failure(kCancelled);
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return QStringList();
    RecognitionMemory::Work work;
    const qint64 imageKey = image.cacheKey();
    if (memory) {
        // The very image read before (a capture that found the window unchanged).
        if (const RecognitionMemory::Frame* known =
                memory->frameWith([&](const RecognitionMemory::Frame& frame) { return frame.image == imageKey; })) {
            work.frameReused = true;
            memory->lastWork_ = work;
            return known->lines;
        }
    }
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);

    std::size_t fingerprint = 0;
    if (memory) {
        fingerprint = frameFingerprint(grey);
        if (RecognitionMemory::Frame* known = memory->frameWith(
                [&](const RecognitionMemory::Frame& frame) { return frame.fingerprint == fingerprint; })) {
            known->image = imageKey;
            work.frameReused = true;
            memory->lastWork_ = work;
            return known->lines;
        }
    }

    QStringList lines;
    QHash<std::size_t, QStringList> pieceLines;
    for (const LineBand& band : lineBands(grey)) {
        const QImage strip = grey.copy(0, band.top, grey.width(), band.height);
        for (const auto& [left, width] : panelsOf(strip)) {
            for (const QImage& column : readableColumns(strip, left, width)) {
                if (cancel.isCancelled())
                    return Outcome<QStringList>::failure(kCancelled);
                ++work.pieces;
                std::size_t key = 0;
                if (memory) {
                    key = rowsHash(column, 0, column.height(), column.width());
                    if (const QStringList* known = memory->knownPiece(key)) {
                        lines.append(*known);
                        pieceLines.insert(key, *known);
                        continue;
                    }
                }
                const Outcome<QStringList> read = readBand(column);
                if (!read)
                    return read;
                ++work.piecesRead;
                lines.append(read.value());
                if (memory)
                    pieceLines.insert(key, read.value());
            }
        }
    }

    if (memory) {
        memory->frames_.push_front({imageKey, fingerprint, lines, std::move(pieceLines)});
        if (memory->frames_.size() > RecognitionMemory::kRememberedFrames)
            memory->frames_.pop_back();
        memory->lastWork_ = work;
    }
    return lines;
}

} // namespace plomvex
