#include "ui/painted_control.h"

#include <QAccessibleWidget>
#include <QKeyEvent>

namespace plomvex {

namespace {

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
}

void PaintedControl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        click();
    event->accept();
}

void PaintedControl::paintEvent(QPaintEvent*)
{
    // Drawn by what it holds, or by the subclass.
}

} // namespace plomvex
