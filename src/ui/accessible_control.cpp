#include "ui/accessible_control.h"

#include <QAccessibleWidget>
#include <QKeyEvent>

namespace plomvex {

namespace {

bool pressKey(const QKeyEvent* key, bool withSpace)
{
    const bool activates = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                           || key->key() == Qt::Key_Select || (withSpace && key->key() == Qt::Key_Space);
    return activates && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !key->isAutoRepeat();
}

// Clicks the button on Enter, at once, as a dialog's default button does. Space stays
// with a button that shows itself down until the key is let go; a painted control, which
// draws no pressed look, acts on Space at once too.
class EnterPresses : public QObject {
public:
    EnterPresses(QAbstractButton* button, bool withSpace) : QObject(button), button_(button), withSpace_(withSpace)
    {
        setObjectName(QStringLiteral("plomvexEnterPresses"));
        button->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !pressKey(static_cast<QKeyEvent*>(event), withSpace_))
            return false;
        if (button_->isEnabled())
            button_->click();
        return true;
    }

private:
    QAbstractButton* button_;
    bool withSpace_;
};

// What a screen reader is told of a painted control: its role, a tab's chosen state, and
// the press action, which clicks it.
class PaintedControlInterface : public QAccessibleWidget {
public:
    explicit PaintedControlInterface(PaintedControl* control) : QAccessibleWidget(control, control->accessibleRole()) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (const std::optional<bool> selected = control()->selectedState()) {
            state.selectable = true;
            state.selected = *selected;
        }
        return state;
    }

    QStringList actionNames() const override
    {
        if (!pressable())
            return QAccessibleWidget::actionNames();
        return QStringList {pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (pressable() && control()->isEnabled())
            control()->click();
    }

private:
    // A control only drawn (a picture) offers nothing to press.
    bool pressable() const { return role() != QAccessible::Graphic && role() != QAccessible::StaticText; }
    PaintedControl* control() const { return static_cast<PaintedControl*>(widget()); }
};

QAccessibleInterface* paintedControlFactory(const QString&, QObject* object)
{
    if (auto* control = qobject_cast<PaintedControl*>(object))
        return new PaintedControlInterface(control);
    return nullptr;
}

} // namespace

PaintedControl::PaintedControl(QAccessible::Role role, QWidget* parent) : QAbstractButton(parent), role_(role)
{
    static const bool installed = [] {
        QAccessible::installFactory(paintedControlFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Laid out as the plain widget it is drawn as, not as a push button.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::TabFocus);
    new EnterPresses(this, true);
}

void PaintedControl::paintEvent(QPaintEvent*)
{
    // Drawn by what it holds, or by the subclass.
}

void pressOnEnter(QAbstractButton* button)
{
    if (!button->findChild<EnterPresses*>(QStringLiteral("plomvexEnterPresses"), Qt::FindDirectChildrenOnly))
        new EnterPresses(button, false);
}

void makeKeyboardButton(QAbstractButton* button)
{
    button->setFocusPolicy(Qt::TabFocus);
    pressOnEnter(button);
}

} // namespace plomvex
