#pragma once

#include "ui/control_style.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace plomvex::test {

// The program's own style for the length of a test: Enter pressing the focused control,
// the focus ring and the reading-order Tab all come from it.
class ProgramStyle {
public:
    ProgramStyle() : previous_(QApplication::style()->name()) { QApplication::setStyle(new ControlStyle); }
    ~ProgramStyle() { QApplication::setStyle(QStyleFactory::create(previous_)); }
    ProgramStyle(const ProgramStyle&) = delete;
    ProgramStyle& operator=(const ProgramStyle&) = delete;

private:
    QString previous_;
};

} // namespace plomvex::test
