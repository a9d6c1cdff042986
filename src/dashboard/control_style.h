#pragma once

#include <QProxyStyle>

namespace plomvex {

// The program's widget style: Fusion, with the frames of check boxes and text fields
// drawn in a colour that stands out on the dark cards (Fusion derives them from the
// window colour, which leaves them all but invisible there). Disabled ones fade.
class ControlStyle : public QProxyStyle {
public:
    ControlStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace plomvex
