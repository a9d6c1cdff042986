#pragma once

#include <QColor>

namespace plomvex {

// The accent the user chose, the one every window, pop-up, focus ring and widget staged
// in a graphics scene draws with. Ember until the program follows the record. Setting
// another one gives the application palette its highlight and repaints every window at
// once; what draws in the accent reads it as it paints, or when it is made.
QColor programAccent();
void setProgramAccent(const QColor& accent);

} // namespace plomvex
