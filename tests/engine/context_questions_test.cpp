#include "screen_checks_fixture.h"

#include <functional>

namespace plomvex {
namespace {

class ContextQuestionsTest : public test::ScreenChecksTest {
protected:
    ActivitySnapshot browser() const
    {
        ActivitySnapshot s;
        s.app = QStringLiteral("Firefox");
        s.pid = 900;
        s.appID = QStringLiteral("firefox-esr");
        s.kind = ForegroundKind::browser;
        s.observesForeground = true;
        return s;
    }
    // Makes the evaluation see recent input in the browser.
    void recentInputIn(const ActivitySnapshot& front)
    {
        apps.setFront(ApplicationInfo{front.app, front.pid, front.appID, true, false});
        input.setAge(InputEventType::keyDown, 1);
        tracker->evaluate(clock.now(), false);
        clock.advance(2);
        tracker->evaluate(clock.now(), false);
        ASSERT_TRUE(tracker->inputRecent());
    }
    // A fresh Tracker on an empty data file.
    void restart()
    {
        TearDown();
        tracker.reset();
        QFile::remove(dataFile);
        SetUp();
    }
};

TEST_F(ContextQuestionsTest, FrontAppQuestionGuardsAndCoolDown)
{
    clockIn([](AccountabilityPreferences& p) { p.screenChecks = false; });
    recentInputIn(browser());
    tracker->askAboutFrontApp(browser(), clock.now(), 74);
    EXPECT_FALSE(tracker->contextQuestion());
    ActivitySnapshot editor = editorSnapshot();
    tracker->askAboutFrontApp(editor, clock.now(), 500); // not a browser or chat assistant
    EXPECT_FALSE(tracker->contextQuestion());

    tracker->askAboutFrontApp(browser(), clock.now(), 75);
    ASSERT_TRUE(tracker->contextQuestion());
    EXPECT_FALSE(tracker->contextQuestion()->detectedFromContent);
    ASSERT_TRUE(tracker->itemForOpenQuestion(*tracker->contextQuestion()));
    EXPECT_EQ(tracker->itemForOpenQuestion(*tracker->contextQuestion())->id, essay.id);

    tracker->dismissContextQuestion();
    clock.advance(1199);
    tracker->askAboutFrontApp(browser(), clock.now(), 500);
    EXPECT_FALSE(tracker->contextQuestion());
    clock.advance(1);
    tracker->askAboutFrontApp(browser(), clock.now(), 500);
    EXPECT_TRUE(tracker->contextQuestion());

    // A chat assistant qualifies like a browser.
    tracker->dismissContextQuestion();
    editor.app = QStringLiteral("My Claude Desktop");
    editor.appID = QStringLiteral("claude");
    tracker->askAboutFrontApp(editor, clock.now(), 500);
    EXPECT_TRUE(tracker->contextQuestion());
}

TEST_F(ContextQuestionsTest, ConfirmingRemembersTheAnswerAndCreditsTheLastMinute)
{
    clockIn([](AccountabilityPreferences& p) { p.screenChecks = false; });
    clock.advance(300);
    recentInputIn(browser());
    tracker->askAboutFrontApp(browser(), clock.now(), 100);
    const ContextQuestion asked = *tracker->contextQuestion();

    ContextQuestion other = asked;
    other.appID = QStringLiteral("other");
    EXPECT_FALSE(tracker->answerContextQuestion(essay.id, other));
    ASSERT_TRUE(tracker->answerContextQuestion(essay.id, asked));
    EXPECT_FALSE(tracker->contextQuestion());
    EXPECT_EQ(tracker->data().contextAnswers->value("firefox-esr"), essay.id);
    const auto& spans = *tracker->data().active->evidenceSpans;
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.back().level, EvidenceLevel::confirmed);
    EXPECT_EQ(spans.back().end - spans.back().start, 60);
    EXPECT_EQ(tracker->confirmedInputAt(), clock.now());

    // The remembered item is the active one: not asked again, even after the cool-down.
    clock.advance(1300);
    tracker->askAboutFrontApp(browser(), clock.now(), 100);
    EXPECT_FALSE(tracker->contextQuestion());
}

TEST_F(ContextQuestionsTest, AnsweringAnotherItemSwitchesAsAManualSwitch)
{
    clockIn([](AccountabilityPreferences& p) { p.screenChecks = false; });
    tracker->askAboutScreenContent(chemistry.id, tracker->data().active->id, QStringLiteral("org.kde.kate"),
                                   QStringLiteral("Editor"));
    ASSERT_TRUE(tracker->contextQuestion());
    const ContextQuestion asked = *tracker->contextQuestion();
    EXPECT_EQ(tracker->itemForOpenQuestion(asked)->id, chemistry.id);
    ASSERT_TRUE(tracker->answerContextQuestion(chemistry.id, asked));
    EXPECT_EQ(tracker->data().active->itemID, chemistry.id);
    EXPECT_EQ(tracker->data().completed.back().endReason, EndReason::switched);
    EXPECT_EQ(tracker->lastManualSwitch(), clock.now());
    // A stale answer is refused.
    EXPECT_FALSE(tracker->answerContextQuestion(essay.id, asked));
}

TEST_F(ContextQuestionsTest, APromptLeftOnScreenDoesNotAnswerTheQuestionThatReplacedIt)
{
    clockIn([](AccountabilityPreferences& p) { p.screenChecks = false; });
    const QUuid session = tracker->data().active->id;
    tracker->askAboutScreenContent(chemistry.id, session, QStringLiteral("org.kde.kate"), QStringLiteral("Editor"));
    const ContextQuestion first = *tracker->contextQuestion();
    tracker->clearContextQuestion();
    tracker->askAboutScreenContent(chemistry.id, session, QStringLiteral("org.gnome.Evince"),
                                   QStringLiteral("Document Viewer"));
    ASSERT_TRUE(tracker->contextQuestion());
    EXPECT_FALSE(tracker->answerContextQuestion(chemistry.id, first));
    EXPECT_EQ(tracker->data().active->itemID, essay.id);
    EXPECT_FALSE(tracker->data().contextAnswers) << "nothing remembered for either application";
    EXPECT_TRUE(tracker->contextQuestion()) << "the newer question stays open";
}

TEST_F(ContextQuestionsTest, ScreenContentQuestionGuards)
{
    clockIn();
    const QUuid session = tracker->data().active->id;
    const QString app = QStringLiteral("org.kde.kate");
    struct Case {
        const char* name;
        std::optional<QUuid> suggested;
        QUuid session;
        std::optional<QString> appID;
    } refused[] = {
        {"no suggestion", std::nullopt, session, app},
        {"no app id", chemistry.id, session, QString()},
        {"other session", chemistry.id, QUuid::createUuid(), app},
        {"the active item", essay.id, session, app},
        {"no such item", QUuid::createUuid(), session, app},
    };
    for (const Case& c : refused) {
        tracker->askAboutScreenContent(c.suggested, c.session, c.appID, QStringLiteral("Editor"));
        EXPECT_FALSE(tracker->contextQuestion()) << c.name;
    }
    ASSERT_TRUE(tracker->updateContextPromptsEnabled(false));
    tracker->askAboutScreenContent(chemistry.id, session, app, QStringLiteral("Editor"));
    EXPECT_FALSE(tracker->contextQuestion());
    ASSERT_TRUE(tracker->updateContextPromptsEnabled(true));
    tracker->askAboutScreenContent(chemistry.id, session, app, QStringLiteral("Editor"));
    EXPECT_TRUE(tracker->contextQuestion());
    // The evaluation closes a question about another front application.
    apps.setFront(ApplicationInfo{QStringLiteral("Firefox"), 900, QStringLiteral("firefox-esr"), true, false});
    tracker->evaluate(clock.now(), false);
    EXPECT_FALSE(tracker->contextQuestion());
}

// Each guard alone keeps the front-application question back; the base case asks.
TEST_F(ContextQuestionsTest, FrontAppQuestionGuardsOneByOne)
{
    const QString editorApp = QStringLiteral("org.kde.kate");
    struct Case {
        const char* name;
        std::function<void(ActivitySnapshot&)> arrange;
        bool asks;
    } cases[] = {
        {"nothing in the way", [](ActivitySnapshot&) {}, true},
        {"prompts off", [this](ActivitySnapshot&) { ASSERT_TRUE(tracker->updateContextPromptsEnabled(false)); }, false},
        {"automatic switching",
         [this](ActivitySnapshot&) { setPreferences([](auto& p) { p.switchAutomatically = true; }); }, false},
        {"quiet work", [this](ActivitySnapshot&) { tracker->setQuietWork(QuietWork::meeting, clock.now()); }, false},
        {"screen checks decide",
         [this](ActivitySnapshot&) {
             setPreferences([](auto& p) { p.screenChecks = true; });
             tracker->setScreenAccessAvailable(true);
         },
         false},
        {"screen checks without screen access",
         [this](ActivitySnapshot&) { setPreferences([](auto& p) { p.screenChecks = true; }); }, true},
        {"check-in pending",
         [this](ActivitySnapshot&) {
             const Date now = clock.now();
             ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.checkIn = test::checkIn(now - 10, now + 60); }));
         },
         false},
        {"another question open",
         [&](ActivitySnapshot&) {
             tracker->askAboutScreenContent(chemistry.id, tracker->data().active->id, editorApp, QStringLiteral("Editor"));
         },
         false},
        {"foreground not observed", [](ActivitySnapshot& s) { s.observesForeground = false; }, false},
        {"no recent input",
         [this](ActivitySnapshot&) {
             input.setAge(InputEventType::keyDown, 500);
             clock.advance(2);
             tracker->evaluate(clock.now(), false);
         },
         false},
        {"no session, though an answer is remembered",
         [this](ActivitySnapshot& s) {
             ASSERT_TRUE(tracker->update([&](TrackingData& d) {
                 d.active.reset();
                 d.contextAnswers = QMap<QString, QUuid>{{s.appID, essay.id}};
             }));
         },
         false},
        {"no application id", [](ActivitySnapshot& s) { s.appID.clear(); }, false},
    };
    for (const Case& c : cases) {
        restart();
        clockIn([](AccountabilityPreferences& p) { p.screenChecks = false; });
        recentInputIn(browser());
        ActivitySnapshot front = browser();
        c.arrange(front);
        tracker->askAboutFrontApp(front, clock.now(), 100);
        const bool askedAboutFront = tracker->contextQuestion() && !tracker->contextQuestion()->detectedFromContent;
        EXPECT_EQ(askedAboutFront, c.asks) << c.name;
    }
}

TEST_F(ContextQuestionsTest, ScreenContentQuestionWaitsForAnOpenQuestionACheckInAndTheCoolDown)
{
    clockIn();
    const QUuid session = tracker->data().active->id;
    const QString app = QStringLiteral("org.kde.kate");
    tracker->askAboutScreenContent(chemistry.id, session, app, std::nullopt);
    EXPECT_FALSE(tracker->contextQuestion()) << "no application name";

    tracker->askAboutScreenContent(chemistry.id, session, QStringLiteral("org.gnome.Evince"), QStringLiteral("Viewer"));
    ASSERT_TRUE(tracker->contextQuestion());
    const ContextQuestion open = *tracker->contextQuestion();
    tracker->askAboutScreenContent(chemistry.id, session, app, QStringLiteral("Editor"));
    EXPECT_EQ(tracker->contextQuestion(), open) << "one question at a time";
    tracker->clearContextQuestion();

    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now() - 10, clock.now() + 60); }));
    tracker->askAboutScreenContent(chemistry.id, session, app, QStringLiteral("Editor"));
    EXPECT_FALSE(tracker->contextQuestion()) << "check-in pending";
    ASSERT_TRUE(tracker->update([](TrackingData& d) { d.checkIn.reset(); }));

    // The evince question stamped its application: not asked again within 1200 s.
    clock.advance(1199);
    tracker->askAboutScreenContent(chemistry.id, session, QStringLiteral("org.gnome.Evince"), QStringLiteral("Viewer"));
    EXPECT_FALSE(tracker->contextQuestion()) << "cool-down";
    clock.advance(1);
    tracker->askAboutScreenContent(chemistry.id, session, QStringLiteral("org.gnome.Evince"), QStringLiteral("Viewer"));
    EXPECT_TRUE(tracker->contextQuestion());
}

TEST_F(ContextQuestionsTest, BothKindsOfQuestionShareOneCoolDownPerApplication)
{
    clockIn([](AccountabilityPreferences& p) { p.screenChecks = false; });
    recentInputIn(browser());
    // A screen check read the browser's window and asked about it.
    tracker->askAboutScreenContent(chemistry.id, tracker->data().active->id, browser().appID, browser().app);
    ASSERT_TRUE(tracker->contextQuestion());
    tracker->clearContextQuestion();
    clock.advance(600);
    recentInputIn(browser());
    tracker->askAboutFrontApp(browser(), clock.now(), 600);
    EXPECT_FALSE(tracker->contextQuestion());
    clock.advance(600);
    recentInputIn(browser());
    tracker->askAboutFrontApp(browser(), clock.now(), 1200);
    EXPECT_TRUE(tracker->contextQuestion());
}

TEST_F(ContextQuestionsTest, AfterSwitchingAwayTheRememberedItemIsAskedAboutAgain)
{
    clockIn([](AccountabilityPreferences& p) { p.screenChecks = false; });
    recentInputIn(browser());
    tracker->askAboutFrontApp(browser(), clock.now(), 100);
    ASSERT_TRUE(tracker->answerContextQuestion(essay.id, *tracker->contextQuestion()));
    tracker->startWork(chemistry.id, clock.now(), false);
    clock.advance(1200);
    recentInputIn(browser());
    tracker->askAboutFrontApp(browser(), clock.now(), 100);
    ASSERT_TRUE(tracker->contextQuestion());
    EXPECT_EQ(tracker->contextQuestion()->suggestedID, essay.id);
}

TEST_F(ContextQuestionsTest, AnAnswerThatCannotBeSavedLeavesTheQuestionOpen)
{
    clockIn([](AccountabilityPreferences& p) { p.screenChecks = false; });
    tracker->askAboutScreenContent(chemistry.id, tracker->data().active->id, QStringLiteral("org.kde.kate"),
                                   QStringLiteral("Editor"));
    const ContextQuestion asked = *tracker->contextQuestion();
    const Date raised = clock.now();
    clock.advance(300);
    fileSystem.failAt = test::FailingFileSystem::Step::replace;
    EXPECT_FALSE(tracker->answerContextQuestion(chemistry.id, asked));
    EXPECT_EQ(tracker->contextQuestion(), asked);
    EXPECT_EQ(tracker->data().active->itemID, essay.id);
    EXPECT_TRUE(tracker->failure());
    EXPECT_TRUE(tracker->mayAskAbout(asked.appID, raised + 1200)) << "the cool-down keeps the stamp of its raising";
    EXPECT_LT(tracker->lastManualSwitch(), raised);
}

} // namespace
} // namespace plomvex
