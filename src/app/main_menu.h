#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

namespace plomvex {

// The program's menu actions. The dashboard window's menu bar holds all of them with
// their shortcuts; the tray icon's menu offers the program's own actions.
class MainMenu final : public QObject {
    Q_OBJECT
public:
    explicit MainMenu(QObject* parent = nullptr);

    // Fills a menu bar with the "PLOMVEX", "Edit" and "Window" menus.
    void fill(QMenuBar* bar) const;
    enum class HotKey { held, taken, none };
    // Names the global hot key beside "Show Clock", says that another program holds it, or
    // (a desktop without global hot keys) leaves it out.
    void setHotKey(HotKey state);
    // The tray icon's context menu (owned by the caller).
    QMenu* trayMenu() const;

    // Quit's key works in every window of the program: the status clock, a floating panel,
    // a sheet that blocks the dashboard behind it. The menu bar's shortcut reaches none of
    // them, so the key is taken from the application's events before a window sees it.
    bool eventFilter(QObject* watched, QEvent* event) override;

    QAction* about = nullptr;
    QAction* remindMe = nullptr;
    QAction* hide = nullptr;
    QAction* quit = nullptr;
    QAction* cut = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* selectAll = nullptr;
    QAction* closeWindow = nullptr;
    QAction* showDashboard = nullptr;
    QAction* showClock = nullptr;
};

} // namespace plomvex
