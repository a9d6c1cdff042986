#pragma once

#include "dashboard/dashboard_window.h"
#include "dashboard/record_pages.h"
#include "dashboard/work_settings_page.h"
#include "engine/tracker.h"
#include "home/home_clock_controls.h"
#include "home/home_settings_view.h"
#include "home/home_wallpapers.h"
#include "home/work_home.h"
#include "link/desktop_link.h"
#include "link/recording_link.h"
#include "pages/activity_page.h"
#include "pages/captures_page.h"
#include "pages/companion_page.h"
#include "pages/planning_pages.h"
#include "pages/reminder_composer.h"
#include "pages/reminders_view.h"
#include "panels/floating_settings_view.h"
#include "platform/fake/fake_file_manager.h"
#include "platform/fake/fake_pairing_store.h"
#include "platform/fake/fake_reminder_notifications.h"
#include "platform/fake/fake_secret_clipboard.h"
#include "reminders/reminders.h"
#include "support/wait_until.h"
#include "ui/clock_ring.h"
#include "ui/glass_controls.h"

#include <QAbstractButton>
#include <QApplication>

#include <memory>

namespace plomvex::test {

// The dashboard window with every page the program installs, and the reminder composer,
// each on fakes of the services it reaches, for tests that walk all the pages as a user would.
// `noNativeHost` names a file that does not exist (the Activity page's host check).
struct EveryPageWindow {
    EveryPageWindow(Tracker& tracker, const QString& noNativeHost)
        : wallpapers(tracker, {})
        , bridge(tracker, std::make_unique<RecordingLink>(), store, false)
        , reminders(tracker, &notifications)
        , window(tracker)
    {
        installRecordPages(window);
        installPlanningPages(window);
        window.setHomeView([this](const Dashboard::PageContext& context) -> QWidget* {
            return WorkHome::make(context, wallpapers, nullptr, [] { return QStringLiteral("Ada Lovelace"); });
        });
        window.setClockControls(&HomeClockControls::make);
        window.setPageView(Dashboard::Page::settings, [this](const Dashboard::PageContext& context) -> QWidget* {
            auto* page = new WorkSettingsPage(context.tracker, context.parent);
            page->setFloatingSettings(new FloatingSettingsView(context.tracker, false, page));
            page->setHomeSettings(new HomeSettingsView(context.tracker, wallpapers, page));
            return page;
        });
        window.setPageView(Dashboard::Page::reminders, [this](const Dashboard::PageContext& context) -> QWidget* {
            return new RemindersView(context.tracker, reminders, context.parent);
        });
        window.setPageView(Dashboard::Page::activity, [this, noNativeHost](const Dashboard::PageContext& context) -> QWidget* {
            return new ActivityView(context.tracker, files, NativeHostLocations {noNativeHost, {}, {}}, context.parent);
        });
        window.setPageView(Dashboard::Page::captures, [](const Dashboard::PageContext& context) -> QWidget* {
            return new CapturesPage(context.tracker, {}, context.parent);
        });
        window.setPageView(Dashboard::Page::companion, [this](const Dashboard::PageContext& context) -> QWidget* {
            return new DesktopCompanionView(context.tracker, &bridge, clipboard, {}, context.parent);
        });
        window.setReminderComposer([this](const Dashboard::ComposerContext& context) -> QWidget* {
            if (!context.tracker.reminderDraft())
                return nullptr;
            return new ReminderComposer(context.tracker, reminders, *context.tracker.reminderDraft(), context.close,
                                        context.parent);
        });
        window.setReduceMotion(true);
        window.resize(DashboardWindow::kWidth, DashboardWindow::kHeight);
    }

    // Home with its clock-in dial fanned out, as a pointer over the disc leaves it: the
    // work selection is turned to by its switch when the clock shows. The dial, or none
    // when there is nothing to fan out (no choices).
    ClockInDial* fanOutHomeDial()
    {
        window.show();
        window.showPage(Dashboard::Page::home);
        auto* home = window.findChild<WorkHome*>();
        if (!home)
            return nullptr;
        QApplication::processEvents();
        if (home->showingClock() && home->switchButton()->isVisible())
            home->switchButton()->click();
        waitUntil([&] { return !home->showingClock() && !home->switching(); });
        ClockInDial* dial = home->dial();
        if (!dial->isVisible())
            return nullptr;
        dial->setExpanded(true);
        // The ring fades in unless the desktop asks for less motion.
        waitUntil([&] { return dial->ring()->isVisible() && dial->ringOpacity() == 1; });
        return dial->ring()->isVisible() ? dial : nullptr;
    }

    HomeWallpapers wallpapers;
    FakeFileManager files;
    FakeSecretClipboard clipboard;
    FakeReminderNotifications notifications;
    FakePairingStore store;
    DesktopLink bridge;
    Reminders reminders;
    DashboardWindow window;
};

} // namespace plomvex::test
