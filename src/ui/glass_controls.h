#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace plomvex {

// Sizes are design points, drawn one pixel each, as on every page.
void scaleFont(QFont& font, double factor);
// A text drawn with a soft dark shadow under it.
void shadowText(QPainter& p, const QRectF& rect, int flags, const QString& text, const QColor& colour);

// The colours of the controls drawn over the wallpaper and of the clock ring.
struct WallpaperPalette {
    static const QColor& paper();
    static const QColor& mist();
    static const QColor& amber();
    static const QColor& ink();
};

// --- the glass glyph ---

// The symbol's point size on a glass face of `size`: 36 % of it, at least 11.
double glassSymbolSize(double size);
// The square that takes clicks: at least 37 points.
double glassHitSide(double size);
// Draws the round glass face centred in `area`.
void paintGlassGlyph(QPainter& painter, const QRectF& area, const QString& symbol, double size, double opacity,
                         bool reduceTransparency);

// An icon button over the wallpaper with a glass face.
class GlassButton : public QAbstractButton {
public:
    GlassButton(const QString& symbol, double size, double opacity, QWidget* parent = nullptr);
    void setFace(double size, double opacity);
    void setReduceTransparency(bool reduce);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double size_;
    double opacity_;
    bool reduceTransparency_ = false;
};

} // namespace plomvex
