#include "app/app_glyph.h"

#include "dashboard/dashboard_wordmark.h"

#include <QPainter>

#include <algorithm>

namespace plomvex {

namespace {

constexpr QSizeF kIdleIconSize {20, 16};
constexpr QSizeF kActiveIconSize {23, 17};
constexpr double kActiveGlyphSide = 17;
constexpr double kDotDiameter = 4;
constexpr double kDotBottom = 2;
constexpr double kHaloWidth = 1;

// The glyph and its dot in one colour, on a transparent image of the icon's size.
QImage glyphLayer(bool activeDot, const QColor& color, qreal devicePixelRatio)
{
    const QSizeF size = activeDot ? kActiveIconSize : kIdleIconSize;
    QImage image((size * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!activeDot) {
        Dashboard::drawAppGlyph(painter, color, QRectF(QPointF(0, 0), size));
        return image;
    }
    Dashboard::drawAppGlyph(painter, color, QRectF(0, size.height() - kActiveGlyphSide, kActiveGlyphSide, kActiveGlyphSide));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(size.width() - kDotDiameter, size.height() - kDotBottom - kDotDiameter,
                               kDotDiameter, kDotDiameter));
    return image;
}

} // namespace

QColor statusItemHaloColor(const QColor& color)
{
    // Dark around a light glyph, light around a dark one.
    return color.lightnessF() > 0.5 ? QColor(20, 20, 22, 220) : QColor(250, 250, 248, 220);
}

QImage statusItemImage(bool activeDot, const QColor& color, qreal devicePixelRatio)
{
    // The panel's colour is unknown (a tray may be light or dark, and its host never says):
    // a thin halo of the opposite lightness keeps the glyph's outline readable on both.
    QImage image = glyphLayer(activeDot, color, devicePixelRatio);
    const QImage halo = glyphLayer(activeDot, statusItemHaloColor(color), devicePixelRatio);
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    const int reach = std::max(1, qRound(kHaloWidth * devicePixelRatio));
    for (int dx = -reach; dx <= reach; ++dx) {
        for (int dy = -reach; dy <= reach; ++dy) {
            if (dx != 0 || dy != 0)
                painter.drawImage(QPointF(dx / devicePixelRatio, dy / devicePixelRatio), halo);
        }
    }
    painter.drawImage(QPointF(0, 0), image);
    return result;
}

} // namespace plomvex
