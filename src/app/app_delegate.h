#pragma once

#include "app/app_platform.h"
#include "app/delegate_hooks.h"
#include "app/floating_layer.h"
#include "engine/tracker.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QSystemTrayIcon;
class QMenu;
class QTimer;

namespace plomvex {

class MainMenu;

// The root of the running program: owns the one Tracker and ties it to the desktop
// (menus, tray icon, hot key, system events, the dashboard window, the panels and the
// 1-second tick). Main thread only.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickIntervalMs = 1000;
    // The whole quit, from telling every worker thread to stop to the last wait for
    // them, the data file's save included: well under a second, so a logout or a
    // service manager's stop never waits on us. A decode gives up within a few
    // milliseconds of being told; an engine or a device that does not is left behind.
    static constexpr int kQuitBoundMs = 500;

    AppDelegate(TrackerEnvironment environment, AppPlatform platform, FloatingLayerFactories panels,
                DashboardFactory dashboardFactory, DelegateHooks hooks, QObject* parent = nullptr);
    ~AppDelegate() override;

    Tracker& tracker() { return *tracker_; }

    // The launch sequence; `arguments` is the whole command line, program first.
    void applicationDidFinishLaunching(const QStringList& arguments);
    // The termination sequence; runs once, however the program ends.
    void applicationWillTerminate();
    // Quit from the menu, a termination signal or a shutdown: terminate, then leave the loop.
    void quit();

    void showDashboard();
    void showClock() { toggleStatusClock(); }
    void remindFromMenu();
    // `clickPointer`: where the pointer was when the tray icon was clicked. `hotKey` when
    // its key opened the clock: the clock then takes the keyboard.
    void toggleStatusClock(std::optional<QPoint> clickPointer = std::nullopt, GlobalHotKey* hotKey = nullptr);
    void onTick();

    // Called when the Tracker publishes a change of these fields.
    void createWorkChanged(bool createWork);
    void reminderDraftChanged(bool draftPresent);
    void contextQuestionChanged();
    // The user answered one of the program's notifications.
    void notificationResponded();
    // The status clock's new-work action.
    void newWork();

    bool inactive() const { return sleeping_ || screenLocked_ || sessionInactive_; }
    std::int64_t tickCount() const { return tickCount_; }
    QMainWindow* dashboard() const { return dashboard_; }
    QSystemTrayIcon* statusItem() const { return statusItem_; }
    bool terminated() const { return terminated_; }

private:
    void buildMenus();
    void installStatusItem();
    void updateStatusItem();
    void registerHotKey();
    bool hotKeyTaken() const;
    void installObservers();
    void removeObservers();
    void systemStateChanged();
    Action openDashboardCallback();
    void publishNow();
    void pauseForReason(EndReason reason);

    std::unique_ptr<Tracker> tracker_;
    AppPlatform platform_;
    FloatingLayerFactories panelFactories_;
    DashboardFactory dashboardFactory_;
    DelegateHooks hooks_;

    std::unique_ptr<StatusClockPanel> statusClock_;
    std::unique_ptr<FloatingClockPanel> clock_;
    std::unique_ptr<DesktopClockPanel> desktopClock_;
    std::unique_ptr<InactivityCheckPanel> inactivityPanel_;
    std::unique_ptr<TaskPromptPanel> taskPrompt_;
    MainMenu* menu_ = nullptr;
    QSystemTrayIcon* statusItem_ = nullptr;
    std::unique_ptr<QMenu> trayMenu_;
    QPointer<QMainWindow> dashboard_;
    QTimer* tick_ = nullptr;
    std::int64_t tickCount_ = 0;
    bool hotKeyRegistered_ = false;
    bool observing_ = false;
    bool sleeping_ = false;
    bool sessionInactive_ = false;
    bool screenLocked_ = false;
    bool terminated_ = false;
};

} // namespace plomvex
