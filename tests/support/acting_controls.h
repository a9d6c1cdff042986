#pragma once

#include <QAccessible>
#include <QWidget>

namespace plomvex::test {

// Whether a screen reader would offer this node as something to press, pick or set.
inline bool actingRole(QAccessibleInterface* node)
{
    if (!node)
        return false;
    switch (node->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Dial:
        return true;
    default:
        break;
    }
    QAccessibleActionInterface* actions = node->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// A widget that shows the pointing hand takes clicks.
inline bool showsPointingHand(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
}

// Whether the user acts on this widget: by its role, or by the hand it shows a pointer.
inline bool actsForUser(QWidget* widget)
{
    return showsPointingHand(widget) || actingRole(QAccessible::queryAccessibleInterface(widget));
}

} // namespace plomvex::test
