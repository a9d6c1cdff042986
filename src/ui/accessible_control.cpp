#include "ui/accessible_control.h"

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

} // namespace

void pressOnEnter(QAbstractButton* button)
{
    if (!button->findChild<EnterPresses*>(QStringLiteral("plomvexEnterPresses"), Qt::FindDirectChildrenOnly))
        new EnterPresses(button, false);
}

void pressOnEnterAndSpace(QAbstractButton* button)
{
    new EnterPresses(button, true);
}

void makeKeyboardButton(QAbstractButton* button)
{
    button->setFocusPolicy(Qt::TabFocus);
    pressOnEnter(button);
}

} // namespace plomvex
