#pragma once

#include <QColor>

namespace plomvex {

// The accent the user chose, for everything no window root reaches: pop-ups and their
// lists, the focus ring, widgets staged in a graphics scene. `workAccent` gives it to a
// widget with no ancestor that carries an accent. Ember until the program follows the
// record. Setting another one gives the application palette its highlight and repaints
// every window at once.
QColor programAccent();
void setProgramAccent(const QColor& accent);

} // namespace plomvex
