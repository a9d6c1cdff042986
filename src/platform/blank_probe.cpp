#include "platform/screen_capture.h"


namespace plomvex {

namespace {

constexpr int kProbeSide = 24; // the blank-frame test's reduction

} // namespace

QByteArray blankProbeGreyValues(const QImage& frame)
{
    if (frame.isNull())
        return QByteArray();
    // Nearest-pixel reduction: the test needs the spread of grey levels, not a smooth picture.
    const QImage probe = frame.scaled(kProbeSide, kProbeSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_Grayscale8);
    if (probe.width() != kProbeSide || probe.height() != kProbeSide)
        return QByteArray();

    QByteArray grey;
    grey.reserve(kProbeSide * kProbeSide);
    for (int y = 0; y < kProbeSide; ++y)
        grey.append(reinterpret_cast<const char*>(probe.constScanLine(y)), kProbeSide);
    return grey;
}

} // namespace plomvex
