#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

namespace plomvex {

// The tray icon: the program's glyph (drawAppGlyph) alone (20 x 16), or the glyph with the dot of a running
// session at its right edge (23 x 17), in `color` with a one-pixel halo of statusItemHaloColor(color).
// Sizes in device-independent pixels.
QImage statusItemImage(bool activeDot, const QColor& color, qreal devicePixelRatio);
QColor statusItemHaloColor(const QColor& color);

} // namespace plomvex
