#include "app/app_delegate.h"

#include "app/app_glyph.h"
#include "app/launch_options.h"
#include "app/main_menu.h"
#include "app/status_item_content.h"
#include "app/tick_cadence.h"
#include "platform/global_hot_key.h"
#include "platform/notification_responses.h"
#include "platform/single_instance.h"
#include "platform/tray_hosts.h"
#include "platform/system_events.h"
#include "platform/termination_requests.h"
#include "ui/palette.h"
#include "ui/program_accent.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

namespace plomvex {

namespace {
constexpr QSize kDashboardSize {1000, 690};
constexpr QSize kDashboardMinimumSize {862, 590};
} // namespace

AppDelegate::AppDelegate(TrackerEnvironment environment, AppPlatform platform, FloatingLayerFactories panels,
                         DashboardFactory dashboardFactory, DelegateHooks hooks, QObject* parent)
    : QObject(parent),
      tracker_(std::make_unique<Tracker>(std::move(environment))),
      platform_(std::move(platform)),
      panelFactories_(std::move(panels)),
      dashboardFactory_(std::move(dashboardFactory)),
      hooks_(std::move(hooks))
{
}

AppDelegate::~AppDelegate()
{
    if (dashboard_)
        delete dashboard_.data();
}

Action AppDelegate::openDashboardCallback()
{
    return [self = QPointer<AppDelegate>(this)] {
        if (self)
            self->showDashboard();
    };
}

void AppDelegate::publishNow()
{
    tracker_->setNow(tracker_->clock().now());
}

void AppDelegate::applicationDidFinishLaunching(const QStringList& arguments)
{
    Clock& clock = tracker_->clock();
    bool resumed = false;
    if (const std::optional<QUuid> session = continueAfterUpdateSession(arguments))
        resumed = tracker_->continueAfterUpdate(*session, clock.now());

    buildMenus();
    // The accent the user chose reaches what no window root does (pop-ups, the focus ring,
    // widgets staged in a graphics scene) from the launch on and at once when changed.
    const auto followAccent = [this] { setProgramAccent(accentColor(accentChoice(tracker_->data()))); };
    connect(tracker_.get(), &Tracker::dataChanged, this, followAccent);
    followAccent();

    if (panelFactories_.statusClock) {
        QPointer<AppDelegate> self(this);
        statusClock_ = panelFactories_.statusClock(
            *tracker_, openDashboardCallback(),
            [self] {
                if (self)
                    self->newWork();
            },
            [self] {
                if (self)
                    self->remindFromMenu();
            });
    }
    // The hot key first, so the no-tray line can say whether it is there to open the clock.
    registerHotKey();
    installStatusItem();
    installObservers();
    connect(tracker_.get(), &Tracker::createWorkChanged, this, [this] { createWorkChanged(tracker_->createWork()); });
    createWorkChanged(tracker_->createWork());
    connect(tracker_.get(), &Tracker::reminderDraftChanged, this,
            [this] { reminderDraftChanged(tracker_->reminderDraft().has_value()); });

    if (platform_.notificationResponses)
        connect(platform_.notificationResponses, &NotificationResponses::responded, this,
                &AppDelegate::notificationResponded);
    if (platform_.singleInstance)
        connect(platform_.singleInstance, &SingleInstance::showRequested, this, &AppDelegate::showDashboard);
    if (platform_.terminationRequests)
        connect(platform_.terminationRequests, &TerminationRequests::requested, this, &AppDelegate::quit);
    // Any other way out of the event loop still runs the termination sequence.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);

    if (panelFactories_.floatingClock)
        clock_ = panelFactories_.floatingClock(*tracker_, openDashboardCallback(), [self = QPointer<AppDelegate>(this)] {
            if (self)
                self->remindFromMenu();
        });
    if (panelFactories_.desktopClock)
        desktopClock_ = panelFactories_.desktopClock(*tracker_);
    if (panelFactories_.inactivityPanel)
        inactivityPanel_ = panelFactories_.inactivityPanel(*tracker_);
    if (panelFactories_.taskPrompt)
        taskPrompt_ = panelFactories_.taskPrompt(*tracker_);
    connect(tracker_.get(), &Tracker::contextQuestionChanged, this, &AppDelegate::contextQuestionChanged);
    contextQuestionChanged();

    if (clock_)
        clock_->refresh();
    tracker_->verification().refreshPermissions();
    // Coming back to the front may follow a change of the permissions elsewhere.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            tracker_->verification().refreshPermissions();
    });
    tracker_->evaluate(clock.now(), true);
    if (tracker_->homeClockPreferences().enabled)
        tracker_->refreshHomeQuote(clock.uptime());
    if (desktopClock_)
        desktopClock_->update(inactive(), clock.uptime());
    tracker_->writeFocusBlockerState(false);
    if (hooks_.startPhoneLinkIfPaired)
        hooks_.startPhoneLinkIfPaired();

    tick_ = new QTimer(this);
    tick_->setInterval(kTickIntervalMs);
    tick_->setTimerType(Qt::CoarseTimer);
    connect(tick_, &QTimer::timeout, this, &AppDelegate::onTick);
    tick_->start();

    // A data file that could not be read says nothing about the set-up; its error is what
    // the dashboard shows.
    tracker_->setShowSetup(!tracker_->readFailed() && !tracker_->data().onboarded.value_or(false));
    if (!resumed)
        showDashboard();
}

void AppDelegate::buildMenus()
{
    menu_ = new MainMenu(this);
    connect(menu_->remindMe, &QAction::triggered, this, &AppDelegate::remindFromMenu);
    connect(menu_->quit, &QAction::triggered, this, &AppDelegate::quit);
    connect(menu_->showDashboard, &QAction::triggered, this, &AppDelegate::showDashboard);
    connect(menu_->showClock, &QAction::triggered, this, &AppDelegate::showClock);
}

void AppDelegate::installStatusItem()
{
    if (statusItem_)
        return;
    if (!platform_.trayAvailable) {
        if (hotKeyRegistered_)
            qInfo("No system tray: the status clock opens with %s, the dashboard by launching PLOMVEX again.",
                  kHotKeyName);
        else
            qWarning("No system tray, and %s %s: the status clock opens from the dashboard's Window menu "
                     "(Show Clock, Ctrl+Shift+1), the dashboard by launching PLOMVEX again.",
                     kHotKeyName, hotKeyTaken() ? "is taken by another program" : "is not offered by this desktop");
        if (platform_.trayHosts) {
            // A panel that starts after us still gets the icon.
            connect(platform_.trayHosts, &TrayHosts::appeared, this, [this] {
                platform_.trayAvailable = true;
                installStatusItem();
            }, Qt::SingleShotConnection);
        }
        return;
    }
    statusItem_ = new QSystemTrayIcon(this);
    trayMenu_.reset(menu_->trayMenu());
    statusItem_->setContextMenu(trayMenu_.get());
    connect(statusItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            toggleStatusClock(QCursor::pos());
    });
    connect(tracker_.get(), &Tracker::dataChanged, this, &AppDelegate::updateStatusItem);
    updateStatusItem();
    statusItem_->show();
}

void AppDelegate::updateStatusItem()
{
    if (!statusItem_)
        return;
    const StatusItemContent content = statusItemContent(tracker_->data());
    statusItem_->setToolTip(content.toolTip);
    const QColor tint = QApplication::palette().color(QPalette::WindowText);
    const qreal ratio = qApp->devicePixelRatio();
    statusItem_->setIcon(QIcon(QPixmap::fromImage(statusItemImage(content.activeDot, tint, ratio))));
}

void AppDelegate::registerHotKey()
{
    if (!platform_.hotKey) {
        menu_->setHotKey(MainMenu::HotKey::none);
        return;
    }
    hotKeyRegistered_ = platform_.hotKey->registerHotKey();
    menu_->setHotKey(hotKeyRegistered_ ? MainMenu::HotKey::held
                     : hotKeyTaken()   ? MainMenu::HotKey::taken
                                       : MainMenu::HotKey::none);
    if (!hotKeyRegistered_) {
        if (hotKeyTaken())
            qWarning("%s is taken by another program, so PLOMVEX has no hot key: the status clock opens from the "
                     "tray icon, where there is one, and from the dashboard's Window menu (Show Clock, Ctrl+Shift+1).",
                     kHotKeyName);
        return;
    }
    // Queued, so the press is handled after the event that delivered it.
    // The clock opened by the key takes the keyboard: the user's hands are on it.
    connect(platform_.hotKey, &GlobalHotKey::pressed, this,
            [this] { toggleStatusClock(std::nullopt, platform_.hotKey); }, Qt::QueuedConnection);
}

bool AppDelegate::hotKeyTaken() const
{
    return platform_.hotKey && platform_.hotKey->available() && !hotKeyRegistered_;
}

void AppDelegate::installObservers()
{
    for (SystemEvents* events : platform_.systemEvents) {
        connect(events, &SystemEvents::willSleep, this, [this] {
            sleeping_ = true;
            systemStateChanged();
        });
        connect(events, &SystemEvents::didWake, this, [this] {
            sleeping_ = false;
            systemStateChanged();
        });
        connect(events, &SystemEvents::sessionActiveChanged, this, [this](bool active) {
            sessionInactive_ = !active;
            systemStateChanged();
        });
        connect(events, &SystemEvents::screenLockedChanged, this, [this](bool locked) {
            screenLocked_ = locked;
            // While locked the front application is the login window, so no check reads
            // the lock screen as work.
            tracker_->setSessionLocked(locked);
            systemStateChanged();
        });
        connect(events, &SystemEvents::shutdownRequested, this, &AppDelegate::quit);
        events->start();
    }
    observing_ = true;
}

void AppDelegate::removeObservers()
{
    if (!observing_)
        return;
    for (SystemEvents* events : platform_.systemEvents) {
        events->stop();
        disconnect(events, nullptr, this, nullptr);
    }
    observing_ = false;
}

void AppDelegate::pauseForReason(EndReason reason)
{
    const std::optional<bool> pauseOnSystemEvents = tracker_->accountabilityPreferences().pauseOnSystemEvents;
    if (pauseOnSystemEvents.value_or(true) && tracker_->activeItem())
        tracker_->pauseActive(reason, true, tracker_->clock().now(), false);
}

void AppDelegate::systemStateChanged()
{
    const bool nowInactive = inactive();
    if (nowInactive)
        pauseForReason(EndReason::sleep);
    tracker_->verification().setSuspended(nowInactive);
    if (desktopClock_)
        desktopClock_->update(nowInactive, tracker_->clock().uptime());
    if (taskPrompt_)
        taskPrompt_->update(nowInactive);
}

void AppDelegate::onTick()
{
    ++tickCount_;
    const TrackingData& data = tracker_->data();
    const TickPlan plan = planTick(tickCount_, data.active.has_value(), data.switchHolds.has_value());
    if (plan.publishNow)
        publishNow();
    if (plan.evaluate)
        tracker_->evaluate(tracker_->clock().now(), dashboard_ && dashboard_->isVisible());
    if (clock_)
        clock_->refresh();
    const double uptime = tracker_->clock().uptime();
    if (tracker_->homeClockPreferences().enabled || tracker_->homeQuote())
        tracker_->refreshHomeQuote(uptime);
    if (desktopClock_)
        desktopClock_->update(inactive(), uptime);
    if (inactivityPanel_)
        inactivityPanel_->update();
    if (taskPrompt_)
        taskPrompt_->update(inactive());
    if (plan.phoneAndLease) {
        if (hooks_.sendPhoneClock)
            hooks_.sendPhoneClock();
        const TrackingData& current = tracker_->data();
        if (current.focusBlocker && current.focusBlocker->enabled && current.active)
            tracker_->writeFocusBlockerState(false);
    }
}

void AppDelegate::toggleStatusClock(std::optional<QPoint> clickPointer, GlobalHotKey* hotKey)
{
    publishNow();
    // Under the status item where it is on a screen, at the pointer for a click on an icon
    // whose place is unknown; else (the hot key) at the clock's fixed place, clear of the
    // floating clock, the same at every opening.
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->geometry());
    const QRect icon = statusItem_ && statusItem_->isVisible() ? statusItem_->geometry() : QRect();
    const QRect anchor = statusClockAnchor(icon, screens, clickPointer);
    if (statusClock_)
        statusClock_->show(anchor, clock_ && anchor.isNull() ? clock_->frames() : std::vector<QRect>(), hotKey);
}

void AppDelegate::showDashboard()
{
    if (statusClock_)
        statusClock_->hide();
    publishNow();
    if (!dashboard_) {
        dashboard_ = dashboardFactory_ ? dashboardFactory_(*tracker_) : nullptr;
        if (!dashboard_) {
            dashboard_ = new QMainWindow;
            dashboard_->resize(kDashboardSize);
            dashboard_->setMinimumSize(kDashboardMinimumSize);
        }
        dashboard_->setWindowTitle(QStringLiteral("PLOMVEX"));
        menu_->fill(dashboard_->menuBar());
    }
    dashboard_->show();
    dashboard_->setWindowState(dashboard_->windowState() & ~Qt::WindowMinimized);
    dashboard_->raise();
    dashboard_->activateWindow();
    // A sheet open on the dashboard holds its input: it comes forward over the window.
    for (QDialog* sheet : dashboard_->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (sheet->isVisible() && sheet->windowModality() != Qt::NonModal) {
            sheet->raise();
            sheet->activateWindow();
        }
    }
}

void AppDelegate::remindFromMenu()
{
    if (hooks_.prepareReminder)
        hooks_.prepareReminder(true);
}

void AppDelegate::createWorkChanged(bool createWork)
{
    if (createWork)
        QTimer::singleShot(0, this, &AppDelegate::showDashboard);
}

void AppDelegate::reminderDraftChanged(bool draftPresent)
{
    if (draftPresent)
        QTimer::singleShot(0, this, &AppDelegate::showDashboard);
}

void AppDelegate::contextQuestionChanged()
{
    QTimer::singleShot(0, this, [this] {
        if (taskPrompt_)
            taskPrompt_->update(inactive());
    });
}

void AppDelegate::notificationResponded()
{
    tracker_->setShowReminders(true);
    showDashboard();
}

void AppDelegate::newWork()
{
    showDashboard();
    tracker_->setCreateWork(true);
}

void AppDelegate::applicationWillTerminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    const QDeadlineTimer deadline(kQuitBoundMs);
    // Decodes and analyses wind down while the data file is saved.
    if (hooks_.stopWork)
        hooks_.stopWork(QDeadlineTimer(0));
    if (tick_)
        tick_->stop();
    tracker_->writeFocusBlockerState(true);
    if (statusClock_)
        statusClock_->hide();
    // Closed now, the window keeps its size and place (it saves them as it hides) even
    // when the quit ends without its teardown.
    if (dashboard_)
        dashboard_->hide();
    if (hotKeyRegistered_ && platform_.hotKey) {
        platform_.hotKey->unregisterHotKey();
        disconnect(platform_.hotKey, nullptr, this, nullptr);
        hotKeyRegistered_ = false;
    }
    removeObservers();
    const std::optional<bool> pauseOnSystemEvents = tracker_->accountabilityPreferences().pauseOnSystemEvents;
    if (pauseOnSystemEvents.value_or(true) && tracker_->activeItem())
        tracker_->pauseActive(EndReason::quit, true, tracker_->clock().now(), false);
    else
        tracker_->flushInferredEvidence();
    if (hooks_.stopWork)
        hooks_.stopWork(deadline);
}

void AppDelegate::quit()
{
    applicationWillTerminate();
    QCoreApplication::quit();
}

} // namespace plomvex
