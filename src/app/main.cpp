#include "app/vision_engines.h"
#include "app/app_delegate.h"
#include "app/launch_options.h"
#include "app/app_glyph.h"
#include "app/panel_factories.h"
#include "app/startup_environment.h"
#include "dashboard/dashboard_wordmark.h"
#include "ui/control_style.h"
#include "dashboard/dashboard_window.h"
#include "ui/palette.h"
#include "dashboard/record_pages.h"
#include "home/home_clock_controls.h"
#include "home/home_settings_view.h"
#include "dashboard/work_settings_page.h"
#include "home/home_wallpapers.h"
#include "home/wallpaper_images.h"
#include "home/work_home.h"
#include "link/desktop_link.h"
#include "pages/captures_page.h"
#include "pages/planning_pages.h"
#include "pages/activity_page.h"
#include "pages/companion_page.h"
#include "panels/check_in_notice.h"
#include "panels/floating_settings_view.h"
#include "panels/panel_window.h"
#include "ui/work_choices.h"
#include "platform/pictures/picture_handover.h"
#include "platform/screen_capture.h"
#include "platform/linux/dbus/avahi_service_advertiser.h"
#include "pages/reminder_composer.h"
#include "pages/reminders_view.h"
#include "platform/linux/dbus/freedesktop_file_manager.h"
#include "platform/linux/system/qt_secret_clipboard.h"
#include "platform/linux/keyring/secret_service_pairing_store.h"
#include "platform/linux/dbus/status_notifier_hosts.h"
#include "platform/linux/system/phone_address_file.h"
#include "platform/linux/link/tcp_link_network.h"
#include "platform/linux/reader/sandboxed_picture_reader.h"
#include "blocker/native_host_installer.h"
#include "engine/atomic_file.h"
#include "engine/data_file_location.h"
#include "platform/linux/notifications/freedesktop_notification_responses.h"
#include "platform/linux/notifications/freedesktop_reminder_notifications.h"
#include "platform/linux/dbus/geoclue_location_provider.h"
#include "platform/linux/system/local_socket_single_instance.h"
#include "platform/linux/dbus/mpris_music_player.h"
#include "platform/linux/system/desktop_entries.h"
#include "platform/linux/dbus/logind_system_events.h"
#include "platform/linux/dbus/portal_motion_setting.h"
#include "platform/linux/system/posix_termination_requests.h"
#include "platform/linux/dbus/screensaver_system_events.h"
#include "platform/linux/system/system_clock.h"
#include "platform/linux/session/session_platform.h"
#include "platform/linux/x11/x11_panel_windows.h"
#include "platform/linux/system/journal_system_log.h"
#include "platform/linux/system/recorded_privacy_settings.h"
#include "platform/linux/system/unavailable_task_title_model.h"
#include "platform/linux/wayland/portal_screen_cast.h"
#include "platform/linux/x11/x11_window_picker.h"
#include "platform/threads/owned_pool.h"
#include "platform/threads/qt_delayed_calls.h"
#include "reminders/reminders.h"

#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>
#include <QPainter>
#include <QProcessEnvironment>
#include <QSystemTrayIcon>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <memory>

namespace {

QIcon applicationIcon()
{
    QIcon icon;
    for (int side : {16, 32, 64, 128, 256}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1c, 0x1c, 0x1e));
        painter.drawRoundedRect(QRectF(0, 0, side, side), side * 0.22, side * 0.22);
        plomvex::Dashboard::drawAppGlyph(painter, QColor(0xff, 0x8a, 0x3d), QRectF(side * 0.18, side * 0.18, side * 0.64, side * 0.64));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// PLOMVEX_LINK_PORT fixes the phone link's TCP port (for a phone given the address by
// hand, or a firewall rule); otherwise the system picks a free one.
std::optional<std::uint16_t> linkPort(const QProcessEnvironment& environment)
{
    bool ok = false;
    const uint port = environment.value(QStringLiteral("PLOMVEX_LINK_PORT")).toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return std::uint16_t(port);
}

// Test seam, for the test of a quit asked for while Qt starts: with
// PLOMVEX_TEST_HOLD_BEFORE_QUIT_HANDLER=1 (that value alone) the launch stops here, says
// so on standard output and goes on once its standard input is closed (also when the
// test that started it is gone). SIGTERM and SIGHUP stay held and not yet caught, as the
// test needs them; SIGINT is let through meanwhile with its default action, so a Ctrl-C
// in a terminal that set the variable by mistake still ends the launch.
void holdBeforeQuitHandlerForTest(const sigset_t& quitSignals)
{
    if (qgetenv("PLOMVEX_TEST_HOLD_BEFORE_QUIT_HANDLER") != "1")
        return;
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
    std::fputs("holding the quit signals\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace plomvex;

    // The signals that ask for a quit are held from the first line until their handler is in
    // place: one that comes while Qt starts then waits for the handler instead of killing the
    // program. Threads started meanwhile keep them held, so they reach the main thread.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    for (const int quitSignal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&quitSignals, quitSignal);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);

    // The command line is answered before anything else: help, the version and a mistake
    // without a display, and before the data folder, the one-copy lock or the log are
    // touched.
    QApplication::setApplicationName(QStringLiteral("PLOMVEX"));
    QApplication::setApplicationVersion(QStringLiteral(PLOMVEX_VERSION));
    QStringList arguments;
    for (int at = 0; at < argc; ++at)
        arguments.append(QString::fromLocal8Bit(argv[at]));
    if (const std::optional<CommandLineAnswer> answer = answerCommandLine(arguments)) {
        std::fputs(qPrintable(answer->text), answer->mistake ? stderr : stdout);
        return answer->exitCode();
    }

    // Qt ends the process with an abort when it finds no display to open: a launch from a
    // terminal outside the desktop session, or from an autostart run before it, says why.
    if (const std::optional<QString> missing = missingDisplay(QProcessEnvironment::systemEnvironment(), arguments)) {
        std::fputs(qPrintable(*missing), stderr);
        return 1;
    }

    StartupEnvironment startupEnvironment;
    preferXWaylandForPanels(startupEnvironment);
    QApplication app(argc, argv);
    startupEnvironment.restore();
    // Qt's decode limit is one for the whole process: set here, before any thread reads.
    setImageAllocationLimit();
    // Every picture from a file or from outside is decoded by the sandboxed reader
    // processes, never in the program.
    setProgramPictureReader(&SandboxedPictureReader::kept());
    // The pages draw their own dark look; Fusion keeps native themes from mixing in.
    QApplication::setStyle(new ControlStyle);
    // Menus and dialogs are windows of their own and follow the application's palette,
    // so they take the dashboard's dark look from here.
    QApplication::setPalette(darkPalette(accentColor(AccentChoice::ember)));
    QApplication::setOrganizationName(QStringLiteral("PLOMVEX"));
    QApplication::setDesktopFileName(QStringLiteral("plomvex"));
    QApplication::setQuitOnLastWindowClosed(false); // closing the dashboard leaves it running
    QApplication::setWindowIcon(applicationIcon());

    holdBeforeQuitHandlerForTest(quitSignals);

    // Caught from here on: a quit asked for in the first moments of a launch waits for the
    // event loop and ends the program as any other quit does.
    PosixTerminationRequests terminationRequests;
    pthread_sigmask(SIG_UNBLOCK, &quitSignals, nullptr);

    const QString dataFile = chooseDataFile(QProcessEnvironment::systemEnvironment(), defaultDataFileURL());

    // Two copies on one data file would overwrite each other's sessions, also when they
    // reach it by different paths (a linked folder), so the key is the file reached.
    LocalSocketSingleInstance instance(LocalSocketSingleInstance::keyForDataFile(resolvedFilePath(dataFile)));
    if (!instance.claim()) {
        if (!instance.claimFailure().isEmpty()) {
            qCritical("%s", qPrintable(instance.claimFailure()));
            if (QGuiApplication::platformName() != QLatin1String("offscreen")) // a screen to show it on
                QMessageBox::critical(nullptr, QStringLiteral("PLOMVEX"), instance.claimFailure());
            return 1;
        }
        if (!instance.askRunningCopyToShow())
            qWarning("PLOMVEX is already running on %s but did not answer.", qPrintable(dataFile));
        return 0;
    }
    // With the lock held no other copy is writing: what a killed save left is litter,
    // of the data file and of the reminder notifications' store beside it.
    if (instance.holdsLock()) {
        removeStaleTemporaryFiles(dataFile);
        removeStaleTemporaryFiles(FreedesktopReminderNotifications::storeFileFor(dataFile));
        removeStaleTemporaryFiles(PhoneAddressFile::fileFor(dataFile));
    }
    // The browser extension's host, once set up, reaches the browsers installed or first
    // started since, and names this program's host again after a move or an update.
    if (const Outcome<QStringList> refreshed = refreshNativeMessagingHost(defaultNativeHostLocations()); !refreshed)
        qWarning("The browser extension's host could not be set up again: %s", qPrintable(refreshed.error()));
    else if (!refreshed.value().isEmpty())
        qInfo("The browser extension's host was set up for %s.", qPrintable(refreshed.value().join(QStringLiteral(", "))));

    SystemClock clock;
    // X11's services or the Wayland compositor's, decided once from the session.
    SessionPlatform session(DesktopSession::detect(QProcessEnvironment::systemEnvironment()), clock,
                            QDBusConnection::sessionBus(), QGuiApplication::desktopFileName(),
                            PortalScreenCast::tokenFileFor(dataFile));
    GeoClueLocationProvider location(QDBusConnection::systemBus(), clock);
    LogindSystemEvents logind(QDBusConnection::systemBus(), LogindSystemEvents::currentSessionID());
    ScreenSaverSystemEvents screenSaver(QDBusConnection::sessionBus());
    FreedesktopNotificationResponses notifications(QDBusConnection::sessionBus());

    TrackerEnvironment environment {clock, dataFile};
    environment.floatingTimerOnlyDefault = readFloatingTimerOnlyDefault();
    environment.foregroundApps = &session.foregroundApps();
    environment.inputEvents = &session.inputEvents();
    environment.serviceSources = session.sources();
    environment.locationProvider = &location;
    // Calls timed on the main thread's event loop: the tracker's and the text engine's
    // idle release.
    QtDelayedCalls mainThreadCalls;
    environment.delayedCalls = &mainThreadCalls;
    LazyTextRecognizer textRecognizer(clock, mainThreadCalls);
    X11WindowPicker windowPicker(qint32(QCoreApplication::applicationPid()));
    UnavailableTaskTitleModel taskTitleModel;
    JournalSystemLog screenLog(kScreenLogSubsystem, kScreenLogCategory);
    RecordedPrivacySettings privacySettings;
    environment.screenCapture = &session.screenCapture();
    environment.textRecognizer = &textRecognizer;
    environment.windowPicker = &windowPicker;
    environment.taskTitleModel = &taskTitleModel;
    environment.screenLog = &screenLog;
    environment.privacySettings = &privacySettings;
    SecretServicePairingStore pairingStore;
    const QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    // PLOMVEX_KEYRING_CALL_BOUND_MS shortens how long a keyring call goes unanswered (an
    // unlock prompt left open), for trying what the program does then without waiting
    // minutes.
    if (const int bound = processEnvironment.value(QStringLiteral("PLOMVEX_KEYRING_CALL_BOUND_MS")).toInt(); bound > 0)
        pairingStore.setCallBound(std::chrono::milliseconds(bound));
    // PLOMVEX_CAMERA_IMAGES names pictures (a printf-style pattern such as
    // /tmp/desk%02d.png) read in turn instead of the camera device, for trying the camera
    // checks on a machine without one.
    LazyCamera camera(processEnvironment.value(QStringLiteral("PLOMVEX_CAMERA_IMAGES")));
    LazyFrameDetectors frameDetectors;
    environment.camera = &camera;
    environment.frameDetectors = &frameDetectors;
    // Animations follow the desktop's own animation setting.
    PortalMotionSetting motionSetting(QDBusConnection::sessionBus());
    environment.motionSetting = &motionSetting;
    const bool customDataFile = processEnvironment.contains(QStringLiteral("PLOMVEX_DATA_FILE"));
    const LinkPlatform linkPlatform {
        // Each handshake holds a socket, and the usual soft limit of 1,024 open files
        // would leave the link a fraction of its places: it is raised once the link
        // listens, and the places fit what it then allows.
        [] { return std::make_unique<TcpLinkNetwork>(kOpenFilesWanted); },
        [] { return std::make_unique<AvahiServiceAdvertiser>(QDBusConnection::systemBus()); },
        linkPort(processEnvironment),
        &localLinkAddresses,
    };
    // The phone's last addresses, kept with the pairing beside the data file.
    PhoneAddressFile phoneAddresses(PhoneAddressFile::fileFor(dataFile));
    environment.makePhoneBridge = [&pairingStore, &phoneAddresses, linkPlatform, customDataFile](Tracker& tracker) {
        auto* bridge = new DesktopLink(tracker, std::make_unique<CompanionLink>(linkPlatform), pairingStore,
                                       customDataFile, &tracker);
        bridge->setPhoneAddressStore(&phoneAddresses);
        return bridge;
    };

    AppPlatform platform;
    platform.hotKey = &session.hotKey();
    platform.systemEvents = {&logind, &screenSaver};
    platform.terminationRequests = &terminationRequests;
    platform.notificationResponses = &notifications;
    platform.singleInstance = &instance;
    // Qt is asked about the tray only once a host is known to be there (see StatusNotifierHosts).
    StatusNotifierHosts trayHosts(QDBusConnection::sessionBus(), QGuiApplication::platformName() == QLatin1String("xcb"));
    platform.trayAvailable = trayHosts.available() && QSystemTrayIcon::isSystemTrayAvailable();
    platform.trayHosts = &trayHosts;

    // Scheduled reminder notifications wait in their own store beside the data file.
    FreedesktopReminderNotifications reminderNotifications(
        QDBusConnection::sessionBus(), clock, FreedesktopReminderNotifications::storeFileFor(dataFile), &notifications);
    // Made once the delegate has built the Tracker; the hooks and pages reach it from then on.
    std::unique_ptr<Reminders> reminders;

    // The delegate owns the Tracker; the hooks reach it once the delegate exists.
    Tracker* trackerOfDelegate = nullptr;
    DelegateHooks hooks;
    hooks.prepareReminder = [&reminders](bool fromScreen) {
        if (reminders)
            reminders->prepareReminder(fromScreen);
    };
    hooks.startPhoneLinkIfPaired = [&trackerOfDelegate] {
        if (DesktopLink* bridge = trackerOfDelegate->phoneBridge())
            bridge->startIfPaired();
    };
    hooks.sendPhoneClock = [&trackerOfDelegate] {
        if (DesktopLink* bridge = trackerOfDelegate->phoneBridge())
            bridge->sendClock();
    };
    // Told at quit; a job still running after the wait may hold what the teardown below
    // destroys, so the program then ends without it (the data file is saved by then).
    bool workStopped = true;
    hooks.stopWork = [&workStopped](QDeadlineTimer deadline) { workStopped = stopAllWork(deadline); };
    FreedesktopFileManager fileManager;
    QtSecretClipboard clipboard;
    MprisMusicPlayer musicPlayer(MprisMusicPlayer::defaultRunnerProgram(), {}, DesktopEntries::standardApplicationDirs());
    const DashboardFactory dashboard = [&fileManager, &clipboard, &musicPlayer, &reminders,
                                        &motionSetting](Tracker& tracker) -> QMainWindow* {
        auto* window = new DashboardWindow(tracker);
        installRecordPages(*window);
        installPlanningPages(*window);
        // The wallpapers live as long as the Tracker: the rotation's image survives the page.
        auto* wallpapers = new HomeWallpapers(tracker, builtInWallpapers(), &tracker);
        window->setHomeView([wallpapers, &musicPlayer, &motionSetting](const Dashboard::PageContext& context) -> QWidget* {
            auto* home = static_cast<WorkHome*>(WorkHome::make(context, *wallpapers, &musicPlayer));
            home->setReduceMotion(motionSetting.reduceMotion());
            QObject::connect(&motionSetting, &MotionSetting::changed, home,
                             [home, &motionSetting] { home->setReduceMotion(motionSetting.reduceMotion()); });
            return home;
        });
        window->setClockControls(&HomeClockControls::make);
        window->setPageView(Dashboard::Page::settings, [wallpapers](const Dashboard::PageContext& context) -> QWidget* {
            auto* page = new WorkSettingsPage(context.tracker, context.parent);
            page->setFloatingSettings(new FloatingSettingsView(context.tracker, false, page));
            page->setHomeSettings(new HomeSettingsView(context.tracker, *wallpapers, page));
            return page;
        });
        window->setCheckInNotice([](const Dashboard::PageContext& context) -> QWidget* {
            return new CheckInNotice(context.tracker, false, context.parent);
        });
        window->setQuietWorkAction([&tracker](std::optional<QuietWork> kind) { chooseQuietWork(tracker, kind); });
        window->setPageView(Dashboard::Page::reminders, [&reminders](const Dashboard::PageContext& context) -> QWidget* {
            return reminders ? new RemindersView(context.tracker, *reminders, context.parent) : nullptr;
        });
        window->setReminderComposer([&reminders](const Dashboard::ComposerContext& context) -> QWidget* {
            if (!reminders || !context.tracker.reminderDraft())
                return nullptr;
            return new ReminderComposer(context.tracker, *reminders, *context.tracker.reminderDraft(), context.close,
                                        context.parent);
        });
        window->setPageView(Dashboard::Page::activity, [&fileManager](const Dashboard::PageContext& context) -> QWidget* {
            return new ActivityView(context.tracker, fileManager, defaultNativeHostLocations(), context.parent);
        });
        window->setPageView(Dashboard::Page::captures, [&fileManager](const Dashboard::PageContext& context) -> QWidget* {
            CapturesPage::Actions actions;
            actions.openFolder = [&fileManager](const QString& folder, FileManager::Opened done) {
                fileManager.openFolder(folder, std::move(done));
            };
            actions.reveal = [&fileManager](const QString& path, FileManager::Opened done) {
                fileManager.revealFolder(path, std::move(done));
            };
            return new CapturesPage(context.tracker, std::move(actions), context.parent);
        });
        window->setPageView(Dashboard::Page::companion, [&clipboard](const Dashboard::PageContext& context) -> QWidget* {
            return new DesktopCompanionView(context.tracker, context.tracker.phoneBridge(), clipboard,
                                            desktopFileChoices(), context.parent);
        });
        return window;
    };

    X11PanelWindows panelWindows;
    X11PointerPressMonitor pointerPresses;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        setDesktopPointerReader([&panelWindows] { return panelWindows.pointerPosition(); });
    environment.makePaperGuideWindow = makePaperGuideWindows(&panelWindows);
    AppDelegate delegate(std::move(environment), platform, makeFloatingLayerFactories(&panelWindows, &pointerPresses),
                         dashboard, hooks);
    trackerOfDelegate = &delegate.tracker();
    // Screen checks read the screen every few seconds: their engine stays while they are on.
    textRecognizer.setKeepLoaded([&delegate] { return delegate.tracker().accountabilityPreferences().screenChecks; });
    // The last window read is kept to spot an unchanged window at the next check; with the
    // engine gone no check is near, so it goes too.
    textRecognizer.setOnRelease([&session] { session.screenCapture().forgetKeptImages(); });
    reminders = std::make_unique<Reminders>(delegate.tracker(), &reminderNotifications);
    delegate.applicationDidFinishLaunching(QCoreApplication::arguments());
    reminderNotifications.start();
    QApplication::exec();
    delegate.applicationWillTerminate();
    if (!workStopped) {
        qWarning("PLOMVEX: a worker thread did not stop in time; ending without teardown.");
        // What the unfinished jobs were writing goes with them, and the claim on the data
        // file with its socket and lock, as the end of a whole teardown leaves them.
        removeUnfinishedTemporaryFiles();
        instance.release();
        // Only our own streams: flushing every stream would wait on one a stuck thread
        // holds in the middle of its read (a picture read through stdio).
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(0);
    }
    return 0;
}
