#include "platform/screen_capture.h"

#include <vector>

namespace plomvex {

namespace {

constexpr int kProbeSide = 24; // the blank-frame test's reduction

} // namespace

QByteArray blankProbeGreyValues(const QImage& frame)
{
    if (frame.isNull())
        return QByteArray();
    const QImage grey = frame.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    const int height = grey.height();
    if (grey.isNull() || width < 1 || height < 1)
        return QByteArray();

    // Every pixel counts toward the mean of the cell it falls in: a thin line of text
    // darkens its cells wherever it lies, where sampling single pixels could miss it.
    std::vector<quint64> sums(kProbeSide * kProbeSide, 0);
    std::vector<quint64> counts(kProbeSide * kProbeSide, 0);
    std::vector<int> cellColumn(std::size_t(width), 0);
    for (int x = 0; x < width; ++x)
        cellColumn[std::size_t(x)] = int(qint64(x) * kProbeSide / width);
    for (int y = 0; y < height; ++y) {
        const int cellRow = int(qint64(y) * kProbeSide / height);
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::size_t cell = std::size_t(cellRow * kProbeSide + cellColumn[std::size_t(x)]);
            sums[cell] += row[x];
            ++counts[cell];
        }
    }

    QByteArray probe(kProbeSide * kProbeSide, '\0');
    for (std::size_t cell = 0; cell < sums.size(); ++cell) {
        // A frame smaller than the probe leaves cells empty; they repeat the pixel drawn into them.
        std::size_t source = cell;
        if (counts[source] == 0) {
            const int pixelY = int(cell) / kProbeSide * height / kProbeSide;
            const int pixelX = int(cell) % kProbeSide * width / kProbeSide;
            source = std::size_t(int(qint64(pixelY) * kProbeSide / height) * kProbeSide
                                 + int(qint64(pixelX) * kProbeSide / width));
        }
        probe[qsizetype(cell)] = char((sums[source] + counts[source] / 2) / std::max<quint64>(1, counts[source]));
    }
    return probe;
}

} // namespace plomvex
