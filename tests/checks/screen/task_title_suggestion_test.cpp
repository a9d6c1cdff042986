#include "checks/screen/screen_check_log.h"
#include "checks/screen/task_title_suggestion.h"
#include "platform/fake/fake_task_title_model.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(TaskTitleSuggestionTest, CleansTheAnswerToOneShortLine)
{
    struct Case {
        const char* name;
        QString answer;
        std::optional<QString> title;
    };
    const Case cases[] = {
        {"quotes and asterisks", QStringLiteral("**\"Revise essay outline\"**"), QStringLiteral("Revise essay outline")},
        {"empty first line and list hyphen", QStringLiteral("\n- Review chapter 3\nmore"), QStringLiteral("Review chapter 3")},
        {"decoration only", QStringLiteral("\"**--##\u201C\u201D"), std::nullopt},
        {"no lines", QStringLiteral("\r\n\u2028"), std::nullopt},
        {"inner hyphen stays", QStringLiteral("Fix e-mail filter"), QStringLiteral("Fix e-mail filter")},
        {"tab is kept", QStringLiteral("\tPlan week"), QStringLiteral("\tPlan week")},
        {"cut to 90 characters", QString(100, QLatin1Char('a')), QString(90, QLatin1Char('a'))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanTaskTitle(c.answer), c.title) << c.name;
}

TEST(TaskTitleSuggestionTest, PromptIsBoundedAndBlankExcerptsNeverReachTheModel)
{
    EXPECT_EQ(taskTitleInstructions().toUtf8().size(), 353);
    FakeTaskTitleModel model;
    model.response = QStringLiteral("Outline chapter two");
    std::optional<QString> title = QStringLiteral("unset");

    suggestTaskTitle(model, QStringLiteral(" \n\t "), QStringLiteral("Editor"), [&](auto result) { title = result; });
    EXPECT_FALSE(title);
    EXPECT_TRUE(model.requests.isEmpty());

    const QString longTitle(130, QLatin1Char('t'));
    const QString longExcerpt = QStringLiteral(" ") + QString(1900, QLatin1Char('x'));
    suggestTaskTitle(model, longExcerpt, longTitle, [&](auto result) { title = result; });
    EXPECT_EQ(title, QStringLiteral("Outline chapter two"));
    ASSERT_EQ(model.requests.size(), 1);
    EXPECT_EQ(model.requests[0].prompt, QStringLiteral("Window: ") + QString(120, QLatin1Char('t'))
                                            + QStringLiteral("\nScreen excerpt:\n") + longExcerpt.left(1800));

    model.available = false;
    suggestTaskTitle(model, QStringLiteral("text"), QString(), [&](auto result) { title = result; });
    EXPECT_FALSE(title);
    model.available = true;
    model.response = Outcome<QString>::failure(QStringLiteral("busy"));
    suggestTaskTitle(model, QStringLiteral("text"), QString(), [&](auto result) { title = result; });
    EXPECT_FALSE(title);
}

TEST(ScreenCheckLogTest, LineNamesTheNumberOfLines)
{
    EXPECT_EQ(screenCheckLogLine(7), QStringLiteral("Checked a foreground window. OCR lines: 7."));
}

} // namespace
} // namespace plomvex
