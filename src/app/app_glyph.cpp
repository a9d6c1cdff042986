#include "app/app_glyph.h"

#include "dashboard/dashboard_wordmark.h"

#include <QPainter>

namespace plomvex {

namespace {

constexpr QSizeF kIdleIconSize {20, 16};
constexpr QSizeF kActiveIconSize {23, 17};
constexpr double kActiveGlyphSide = 17;
constexpr double kDotDiameter = 4;
constexpr double kDotBottom = 2;

} // namespace

QImage statusItemImage(bool activeDot, const QColor& color, qreal devicePixelRatio)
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

} // namespace plomvex
