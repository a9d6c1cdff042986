#include "platform/banded_recognition.h"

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
// A column whose step to its left neighbour exceeds this in nine rows of ten of a band
// is a panel border.
constexpr int kPanelEdgeContrast = 12;
// Grounds further apart than this in grey levels belong to two panels.
constexpr int kPanelGroundStep = 4;
// How far either side of a border its two grounds are compared.
constexpr int kBorderReach = 3;
// Narrower strips between borders (frames, separators) hold no text worth reading.
constexpr int kMinimumPanelWidth = 16;
// Rows and columns of ground around each panel the engine reads.
constexpr int kGroundMargin = 8;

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
        for (int x = 1; x < width; ++x)
            edgeRows[std::size_t(x)] += std::abs(int(row[x]) - int(row[x - 1])) > kPanelEdgeContrast;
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

// A panel as the engine reads best: dark text on a light ground, inside a margin of
// that ground. A panel whose pixels are mostly dark (a terminal, a dark sidebar or
// title bar) is inverted. The engine scales each text line to a fixed height from the
// line's box grown by a few pixels each way; a band cut close above and below its text
// clips that box, so the line was enlarged further and cost its network more steps.
QImage readablePanel(const QImage& strip, int left, int width)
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
    const int ground = int(std::max_element(levels.begin(), levels.end()) - levels.begin());

    QImage framed(panel.width() + 2 * kGroundMargin, panel.height() + 2 * kGroundMargin, QImage::Format_Grayscale8);
    framed.fill(uint(dark ? 255 - ground : ground));
    for (int y = 0; y < panel.height(); ++y)
        std::copy_n(panel.constScanLine(y), panel.width(), framed.scanLine(y + kGroundMargin) + kGroundMargin);
    return framed;
}

Outcome<QStringList> readPanels(const BandReader& readBand, const QImage& grey, const LineBand& band,
                                const RecognitionCancel& cancel)
{
    const QImage strip = grey.copy(0, band.top, grey.width(), band.height);
    QStringList lines;
    for (const auto& [left, width] : panelsOf(strip)) {
        if (cancel.isCancelled())
            return Outcome<QStringList>::failure(kCancelled);
        const Outcome<QStringList> read = readBand(readablePanel(strip, left, width));
        if (!read)
            return read;
        lines.append(read.value());
    }
    return lines;
}

} // namespace

Outcome<QStringList> recognizeInBands(const BandReader& readBand, const QImage& image, const RecognitionCancel& cancel,
                                      RecognitionMemory* memory)
{
    if (cancel.isCancelled())
        return Outcome<QStringList>::failure(kCancelled);
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return QStringList();
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);

    RecognitionMemory::Work work;
    std::optional<std::size_t> fingerprint;
    if (memory) {
        fingerprint = frameFingerprint(grey);
        if (memory->frameFingerprint_ == fingerprint) {
            work.frameReused = true;
            memory->lastWork_ = work;
            return memory->frameLines_;
        }
    }

    const QList<LineBand> bands = lineBands(grey);
    work.bands = int(bands.size());
    QStringList lines;
    QHash<std::size_t, QStringList> bandLines;
    for (const LineBand& band : bands) {
        if (cancel.isCancelled())
            return Outcome<QStringList>::failure(kCancelled);
        const std::size_t key = rowsHash(grey, band.top, band.height, grey.width());
        if (memory) {
            const auto known = memory->bandLines_.constFind(key);
            if (known != memory->bandLines_.constEnd()) {
                lines.append(*known);
                bandLines.insert(key, *known);
                continue;
            }
        }
        const Outcome<QStringList> read = readPanels(readBand, grey, band, cancel);
        if (!read)
            return read;
        ++work.bandsRead;
        lines.append(read.value());
        bandLines.insert(key, read.value());
    }

    if (memory) {
        memory->frameFingerprint_ = fingerprint;
        memory->frameLines_ = lines;
        memory->bandLines_ = std::move(bandLines);
        memory->lastWork_ = work;
    }
    return lines;
}

} // namespace plomvex
