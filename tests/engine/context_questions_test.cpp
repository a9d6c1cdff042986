#include "screen_checks_fixture.h"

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

} // namespace
} // namespace plomvex
