#pragma once

#include <vector>

class QWidget;

namespace plomvex {

// The controls of `window` that Tab stops at, in reading order: the order its layouts
// place them (top to bottom, left to right), then the children a widget places itself,
// by where they lie. Parts that forward their focus to another widget are left out.
std::vector<QWidget*> tabStopsInReadingOrder(QWidget* window);

// Puts the window's focus chain in reading order. Widgets made after the others (rows
// built when the data changes, a page made when first opened, a section added to a
// settings page) would otherwise come last, after the footer.
void followReadingOrder(QWidget* window);

} // namespace plomvex
