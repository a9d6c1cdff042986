#include "dashboard/dashboard_wordmark.h"

#include "ui/painted_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace plomvex::Dashboard {

namespace {

constexpr int kGlyphSize = 29;
constexpr int kFrameSize = 38;
constexpr double kMarkOpacity = 0.44;
constexpr double kLineWidthShare = 0.126;

// (a, b) of the glyph's points; b grows upwards.
constexpr std::array<std::array<double, 2>, 5> kGlyphPoints{{
    {0.10, 0.73},
    {0.27, 0.28},
    {0.50, 0.55},
    {0.70, 0.28},
    {0.91, 0.85},
}};

} // namespace

void drawAppGlyph(QPainter& painter, const QColor& colour, const QRectF& rect)
{
    const double side = std::min(rect.width(), rect.height());
    const double x0 = rect.center().x() - side / 2;
    const double top = rect.center().y() - side / 2;
    QPainterPath path;
    for (std::size_t i = 0; i < kGlyphPoints.size(); ++i) {
        // Screen y grows downwards.
        const QPointF point(x0 + kGlyphPoints[i][0] * side, top + (1 - kGlyphPoints[i][1]) * side);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, kLineWidthShare * side, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

const QImage& wordmarkImage()
{
    static const QImage image = [] {
        constexpr int kScale = 2; // sharp on high-density screens
        QImage drawn(kGlyphSize * kScale, kGlyphSize * kScale, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        drawn.setDevicePixelRatio(kScale);
        QPainter painter(&drawn);
        drawAppGlyph(painter, Qt::white, QRectF(0, 0, kGlyphSize, kGlyphSize));
        return drawn;
    }();
    return image;
}

Wordmark::Wordmark(bool clickable, QWidget* parent)
    : PaintedControl(clickable ? QAccessible::Button : QAccessible::Graphic, parent), clickable_(clickable)
{
    setFixedSize(kFrameSize, kFrameSize);
    if (clickable_) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("PLOMVEX Home"));
    } else {
        setFocusPolicy(Qt::NoFocus);
        setEnabled(false); // neither pressed nor reached; presses go to what is behind
    }
}

void Wordmark::paintMark(QPainter& painter, const QPointF& centre, double scale, double opacity)
{
    painter.save();
    painter.setOpacity(opacity);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.drawImage(QRectF(-kGlyphSize / 2.0, -kGlyphSize / 2.0, kGlyphSize, kGlyphSize), wordmarkImage());
    painter.restore();
}

void Wordmark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    if (shadow_) {
        // Black at 0.6, a pixel down, softened by a few offset copies.
        painter.save();
        QImage shadow = wordmarkImage();
        QPainter tint(&shadow);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), Qt::black);
        tint.end();
        painter.setOpacity(0.6 * kMarkOpacity / 3);
        for (const QPointF offset : {QPointF(0, 1), QPointF(-1, 2), QPointF(1, 2)})
            painter.drawImage(QRectF(centre + offset - QPointF(kGlyphSize / 2.0, kGlyphSize / 2.0),
                                     QSizeF(kGlyphSize, kGlyphSize)),
                              shadow);
        painter.restore();
    }
    paintMark(painter, centre, 1.0, kMarkOpacity);
}

} // namespace plomvex::Dashboard
