#include "reminders/suggested_reminder_slot.h"
#include "reminders_fixture.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::RemindersTest;
using test::shareableWindow;

class ReminderPreparation : public RemindersTest {
protected:
    void withItems(bool clockedIn)
    {
        ASSERT_TRUE(tracker->update([&](TrackingData& d) {
            d.items = {essay, chemistry};
            if (clockedIn)
                d.active = test::session(chemistry, clock.now());
        }));
    }

    void showWindows(QList<ShareableWindow> windows)
    {
        screen.content = ShareableContent{std::move(windows), {ShareableDisplay{7, ScreenRect{0, 0, 1920, 1080}}},
                                          {ShareableApplication{kEditorPID, QStringLiteral("Editor")}}};
    }

    const ReminderDraft& draft() const { return *tracker->reminderDraft(); }
};

TEST_F(ReminderPreparation, APlainDraftIsPublishedAtOnceWithTheSuggestedTime)
{
    struct Case {
        const char* name;
        bool clockedIn;
        QString title;
        std::optional<QUuid> workID;
    };
    const Case cases[] = {
        {"no session: empty title, no work", false, QString(), std::nullopt},
        {"clocked in: continue the active item", true, QStringLiteral("Continue Chemistry"), chemistry.id},
    };
    for (const Case& c : cases) {
        SetUp();
        withItems(c.clockedIn);
        tracker->setReminderMessage(QStringLiteral("Reminder scheduled."));
        reminders->prepareReminder(false);
        ASSERT_TRUE(tracker->reminderDraft()) << c.name;
        EXPECT_EQ(draft().title, c.title) << c.name;
        EXPECT_EQ(draft().workID, c.workID) << c.name;
        EXPECT_EQ(draft().note, std::nullopt) << c.name;
        const ReminderSlot slot = suggestReminderSlot(tracker->data(), c.workID, clock.now(), tracker->calendar());
        EXPECT_EQ(draft().suggestion, slot) << c.name;
        EXPECT_EQ(draft().date, slot.date) << c.name;
        EXPECT_FALSE(tracker->preparingReminder()) << c.name;
        EXPECT_FALSE(tracker->reminderPreparationID()) << c.name;
        EXPECT_FALSE(tracker->reminderMessage()) << c.name;
        // The page's button never reads the screen nor starts the time-out.
        EXPECT_TRUE(screen.requests.isEmpty()) << c.name;
        EXPECT_EQ(delayed.pending(), 0) << c.name;
        TearDown();
    }
}

TEST_F(ReminderPreparation, AnOpenDraftOrAPreparationBlocksAnotherAttempt)
{
    withItems(true);
    reminders->prepareReminder(false);
    const ReminderDraft first = draft();
    tracker->setReminderMessage(QStringLiteral("Reminder scheduled."));
    reminders->prepareReminder(true);
    EXPECT_EQ(draft(), first);
    EXPECT_EQ(tracker->reminderMessage(), QStringLiteral("Reminder scheduled."));

    tracker->setReminderDraft(std::nullopt); // the composer closed
    reminders->prepareReminder(true);         // reads the editor's window
    ASSERT_TRUE(tracker->preparingReminder());
    reminders->prepareReminder(false);
    EXPECT_FALSE(tracker->reminderDraft());
    EXPECT_TRUE(finishScreenRead());
}

TEST_F(ReminderPreparation, TheWindowTitlesTheDraftAndItsTextPicksTheWork)
{
    struct Case {
        const char* name;
        QString windowTitle;
        QStringList lines;
        bool modelAnswers;
        QString title;
        std::optional<QString> note;
        std::optional<QUuid> workID;
    };
    const QString longTitle = QString(120, QLatin1Char('w'));
    const QString windowNote = QStringLiteral("Suggested from the window title. You can edit it before saving.");
    const Case cases[] = {
        {"text matches another item: the window title, that item", QStringLiteral("notes.txt"),
         {QStringLiteral("my thesis draft")}, false, QStringLiteral("notes.txt"), windowNote, essay.id},
        {"no match: the active item", QStringLiteral("notes.txt"), {QStringLiteral("lunch")}, false,
         QStringLiteral("notes.txt"), windowNote, chemistry.id},
        {"no window title: continue the matched item", QString(), {QStringLiteral("thesis draft")}, false,
         QStringLiteral("Continue Essay"), std::nullopt, essay.id},
        {"a long window title keeps 90 characters", longTitle, {}, false, longTitle.left(90), windowNote,
         chemistry.id},
        {"the model's title comes first, without a note", QStringLiteral("notes.txt"),
         {QStringLiteral("thesis draft")}, true, QStringLiteral("Outline chapter two"), std::nullopt, essay.id},
    };
    for (const Case& c : cases) {
        SetUp();
        withItems(true);
        showWindows({shareableWindow(1, kEditorPID, c.windowTitle)});
        recognizer.setResult(c.lines);
        model.available = c.modelAnswers;
        model.response = QStringLiteral("Outline chapter two");
        reminders->prepareReminder(true);
        EXPECT_TRUE(tracker->preparingReminder()) << c.name;
        ASSERT_TRUE(finishScreenRead()) << c.name;
        EXPECT_EQ(draft().title, c.title) << c.name;
        EXPECT_EQ(draft().note, c.note) << c.name;
        EXPECT_EQ(draft().workID, c.workID) << c.name;
        EXPECT_FALSE(tracker->preparingReminder()) << c.name;
        TearDown();
    }
}

TEST_F(ReminderPreparation, OnlyTheFirstTwoReadableWindowsFrontFirstAreTried)
{
    withItems(false);
    ShareableWindow small = shareableWindow(2, kEditorPID, QStringLiteral("small"), 99, 400);
    ShareableWindow panel = shareableWindow(3, kEditorPID, QStringLiteral("panel"));
    panel.windowLayer = 3;
    ShareableWindow other = shareableWindow(4, kEditorPID + 1, QStringLiteral("other app"));
    showWindows({shareableWindow(10, kEditorPID, QStringLiteral("back")), small, panel, other,
                 shareableWindow(11, kEditorPID, QStringLiteral("middle")),
                 shareableWindow(12, kEditorPID, QStringLiteral("front"))});
    screen.order = {{12, 0}, {11, 1}, {10, 2}};
    screen.windowImages.insert(12, test::blankFrame());
    screen.windowImages.insert(11, test::textFrame());
    screen.windowImages.insert(10, test::textFrame());
    recognizer.setResult(QStringList{QStringLiteral("words")});

    reminders->prepareReminder(true);
    ASSERT_TRUE(finishScreenRead());
    EXPECT_EQ(draft().title, QStringLiteral("middle"));
    QList<quint32> tried;
    for (const auto& request : screen.requests)
        tried.append(request.filter.windowID);
    EXPECT_EQ(tried, (QList<quint32>{12, 11}));
}

TEST_F(ReminderPreparation, AScreenReadThatCannotHappenLeavesItsReasonInTheNote)
{
    const QString unreadable = QStringLiteral("The work window couldn’t be read. You can still enter a task.");
    // An X11 session's wording (the test's Tracker decides no session).
    const QString access =
        QStringLiteral("PLOMVEX couldn\u2019t read the screen: it needs an X server that lets it read a work window.");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString note;
        bool accessNeeded = false; // the composer offers to look at the screen access again
    };
    const Case cases[] = {
        {"no permission", [this] { screen.allowed = false; }, access, true},
        {"screen checks suspended", [this] { tracker->verification().setSuspended(true); },
         access},
        {"the content query fails",
         [this] { screen.content = Outcome<ShareableContent>::failure("No X display."); },
         QStringLiteral("No X display.")},
        {"every window blank",
         [this] {
             showWindows({shareableWindow(1, kEditorPID, "a"), shareableWindow(2, kEditorPID, "b")});
             screen.windowImages.insert(1, test::blankFrame());
             screen.windowImages.insert(2, test::blankFrame());
         },
         unreadable},
        {"captures fail", [this] { screen.windowImages.clear(); }, unreadable},
        {"no window of the app", [this] { showWindows({}); }, unreadable},
    };
    for (const Case& c : cases) {
        SetUp();
        screen.allowed = true;
        showWindows({shareableWindow(1, kEditorPID, QStringLiteral("notes.txt"))});
        screen.windowImages = {{1, test::textFrame()}};
        withItems(true);
        c.arrange();
        reminders->prepareReminder(true);
        ASSERT_TRUE(finishScreenRead()) << c.name;
        EXPECT_EQ(draft().title, QStringLiteral("Continue Chemistry")) << c.name;
        EXPECT_EQ(draft().note, c.note) << c.name;
        EXPECT_EQ(draft().screenAccessNeeded, c.accessNeeded) << c.name;
        TearDown();
    }
}

TEST_F(ReminderPreparation, FromItsOwnMenuTheAppInFrontUpToTwelveSecondsAgoIsRead)
{
    withItems(true);
    tracker->evaluate(clock.now(), true); // samples the editor in front
    ASSERT_TRUE(tracker->lastExternal());
    apps.setFront(ApplicationInfo{QStringLiteral("PLOMVEX"), 99, QStringLiteral("plomvex"), true, true});

    clock.advance(10);
    reminders->prepareReminder(true);
    ASSERT_TRUE(finishScreenRead());
    EXPECT_EQ(draft().title, QStringLiteral("notes.txt"));

    tracker->setReminderDraft(std::nullopt);
    clock.advance(3); // 13 s after the sample
    reminders->prepareReminder(true);
    ASSERT_TRUE(tracker->reminderDraft());
    EXPECT_EQ(draft().note, QStringLiteral("Open a work window to use a screen check, or enter a title here."));
    EXPECT_EQ(draft().title, QStringLiteral("Continue Chemistry"));
}

// Clocked out the evaluation runs every 10 s: the editor brought forward a few seconds
// before the status clock opened was never sampled. The clock notes the window in front as
// it opens, and its "Remind me" reads that one, within the same 12 s.
TEST_F(ReminderPreparation, TheWindowInFrontWhenAPanelOpenedIsReadThoughNoEvaluationSawIt)
{
    screen.allowed = true;
    showWindows({shareableWindow(1, kEditorPID, QStringLiteral("notes.txt"))});
    screen.windowImages = {{1, test::textFrame()}};
    withItems(false);
    const ApplicationInfo browser {QStringLiteral("Browser"), 5151, QStringLiteral("browser"), true, false};
    const ApplicationInfo editor {QStringLiteral("Editor"), kEditorPID, QStringLiteral("editor"), true, false};
    const ApplicationInfo plomvex {QStringLiteral("PLOMVEX"), 99, QStringLiteral("plomvex"), true, true};
    const struct {
        const char* name;
        double notedAgo;
        std::optional<QString> title;
    } cases[] = {
        {"noted 2 s before", 2, QStringLiteral("notes.txt")},
        {"noted 12 s before", 12, QStringLiteral("notes.txt")},
        {"noted 13 s before", 13, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tracker->setReminderDraft(std::nullopt);
        apps.setFront(browser);
        tracker->evaluate(clock.now(), true); // the last evaluation saw the browser
        clock.advance(6);
        apps.setFront(editor); // brought forward between evaluations
        tracker->noteOutsideFront();
        apps.setFront(plomvex); // the clock took the keyboard
        tracker->noteOutsideFront(); // a second panel opening notes nothing of its own
        clock.advance(c.notedAgo);
        reminders->prepareReminder(true);
        if (c.title) {
            ASSERT_TRUE(finishScreenRead());
            EXPECT_EQ(draft().title, *c.title);
        } else {
            ASSERT_TRUE(tracker->reminderDraft());
            EXPECT_EQ(draft().note, QStringLiteral("Open a work window to use a screen check, or enter a title here."));
        }
    }
}

TEST_F(ReminderPreparation, AfterFifteenSecondsThePlainDraftWinsAndTheLateReadIsDropped)
{
    withItems(true);
    reminders->prepareReminder(true);
    ASSERT_EQ(screen.pendingCaptures(), 1);
    clock.advance(14.9);
    delayed.runDue();
    EXPECT_FALSE(tracker->reminderDraft());

    clock.advance(0.1);
    delayed.runDue();
    ASSERT_TRUE(tracker->reminderDraft());
    const ReminderDraft timedOut = draft();
    EXPECT_EQ(timedOut.title, QStringLiteral("Continue Chemistry"));
    EXPECT_EQ(timedOut.note, QStringLiteral("Screen analysis took too long. Enter or edit the task here."));
    EXPECT_FALSE(tracker->preparingReminder());

    screen.finishCaptures();
    test::waitUntil([] { return false; }, 100); // let a late recognition arrive
    EXPECT_EQ(draft(), timedOut);
}

TEST_F(ReminderPreparation, AScreenDraftBeforeTheTimeOutLeavesTheTimeOutNothingToDo)
{
    withItems(true);
    reminders->prepareReminder(true);
    ASSERT_TRUE(finishScreenRead());
    const ReminderDraft read = draft();
    tracker->setReminderDraft(std::nullopt);
    clock.advance(15);
    delayed.runDue();
    EXPECT_FALSE(tracker->reminderDraft());
    EXPECT_NE(read.note, QStringLiteral("Screen analysis took too long. Enter or edit the task here."));
}

} // namespace
} // namespace plomvex
