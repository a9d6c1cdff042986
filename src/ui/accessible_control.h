#pragma once

#include <QAccessible>
#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;

namespace plomvex {

// A widget we paint ourselves that acts on a click but is no button: it tells a screen
// reader what it is (`role`, e.g. a button, a link or a tab) and lets it press it
// (`press`, the same as the click). Tab reaches it, and Enter or Space presses it as on a
// button. Its name is the widget's accessible name, read live; one factory serves every
// such widget. A tab says whether it is the chosen one through `selected`.
void makeAccessibleControl(QWidget* widget, QAccessible::Role role, std::function<void()> press,
                           std::function<bool()> selected = {});

// A button we paint ourselves: Tab reaches it and it wears the focus ring there, but a
// click does not take the focus from where the user was. Space presses it as on any
// button, and so does Enter (Qt's own buttons leave Enter to a dialog's default button).
void makeKeyboardButton(QAbstractButton* button);

// Enter and Return press the button as Space does.
void pressOnEnter(QAbstractButton* button);

} // namespace plomvex
