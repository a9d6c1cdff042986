#pragma once

#include "model/home_preferences.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace plomvex {

// The ember's flame-like body in a rectangle (y down): a rounded base at the bottom
// centre, a small left tip, a notch and the main tip up right. Scales with the rectangle.
QPainterPath emberOutline(const QRectF& rect);

// The drawn ember pet in a square of edge `side` centred on `centre`. `phase` is the
// animation time in seconds; `still` draws it without motion (no bob, sway or blink).
void paintEmberPet(QPainter& painter, const QPointF& centre, double side, double phase, bool still, bool attentive);

// The picture of a pet design, drawn by the program the first time it is asked for and
// kept for the process; none for the ember, which is always drawn.
const QImage* petImage(PetDesign design);

// The whole figure of the pet view in an area w x h: the design's picture (fit into
// 0.82 w x 0.64 h, swaying and bobbing) or, without one, the ember pet of edge
// 0.68 min(w, h). `t` is the animation time; `still` stops every motion.
void paintPetFigure(QPainter& painter, const QRectF& area, const QImage* picture, double t, bool still, bool attentive);

} // namespace plomvex
