#pragma once

#include <QByteArrayView>

namespace plomvex {

// Side of the grey reduction a frame is tested on, before any recognition is spent.
inline constexpr int kBlankProbeSide = 24;

// Whether a frame, reduced to kBlankProbeSide x kBlankProbeSide grey values, shows
// anything: its brightest and darkest values lie 12 or more levels apart. A frame
// of one colour is blank; so is a reduction of the wrong size (a frame that could not be drawn).
bool frameHasContent(QByteArrayView greyProbe);

} // namespace plomvex
