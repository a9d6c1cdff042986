#pragma once

#include <QAbstractButton>

namespace plomvex {

// A button we paint ourselves: Tab reaches it and it wears the focus ring there, but a
// click does not take the focus from where the user was. Space presses it as on any
// button; Enter presses it through the application's rule for the focused control.
void makeKeyboardButton(QAbstractButton* button);

} // namespace plomvex
