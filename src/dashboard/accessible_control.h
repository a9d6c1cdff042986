#pragma once

#include <QAccessible>
#include <QString>

#include <functional>

class QWidget;

namespace plomvex {

// A widget we paint ourselves that acts on a click but is no button: it tells a screen
// reader what it is (`role`, e.g. a button or a link) and lets it press it (`press`, the
// same as the click). Tab reaches it, and Enter or Space presses it as on a button. Its
// name is the widget's accessible name, read live; one factory serves every such widget.
void makeAccessibleControl(QWidget* widget, QAccessible::Role role, std::function<void()> press);

} // namespace plomvex
