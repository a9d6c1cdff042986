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

// The home palette.
struct HomePalette {
    static const QColor& paper();
    static const QColor& mist();
    static const QColor& amber();
    static const QColor& ink();
};

// --- the glass glyph ---

// The symbol's point size on a glass face of `size`: 36 % of it, at least 11.
double homeGlassSymbolSize(double size);
// The square that takes clicks: at least 37 points.
double homeGlassHitSide(double size);
// Draws the round glass face centred in `area`.
void paintHomeGlassGlyph(QPainter& painter, const QRectF& area, const QString& symbol, double size, double opacity,
                         bool reduceTransparency);

// An icon button on the home wallpaper with a glass face.
class HomeGlassButton : public QAbstractButton {
public:
    HomeGlassButton(const QString& symbol, double size, double opacity, QWidget* parent = nullptr);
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
