#include "app/main_menu.h"

#include "model/linux_wording.h"
#include "platform/global_hot_key.h"
#include "ui/sheets.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace plomvex {

namespace {

QAction* makeAction(QObject* parent, const QString& text, const QKeySequence& shortcut = {})
{
    auto* action = new QAction(text, parent);
    action->setShortcut(shortcut);
    return action;
}

// Edit commands go to the focused text field, as the responder chain does.
void sendToFocus(const char* slot)
{
    if (QWidget* focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, slot);
}

} // namespace

MainMenu::MainMenu(QObject* parent) : QObject(parent)
{
    about = makeAction(this, QStringLiteral("About PLOMVEX"));
    remindMe = makeAction(this, QStringLiteral("Remind Me"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    hide = makeAction(this, shown(wording::kHideProgram), QKeySequence(Qt::CTRL | Qt::Key_H));
    quit = makeAction(this, QStringLiteral("Quit PLOMVEX"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    cut = makeAction(this, QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    copy = makeAction(this, QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    paste = makeAction(this, QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    selectAll = makeAction(this, QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    closeWindow = makeAction(this, QStringLiteral("Close Window"), QKeySequence(Qt::CTRL | Qt::Key_W));
    showDashboard = makeAction(this, QStringLiteral("Show Dashboard"), QKeySequence(Qt::CTRL | Qt::Key_1));
    showClock = makeAction(this, QString(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_1));
    setHotKey(HotKey::held);

    connect(about, &QAction::triggered, this, [] {
        openAboutBox(QApplication::activeWindow());
    });
    connect(hide, &QAction::triggered, this, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                window->hide();
        }
    });
    connect(cut, &QAction::triggered, this, [] { sendToFocus("cut"); });
    connect(copy, &QAction::triggered, this, [] { sendToFocus("copy"); });
    connect(paste, &QAction::triggered, this, [] { sendToFocus("paste"); });
    connect(selectAll, &QAction::triggered, this, [] { sendToFocus("selectAll"); });
    connect(closeWindow, &QAction::triggered, this, [] {
        if (QWidget* window = QApplication::activeWindow())
            window->close();
    });
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    if (quit->shortcut().isEmpty() || pressed != quit->shortcut()[0])
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Claimed as a key press, so the menu bar's own shortcut never quits a second time.
        event->accept();
        return true;
    }
    if (!key->isAutoRepeat())
        quit->trigger();
    return true;
}

void MainMenu::setHotKey(HotKey state)
{
    // The global hot key opens the clock from anywhere, also where no tray shows the clock's
    // icon; without it, this item is the way left.
    const QString key = QLatin1String(kHotKeyName);
    switch (state) {
    case HotKey::held:
        showClock->setText(QStringLiteral("Show Clock (%1 anywhere)").arg(key));
        break;
    case HotKey::taken:
        showClock->setText(QStringLiteral("Show Clock (%1 is taken by another program)").arg(key));
        break;
    case HotKey::none:
        showClock->setText(QStringLiteral("Show Clock"));
        break;
    }
}

void MainMenu::fill(QMenuBar* bar) const
{
    QMenu* program = bar->addMenu(QStringLiteral("PLOMVEX"));
    program->addAction(about);
    program->addSeparator();
    program->addAction(remindMe);
    program->addSeparator();
    program->addAction(hide);
    program->addAction(quit);
    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    for (QAction* action : {cut, copy, paste, selectAll})
        edit->addAction(action);
    QMenu* window = bar->addMenu(QStringLiteral("Window"));
    for (QAction* action : {closeWindow, showDashboard, showClock})
        window->addAction(action);
}

QMenu* MainMenu::trayMenu() const
{
    auto* menu = new QMenu;
    menu->addAction(showDashboard);
    menu->addAction(showClock);
    menu->addAction(remindMe);
    menu->addSeparator();
    menu->addAction(about);
    menu->addAction(quit);
    return menu;
}

} // namespace plomvex
