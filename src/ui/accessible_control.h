#pragma once

#include <QAbstractButton>

namespace plomvex {

// A button we paint ourselves: Tab reaches it and it wears the focus ring there, but a
// click does not take the focus from where the user was. Space presses it as on any
// button, and so does Enter (Qt's own buttons leave Enter to a dialog's default button).
void makeKeyboardButton(QAbstractButton* button);

// Enter and Return press the button as Space does.
void pressOnEnter(QAbstractButton* button);

// Enter, Return and Space press the button at once, for a control that draws no pressed
// look.
void pressOnEnterAndSpace(QAbstractButton* button);

} // namespace plomvex
