#include "ui/glass_controls.h"

#include "ui/accessible_control.h"
#include "ui/control_style.h"
#include "ui/palette.h"
#include "ui/symbols.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace plomvex {

void scaleFont(QFont& font, double factor)
{
    font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * factor))));
}

void shadowText(QPainter& p, const QRectF& rect, int flags, const QString& text, const QColor& colour)
{
    p.setPen(QColor(0, 0, 0, 150));
    p.drawText(rect.translated(0, 1), flags, text);
    p.setPen(colour);
    p.drawText(rect, flags, text);
}

const QColor& WallpaperPalette::paper()
{
    static const QColor c = rgbColor(0.99, 0.97, 0.93);
    return c;
}
const QColor& WallpaperPalette::mist()
{
    static const QColor c = rgbColor(0.86, 0.88, 0.88);
    return c;
}
const QColor& WallpaperPalette::amber()
{
    static const QColor c = rgbColor(0.98, 0.89, 0.73);
    return c;
}
const QColor& WallpaperPalette::ink()
{
    static const QColor c = rgbColor(0.055, 0.085, 0.105);
    return c;
}

// --- glass glyph ---

double glassSymbolSize(double size)
{
    return std::max(0.36 * size, 11.0);
}

double glassHitSide(double size)
{
    return std::max(size, 37.0);
}

void paintGlassGlyph(QPainter& p, const QRectF& area, const QString& symbol, double size, double opacity,
                         bool reduceTransparency)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(reduceTransparency ? 1.0 : opacity);
    const QRectF circle(area.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
    p.setPen(Qt::NoPen);
    // The faint white wash, then the frosted face (solid when transparency is reduced).
    p.setBrush(QColor(255, 255, 255, 20));
    p.drawEllipse(circle);
    p.setBrush(reduceTransparency ? QColor(58, 62, 66) : QColor(30, 34, 38, 110));
    p.drawEllipse(circle);
    QLinearGradient rim(circle.topLeft(), circle.bottomRight());
    rim.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.41f));
    rim.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.05f));
    rim.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.22f));
    p.setPen(QPen(QBrush(rim), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    const double glyph = glassSymbolSize(size);
    const QRectF glyphRect(area.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph));
    paintSymbol(p, glyphRect.translated(0, 1), symbol, QColor(0, 0, 0, 163), 0.8);
    paintSymbol(p, glyphRect, symbol, Qt::white, 0.8);
    p.restore();
}

GlassButton::GlassButton(const QString& symbol, double size, double opacity, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), size_(size), opacity_(opacity)
{
    setCursor(Qt::PointingHandCursor);
    makeKeyboardButton(this);
    const int side = int(std::ceil(glassHitSide(size)));
    setFixedSize(side, side);
    ControlStyle::setRoundFocusRing(this, size);
}

void GlassButton::setFace(double size, double opacity)
{
    if (size == size_ && opacity == opacity_)
        return;
    size_ = size;
    opacity_ = opacity;
    const int side = int(std::ceil(glassHitSide(size)));
    setFixedSize(side, side);
    ControlStyle::setRoundFocusRing(this, size);
    update();
}

void GlassButton::setReduceTransparency(bool reduce)
{
    reduceTransparency_ = reduce;
    update();
}

QSize GlassButton::sizeHint() const
{
    const int side = int(std::ceil(glassHitSide(size_)));
    return {side, side};
}

void GlassButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintGlassGlyph(p, QRectF(rect()), symbol_, size_, isDown() ? opacity_ * 0.8 : opacity_, reduceTransparency_);
}

} // namespace plomvex
