#pragma once

#include "ui/painted_control.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace plomvex::Dashboard {

// Strokes the program's glyph, a five-point polyline, in the largest square centred
// in `rect`.
void drawAppGlyph(QPainter& painter, const QColor& colour, const QRectF& rect);

// The 29 x 29 white glyph, drawn once per process.
const QImage& wordmarkImage();

// The glyph centred in a 38 x 38 frame at opacity 0.44. With `clickable` the mark
// is a button (the way back to Home).
class Wordmark : public PaintedControl {
    Q_OBJECT
public:
    // A clickable one is a button (`clicked`); another is only drawn.
    explicit Wordmark(bool clickable, QWidget* parent = nullptr);
    void setShadow(bool shadow) { shadow_ = shadow; update(); }
    // Draws the glyph at this scale about its centre and this opacity (start-up cover).
    static void paintMark(QPainter& painter, const QPointF& centre, double scale, double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool clickable_;
    bool shadow_ = false;
};

} // namespace plomvex::Dashboard
