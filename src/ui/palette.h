#pragma once

#include "engine/accent_choice.h"
#include "model/tracking_data.h"

#include <QColor>
#include <QPalette>

class QWidget;

namespace plomvex {

// An opaque sRGB colour from components 0...1.
QColor rgbColor(double red, double green, double blue);

// The six fixed colours every page and panel shares.
struct Palette {
    static const QColor& canvas(); // window background, text on prominent buttons
    static const QColor& card();   // card and plain button fill
    static const QColor& line();   // 1 pt hairlines
    static const QColor& text();   // main text
    static const QColor& muted();  // captions, labels, hints
    static const QColor& ember();
};

QColor accentColor(AccentChoice accent);

// The accent the record asks for: only the exact texts "Mint" and "Sky" pick those.
AccentChoice accentChoice(const TrackingData& data);

// The dark widget palette of the program's windows, menus and sheets.
QPalette darkPalette(const QColor& accent);

} // namespace plomvex
