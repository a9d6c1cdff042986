#pragma once

#include <vector>

class QWidget;

namespace plomvex {

// The controls of `window` that Tab stops at, in reading order: the order its layouts
// place them (top to bottom, left to right), then the children a widget places itself,
// by where they lie; inside a ring, the ring's order (below). Parts that forward their
// focus to another widget are left out.
std::vector<QWidget*> tabStopsInReadingOrder(QWidget* window);

// Tab reads the controls inside `ring` as a ring of choices around a centre control:
// the control over the ring's middle first, then the choices left of the middle from
// top to bottom, then those right of it from top to bottom. Each side of a ring is a
// list under its own heading, most likely choice first: going round clockwise would
// read one side from its last choice up, and a ring with one side only upside down.
void markTabRing(QWidget* ring);
bool isTabRing(const QWidget* widget);

// Puts the window's focus chain in reading order, and the chains of the widgets staged
// in its graphics views' scenes. Widgets made after the others (rows built when the data
// changes, a page made when first opened, a section added to a settings page, a ring's
// choices) would otherwise come last, after the footer.
void followReadingOrder(QWidget* window);

} // namespace plomvex
