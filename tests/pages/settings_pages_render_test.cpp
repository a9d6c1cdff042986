// Renders the activity and phone pages to PNGs at the window's size, for looking at
// them. Writes only when PLOMVEX_RENDER_DIR names a folder.
#include "dashboard/page_render_fixture.h"
#include "dashboard/record_pages.h"
#include "link/desktop_link.h"
#include "link/recording_link.h"
#include "pages/activity_page.h"
#include "pages/companion_page.h"
#include "platform/fake/fake_file_manager.h"
#include "platform/fake/fake_pairing_store.h"
#include "platform/fake/fake_secret_clipboard.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace plomvex {
namespace {

using Dashboard::Page;

class SettingsPagesRender : public test::PageRenderTest {
protected:
    void settle()
    {
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
    }

    // Scrolls the window's page area to `share` of its height and saves the picture.
    void saveScrolled(DashboardWindow& window, double share, const QString& name)
    {
        if (auto* scroll = window.findChild<QScrollArea*>()) {
            QScrollBar* bar = scroll->verticalScrollBar();
            bar->setValue(int(bar->maximum() * share));
        }
        settle();
        save(window, name);
    }

    FakeFileManager files;
    FakePairingStore store;
    FakeSecretClipboard clipboard;
};

TEST_F(SettingsPagesRender, ActivityAndPhonePages)
{
    // A GNOME Wayland session: input ages only, the rest not to be had.
    serviceSources = ServiceSources {
        QStringLiteral("Wayland (GNOME)"),
        {{DesktopService::inputAges, true, QStringLiteral("From GNOME Shell’s idle monitor · one age for all input")},
         {DesktopService::inputCounts, false, QStringLiteral("Not on Wayland: the compositor tells when input last "
                                                             "came, not how many clicks, scrolls or key presses")},
         {DesktopService::frontApplication, false,
          QStringLiteral("GNOME does not tell applications which window is in front")},
         {DesktopService::screenCapture, false, QStringLiteral("Screen checks cannot read windows in a Wayland session")},
         {DesktopService::hotKey, false, QStringLiteral("Wayland gives applications no global hot key here: open the "
                                                        "status clock from the tray icon")}}};
    WorkItem essay;
    std::unique_ptr<Tracker> tracker = makeSetUpTracker(essay, [this](TrackingData& d, const WorkItem&) {
        d.locationEnabled = true;
        WellnessEntry run {QUuid::createUuid(), clock.now() - 7200, WellnessEntry::Kind::workout, "Morning run", 42, 380};
        WellnessEntry lunch {QUuid::createUuid(), clock.now() - 20000, WellnessEntry::Kind::meal, "Lunch", {}, 650};
        WellnessEntry library {QUuid::createUuid(), clock.now() - 90000, WellnessEntry::Kind::place, "Library", {}, {}};
        d.linkedWellness = std::vector<WellnessEntry> {run, library};
        d.wellness = std::vector<WellnessEntry> {lunch};
    });
    apps.setFront(ApplicationInfo {QStringLiteral("Text Editor"), 42, QStringLiteral("org.example.Editor"), true, false});
    apps.setRunning({{QStringLiteral("Text Editor"), 42, {}, true, false}, {QStringLiteral("Files"), 43, {}, true, false}});
    input.setAge(InputEventType::keyDown, 4);
    input.setAge(InputEventType::mouseMoved, 1);
    tracker->startWorkNow(essay.id);
    clock.advance(300);
    tracker->evaluate(clock.now(), true);

    auto owned = std::make_unique<test::RecordingLink>();
    DesktopLink bridge(*tracker, std::move(owned), store, false);
    DashboardWindow window(*tracker);
    installRecordPages(window);
    window.setPageView(Page::activity, [this](const Dashboard::PageContext& context) -> QWidget* {
        return new ActivityView(context.tracker, files, NativeHostLocations {dir.file("none"), {}, {}}, context.parent);
    });
    window.setPageView(Page::companion, [&](const Dashboard::PageContext& context) -> QWidget* {
        return new DesktopCompanionView(context.tracker, &bridge, clipboard, {}, context.parent);
    });
    savePages(window, {Page::activity, Page::companion}, QStringLiteral("settings-"));
    window.showPage(Page::activity);
    settle();
    saveScrolled(window, 0.5, QStringLiteral("settings-activity-middle"));
    saveScrolled(window, 1.0, QStringLiteral("settings-activity-end"));
    location.setServicesEnabled(false);
    tracker->refreshPresence();
    saveScrolled(window, 1.0, QStringLiteral("settings-activity-no-location"));

    window.showPage(Page::companion);
    settle();
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Create pairing code") && button->isVisible())
            button->click();
    settle();
    save(window, QStringLiteral("settings-phone-paired"));
}

} // namespace
} // namespace plomvex
