#include "ui/accessible_control.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QWidget>

namespace plomvex {

namespace {

constexpr const char* kRoleProperty = "plomvexAccessibleRole";

bool pressKey(const QKeyEvent* key, bool withSpace)
{
    const bool activates = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                           || key->key() == Qt::Key_Select || (withSpace && key->key() == Qt::Key_Space);
    return activates && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !key->isAutoRepeat();
}

// Holds the press action beside the widget, dying with it, and presses it when the widget
// has keyboard focus and Enter or Space is pressed, as on a button.
class PressHolder : public QObject {
public:
    PressHolder(std::function<void()> press, std::function<bool()> selected, QWidget* widget)
        : QObject(widget), press(std::move(press)), selected(std::move(selected))
    {
        setObjectName(QStringLiteral("plomvexAccessiblePress"));
        widget->installEventFilter(this);
    }
    std::function<void()> press;
    std::function<bool()> selected;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !pressKey(static_cast<QKeyEvent*>(event), true))
            return false;
        if (press && static_cast<QWidget*>(watched)->isEnabled())
            press();
        return true;
    }
};

// Clicks the button on Enter, at once, as a dialog's default button does; Space stays
// with the button, which shows itself down until the key is let go.
class EnterPresses : public QObject {
public:
    explicit EnterPresses(QAbstractButton* button) : QObject(button), button_(button)
    {
        setObjectName(QStringLiteral("plomvexEnterPresses"));
        button->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !pressKey(static_cast<QKeyEvent*>(event), false))
            return false;
        if (button_->isEnabled())
            button_->click();
        return true;
    }

private:
    QAbstractButton* button_;
};

class AccessibleControl : public QAccessibleWidget {
public:
    AccessibleControl(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (const PressHolder* holder = this->holder(); holder && holder->selected) {
            state.selectable = true;
            state.selected = holder->selected();
        }
        return state;
    }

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
        PressHolder* holder = this->holder();
        if (holder && holder->press && widget()->isEnabled())
            holder->press();
    }

private:
    PressHolder* holder() const
    {
        return widget()->findChild<PressHolder*>(QStringLiteral("plomvexAccessiblePress"), Qt::FindDirectChildrenOnly);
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

void makeAccessibleControl(QWidget* widget, QAccessible::Role role, std::function<void()> press,
                           std::function<bool()> selected)
{
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kRoleProperty, int(role));
    // Reached by Tab (and wearing the focus ring there), but a click does not take focus.
    widget->setFocusPolicy(Qt::TabFocus);
    new PressHolder(std::move(press), std::move(selected), widget);
    // An interface made earlier (setting a name makes one) would stay cached in its place.
    QAccessibleInterface* earlier = QAccessible::queryAccessibleInterface(widget);
    if (earlier && !dynamic_cast<AccessibleControl*>(earlier))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
}

void pressOnEnter(QAbstractButton* button)
{
    if (!button->findChild<EnterPresses*>(QStringLiteral("plomvexEnterPresses"), Qt::FindDirectChildrenOnly))
        new EnterPresses(button);
}

void makeKeyboardButton(QAbstractButton* button)
{
    button->setFocusPolicy(Qt::TabFocus);
    pressOnEnter(button);
}

} // namespace plomvex
