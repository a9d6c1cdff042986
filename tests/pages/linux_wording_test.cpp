// No text the program shows names another desktop system: the wording table, and every
// dashboard page, its set-up sheet and the session log as the user reads them.
#include "dashboard/record_pages.h"
#include "engine/tracker_fixture.h"
#include "dashboard/dashboard_window.h"
#include "dashboard/session_log_model.h"
#include "dashboard/work_settings_page.h"
#include "home/home_settings_view.h"
#include "home/home_wallpapers.h"
#include "home/work_home.h"
#include "link/desktop_link.h"
#include "link/recording_link.h"
#include "model/json_coding.h"
#include "model/linux_wording.h"
#include "pages/activity_page.h"
#include "pages/captures_page.h"
#include "pages/companion_page.h"
#include "pages/planning_pages.h"
#include "pages/reminders_view.h"
#include "panels/check_in_notice.h"
#include "panels/floating_settings_view.h"
#include "platform/fake/fake_file_manager.h"
#include "platform/fake/fake_music_player.h"
#include "platform/fake/fake_pairing_store.h"
#include "platform/fake/fake_reminder_notifications.h"
#include "platform/fake/fake_secret_clipboard.h"
#include "reminders/reminders.h"
#include "support/other_platform_words.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <functional>

namespace plomvex {
namespace {

using Dashboard::Page;

TEST(LinuxWordingTest, TheTableShowsOnlyLinuxWordsAndStoredTextsKeepTheirBytes)
{
    for (const Wording& entry : wording::kAll) {
        SCOPED_TRACE(entry.original);
        EXPECT_FALSE(test::namesOtherPlatform(shown(entry))) << entry.shown;
        EXPECT_NE(QString::fromUtf8(entry.original), shown(entry));
        // A Wayland session's own wording, where it has one; an X11 or undecided one reads `shown`.
        const QString wayland = shown(entry, QStringLiteral("Wayland (GNOME)"));
        EXPECT_FALSE(test::namesOtherPlatform(wayland)) << wayland.toStdString();
        EXPECT_EQ(wayland, QString::fromUtf8(entry.shownOnWayland ? entry.shownOnWayland : entry.shown));
        EXPECT_EQ(shown(entry, QStringLiteral("X11")), shown(entry));
        EXPECT_EQ(shown(entry, QString()), shown(entry));
    }
    // The stored end reason keeps its bytes in the file and is mapped where it shows.
    EXPECT_EQ(storedText(EndReason::sleep).toUtf8(), QByteArray("Paused \xc2\xb7 Mac slept or locked"));
    EXPECT_EQ(endReasonFromStoredText(QString::fromUtf8("Paused \xc2\xb7 Mac slept or locked")), EndReason::sleep);
    EXPECT_EQ(displayText(EndReason::sleep), QString::fromUtf8("Paused \xc2\xb7 computer slept or locked"));
    for (const Wording& entry : wording::kStored)
        EXPECT_EQ(shownText(QString::fromUtf8(entry.original)), shown(entry));
    // Every other text passes as it is, the other end reasons among them.
    for (EndReason reason : allEndReasons()) {
        if (reason != EndReason::sleep)
            EXPECT_EQ(displayText(reason), storedText(reason));
        EXPECT_FALSE(test::namesOtherPlatform(displayText(reason))) << storedText(reason).toStdString();
    }
    EXPECT_EQ(shownText(QStringLiteral("Paused by you")), QStringLiteral("Paused by you"));
}

// Every text a widget under `root` holds, shown or not yet shown.
QStringList widgetTexts(const QWidget& root)
{
    QStringList texts {root.windowTitle(), root.toolTip(), root.accessibleName()};
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        texts << widget->windowTitle() << widget->toolTip() << widget->accessibleName()
              << widget->accessibleDescription();
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        if (const auto* field = qobject_cast<const QLineEdit*>(widget))
            texts << field->text() << field->placeholderText();
        if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
            for (int at = 0; at < box->count(); ++at)
                texts << box->itemText(at);
        }
        if (const auto* list = qobject_cast<const QAbstractItemView*>(widget); list && list->model()) {
            const QAbstractItemModel& model = *list->model();
            for (int row = 0; row < model.rowCount(); ++row) {
                for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole)})
                    texts << model.data(model.index(row, 0), role).toString();
                // The delegates' own roles carry the rows' texts too.
                for (int role = Qt::UserRole; role < Qt::UserRole + 24; ++role) {
                    const QVariant value = model.data(model.index(row, 0), role);
                    if (value.typeId() == QMetaType::QString)
                        texts << value.toString();
                }
            }
        }
        for (const QAction* action : widget->actions())
            texts << action->text() << action->toolTip();
    }
    texts.removeAll(QString());
    return texts;
}

class LinuxWordingPagesTest : public test::TrackerTest {
protected:
    // Builds a Tracker with a slept session and a paused item, shows every dashboard page
    // (the set-up sheet open) and hands each page's texts to `visit`; returns all of them.
    QStringList walkPages(const std::function<void(Dashboard::Page, const QStringList&)>& visit)
    {
        std::unique_ptr<Tracker> tracker = makeTracker();
        const Date now = clock.now();
        WorkItem essay;
        EXPECT_TRUE(tracker->update([&](TrackingData& data) {
            data.presetsInstalled = true;
            essay = test::addItem(data, "History essay", WorkGroup::school);
            // A session the computer's sleep paused, as the session log shows it.
            Session& slept = test::addSession(data, essay, now - 7200, now - 3600);
            slept.endReason = EndReason::sleep;
            data.pausedItemID = essay.id;
            data.pausedReason = EndReason::sleep;
        }));
        tracker->setNow(now);
        // The stored bytes stay the other system's.
        EXPECT_TRUE(fileBytes().contains("Paused \xc2\xb7 Mac slept or locked"));

        FakeFileManager files;
        FakeSecretClipboard clipboard;
        FakeMusicPlayer music;
        FakeReminderNotifications notifications;
        FakePairingStore store;
        DesktopLink bridge(*tracker, std::make_unique<test::RecordingLink>(), store, false);
        Reminders reminders(*tracker, &notifications);
        HomeWallpapers wallpapers(*tracker, {});
        DashboardWindow window(*tracker);
        window.setReduceMotion(true);
        installRecordPages(window);
        installPlanningPages(window);
        window.setHomeView(
            [&](const Dashboard::PageContext& context) { return WorkHome::make(context, wallpapers, &music); });
        window.setPageView(Page::settings, [&](const Dashboard::PageContext& context) -> QWidget* {
            auto* page = new WorkSettingsPage(context.tracker, context.parent);
            page->setFloatingSettings(new FloatingSettingsView(context.tracker, false, page));
            page->setHomeSettings(new HomeSettingsView(context.tracker, wallpapers, page));
            return page;
        });
        window.setPageView(Page::reminders, [&](const Dashboard::PageContext& context) -> QWidget* {
            return new RemindersView(context.tracker, reminders, context.parent);
        });
        window.setPageView(Page::activity, [&](const Dashboard::PageContext& context) -> QWidget* {
            return new ActivityView(context.tracker, files, NativeHostLocations {dir.file("none"), {}, {}},
                                    context.parent);
        });
        window.setPageView(Page::captures, [&](const Dashboard::PageContext& context) -> QWidget* {
            return new CapturesPage(context.tracker, {}, context.parent);
        });
        window.setPageView(Page::companion, [&](const Dashboard::PageContext& context) -> QWidget* {
            return new DesktopCompanionView(context.tracker, &bridge, clipboard, {}, context.parent);
        });
        window.resize(DashboardWindow::kWidth, DashboardWindow::kHeight);
        window.show();
        tracker->setShowSetup(true);

        QStringList seen;
        for (Page page : Dashboard::allPages()) {
            window.showPage(page);
            for (int turn = 0; turn < 4; ++turn)
                QApplication::processEvents();
            const QStringList texts = widgetTexts(window);
            seen << texts;
            visit(page, texts);
        }
        EXPECT_NE(window.setupSheet(), nullptr);
        return seen;
    }
};

TEST_F(LinuxWordingPagesTest, NoPageNamesAnotherDesktopSystem)
{
    const QStringList seen = walkPages([](Page page, const QStringList& texts) {
        for (const QString& text : texts)
            EXPECT_FALSE(test::namesOtherPlatform(text))
                << Dashboard::title(page).toStdString() << ": " << text.toStdString();
    });
    // The walk reached the pages' texts: the replaced ones among them, and the sheet's.
    for (const Wording* entry : {&wording::kPausedAfterSleep, &wording::kActivityPrivacy, &wording::kShowSessionLog,
                                 &wording::kLinkExplanation, &wording::kShareExplanation, &wording::kUseLocation,
                                 &wording::kPauseOnSystemEvents, &wording::kThumbnailsPrivacy})
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                                [&](const QString& text) { return text.contains(shown(*entry)); }))
            << entry->shown;
    EXPECT_TRUE(seen.contains(QStringLiteral("Finish setup")));
}

// Under a German locale no page writes a date in the English order ("Dez. 17, 2026") or
// a month name in English; the session log's date reads "17. Dez. 2026".
TEST_F(LinuxWordingPagesTest, EveryPageWritesDatesInTheLocalesOrder)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    static const QRegularExpression englishOrder(QStringLiteral("\\b\\p{L}{3,}\\.? \\d{1,2}, \\d{4}\\b"));
    static const QRegularExpression englishMonth(
        QStringLiteral("\\b(Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\.? \\d{1,2}\\b"));
    static const QRegularExpression germanOrder(QStringLiteral("\\b\\d{1,2}\\. \\p{L}{3,}\\.? \\d{4}\\b"));
    const QStringList seen = walkPages([](Page page, const QStringList& texts) {
        for (const QString& text : texts) {
            EXPECT_FALSE(englishOrder.match(text).hasMatch())
                << Dashboard::title(page).toStdString() << ": " << text.toStdString();
            EXPECT_FALSE(englishMonth.match(text).hasMatch())
                << Dashboard::title(page).toStdString() << ": " << text.toStdString();
        }
    });
    QLocale::setDefault(before);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                            [](const QString& text) { return germanOrder.match(text).hasMatch(); }))
        << "no date on any page: the walk proves nothing";
}

// Two texts no page walk reaches with an empty history: the paused notice's reason after
// the computer slept, and a capture card's tooltip. Each must read the Linux wording, not
// merely avoid the other system's words.
TEST_F(LinuxWordingPagesTest, ThePausedNoticeAndTheCaptureCardsSpeakLinux)
{
    std::unique_ptr<Tracker> tracker = makeTracker();
    ASSERT_TRUE(tracker->update([&](TrackingData& data) {
        const WorkItem essay = test::addItem(data, "History essay", WorkGroup::school);
        data.pausedItemID = essay.id;
        data.pausedReason = EndReason::sleep;
    }));
    CheckInNotice notice(*tracker, false);
    notice.show();
    QApplication::processEvents();
    ASSERT_EQ(notice.content().form, CheckInNoticeContent::Form::paused);
    EXPECT_EQ(notice.content().reasonLine, shown(wording::kPausedAfterSleep));
    const QStringList noticeTexts = widgetTexts(notice);
    EXPECT_TRUE(noticeTexts.contains(shown(wording::kPausedAfterSleep))) << noticeTexts.join(u'|').toStdString();
    for (const QString& text : noticeTexts)
        EXPECT_FALSE(test::namesOtherPlatform(text)) << text.toStdString();

    CapturesModel captures([](Date) { return QStringLiteral("9:41"); });
    captures.setCaptures({CaptureFile {dir.file("none.jpg"), 0, CaptureKind::screen, std::nullopt}});
    const QString tip = captures.data(captures.index(0), Qt::ToolTipRole).toString();
    EXPECT_EQ(tip, shown(wording::kRevealCapture));
    EXPECT_FALSE(test::namesOtherPlatform(tip)) << tip.toStdString();
}

} // namespace
} // namespace plomvex
