#include "dashboard/accessible_control.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QWidget>

namespace plomvex {

namespace {

constexpr const char* kRoleProperty = "plomvexAccessibleRole";

// Holds the press action beside the widget, dying with it, and presses it when the widget
// has keyboard focus and Enter or Space is pressed, as on a button.
class PressHolder : public QObject {
public:
    PressHolder(std::function<void()> press, QWidget* widget) : QObject(widget), press(std::move(press))
    {
        setObjectName(QStringLiteral("plomvexAccessiblePress"));
        widget->installEventFilter(this);
    }
    std::function<void()> press;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool activates = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                               || key->key() == Qt::Key_Space || key->key() == Qt::Key_Select;
        if (!activates || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
            return false;
        if (press && static_cast<QWidget*>(watched)->isEnabled())
            press();
        return true;
    }
};

class AccessibleControl : public QAccessibleWidget {
public:
    AccessibleControl(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QStringList actionNames() const override
    {
        return QStringList {pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        auto* holder = widget()->findChild<PressHolder*>(QStringLiteral("plomvexAccessiblePress"),
                                                        Qt::FindDirectChildrenOnly);
        if (holder && holder->press && widget()->isEnabled())
            holder->press();
    }
};

QAccessibleInterface* controlFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new AccessibleControl(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
}

} // namespace

void makeAccessibleControl(QWidget* widget, QAccessible::Role role, std::function<void()> press)
{
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kRoleProperty, int(role));
    // Reached by Tab (and wearing the focus ring there), but a click does not take focus.
    widget->setFocusPolicy(Qt::TabFocus);
    new PressHolder(std::move(press), widget);
    // An interface made earlier (setting a name makes one) would stay cached in its place.
    QAccessibleInterface* earlier = QAccessible::queryAccessibleInterface(widget);
    if (earlier && !dynamic_cast<AccessibleControl*>(earlier))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
}

} // namespace plomvex
