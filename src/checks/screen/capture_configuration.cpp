#include "checks/screen/capture_configuration.h"

#include <algorithm>
#include <cmath>

namespace plomvex {

namespace {

constexpr double kTextTargetPixels = 2200;
constexpr double kTextMaximumScale = 2;
constexpr double kThumbnailTargetPixels = 960;
constexpr double kThumbnailMaximumScale = 1;

// A side smaller than one point, or not a number, counts as one point.
double usableSide(double side)
{
    return std::isfinite(side) && side >= 1 ? side : 1;
}

int outputPixels(double side, double scale)
{
    const double pixels = std::trunc(side * scale);
    return pixels >= 1 ? int(pixels) : 1;
}

} // namespace

StreamConfiguration makeStreamConfiguration(bool forText, const ScreenRect& rect)
{
    const double target = forText ? kTextTargetPixels : kThumbnailTargetPixels;
    const double maximumScale = forText ? kTextMaximumScale : kThumbnailMaximumScale;
    const double w = usableSide(rect.width);
    const double h = usableSide(rect.height);
    const double scale = std::min(target / std::max(w, h), maximumScale);

    StreamConfiguration configuration;
    configuration.width = outputPixels(w, scale);
    configuration.height = outputPixels(h, scale);
    configuration.showsCursor = false;
    configuration.capturesAudio = false;
    return configuration;
}

} // namespace plomvex
