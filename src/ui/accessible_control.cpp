#include "ui/accessible_control.h"

namespace plomvex {

void makeKeyboardButton(QAbstractButton* button)
{
    button->setFocusPolicy(Qt::TabFocus);
}

} // namespace plomvex
