#include "panels/task_prompt_content.h"

#include "panels_fixture.h"
#include "ui/dashboard_widgets.h"

#include <QFontMetricsF>

namespace plomvex {
namespace {

ContextQuestion question(const char* appID)
{
    ContextQuestion asked;
    asked.source = QString::fromUtf8(appID);
    asked.appID = QString::fromUtf8(appID);
    asked.sessionID = QUuid::createUuid();
    return asked;
}

TEST(TaskPromptContentTest, StageSizesAndShadows)
{
    EXPECT_EQ(promptStageSize(PromptStage::confirm), QSizeF(356, 143));
    EXPECT_EQ(promptStageSize(PromptStage::circle), QSizeF(550, 281));
    EXPECT_EQ(promptStageSize(PromptStage::allWork), QSizeF(384, 372));
    EXPECT_TRUE(promptStageHasShadow(PromptStage::confirm));
    EXPECT_FALSE(promptStageHasShadow(PromptStage::circle));
    EXPECT_TRUE(promptStageHasShadow(PromptStage::allWork));
    EXPECT_EQ(offeredItemLine(test::makeItem(QStringLiteral("Essay"), WorkGroup::school)), "Essay · School");
    EXPECT_EQ(offeredItemLine(test::makeItem(QStringLiteral("Mail"))), "Mail · Personal");
}

// The offered line as drawn: the name is cut to leave the group whole after it, the name
// read as every row reads it (a tab or a double space is one space), and only a width too
// narrow for the group cuts the whole line.
TEST(TaskPromptContentTest, TheOfferedLineCutsTheNameAndKeepsItsGroup)
{
    const QFont font = pixelFont(13, QFont::Medium);
    const QFontMetricsF metrics(font);
    const QString ellipsis(QChar(0x2026));
    const QString group = QStringLiteral(" · School");
    const double groupWidth = metrics.horizontalAdvance(group);
    struct Case {
        const char* name;
        QString itemName;
        double width;
        QString expected; // empty: a cut name before the whole group
    };
    const QString longName = QStringLiteral("Comparative literature seminar essay on translation");
    const Case cases[] = {
        {"fits", QStringLiteral("Essay"), 300, QStringLiteral("Essay · School")},
        {"a tab and a double space", QStringLiteral("Lab\treport  two"), 300, QStringLiteral("Lab report two · School")},
        {"a long name", longName, groupWidth + 80, QString()},
        {"an unbroken name", QString(60, QLatin1Char('W')), groupWidth + 80, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = fittedOfferedItemLine(test::makeItem(c.itemName, WorkGroup::school), font, c.width);
        EXPECT_LE(metrics.horizontalAdvance(line), c.width);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(line.toStdString(), c.expected.toStdString());
            continue;
        }
        EXPECT_TRUE(line.endsWith(ellipsis + group)) << line.toStdString();
        EXPECT_GT(line.size(), group.size() + 2) << "some of the name shows";
    }
    // Narrower than the group itself: the whole line is cut, never drawn past its room.
    const QString narrow = fittedOfferedItemLine(test::makeItem(longName, WorkGroup::school), font, groupWidth / 2);
    EXPECT_LE(metrics.horizontalAdvance(narrow), groupWidth / 2);
    EXPECT_TRUE(narrow.endsWith(ellipsis)) << narrow.toStdString();
}

TEST(TaskPromptContentTest, UpdatesMoveThroughTheStages)
{
    PromptState state;
    const ContextQuestion first = question("org.mozilla.firefox");
    const ContextQuestion second = question("code");

    EXPECT_TRUE(updatePromptState(state, false, first, true));
    EXPECT_EQ(state.stage, PromptStage::confirm);
    state.stage = PromptStage::allWork; // the user went on to the list
    EXPECT_TRUE(updatePromptState(state, std::nullopt, first, true));
    EXPECT_EQ(state.stage, PromptStage::allWork) << "the same question keeps its stage";
    EXPECT_TRUE(updatePromptState(state, std::nullopt, second, true));
    EXPECT_EQ(state.stage, PromptStage::confirm) << "a new question starts over";

    EXPECT_FALSE(updatePromptState(state, std::nullopt, second, false)) << "no item: hidden";
    EXPECT_FALSE(updatePromptState(state, std::nullopt, std::nullopt, true));
}

TEST(TaskPromptContentTest, ASuspendedPromptReturnsAtConfirmForTheSameQuestion)
{
    PromptState state;
    const ContextQuestion asked = question("org.mozilla.firefox");
    ASSERT_TRUE(updatePromptState(state, false, asked, true));
    state.stage = PromptStage::circle;
    EXPECT_FALSE(updatePromptState(state, true, asked, true)) << "asleep or locked";
    EXPECT_FALSE(updatePromptState(state, std::nullopt, asked, true)) << "an update without a flag stays suspended";
    EXPECT_FALSE(state.shown);
    EXPECT_TRUE(updatePromptState(state, false, asked, true));
    EXPECT_EQ(state.stage, PromptStage::confirm) << "hiding forgot the question";
}

TEST(TaskPromptContentTest, QuickSwitchChoicesPutCurrentHoldsThenSideChoices)
{
    const WorkItem report = test::makeItem(QStringLiteral("Report"), WorkGroup::quarnel);
    const WorkItem slides = test::makeItem(QStringLiteral("Slides"), WorkGroup::quarnel);
    const WorkItem mail = test::makeItem(QStringLiteral("Mail"), WorkGroup::quarnel);
    const WorkItem loose = test::makeItem(QStringLiteral("Loose"));
    const WorkItem budget = test::makeItem(QStringLiteral("Budget"), WorkGroup::quarnel);
    TrackingData data;
    data.items = {report, slides, mail, loose, budget};
    SwitchHold onSlides {slides.id, 0, 100, std::nullopt};
    SwitchHold onLoose {loose.id, 0, 100, std::nullopt};
    SwitchHold onReport {report.id, 0, 100, std::nullopt};

    const std::vector<WorkItem> choices =
        quickSwitchChoices(WorkGroup::quarnel, {mail, slides, budget}, {onSlides, onLoose, onReport}, data, report, true);
    EXPECT_EQ(choices, (std::vector<WorkItem> {report, slides, mail})) << "held items once, a groupless one never";
    EXPECT_EQ(quickSwitchChoices(WorkGroup::quarnel, {budget}, {}, data, report, false), std::vector<WorkItem> {budget});
    EXPECT_TRUE(quickSwitchChoices(WorkGroup::school, {}, {onSlides}, data, report, true).empty());
}

TEST(TaskPromptContentTest, QuickSwitchChoicesOfferEachItemIdOnce)
{
    // A file with a hold written twice and two stored items sharing an id.
    const WorkItem report = test::makeItem(QStringLiteral("Report"), WorkGroup::quarnel);
    WorkItem twin = report;
    twin.name = QStringLiteral("Report (copy)");
    const WorkItem mail = test::makeItem(QStringLiteral("Mail"), WorkGroup::quarnel);
    TrackingData data;
    data.items = {report, twin, mail};
    const SwitchHold onReport {report.id, 0, 100, std::nullopt};

    EXPECT_EQ(quickSwitchChoices(WorkGroup::quarnel, {twin, mail}, {onReport, onReport}, data, std::nullopt, false),
              (std::vector<WorkItem> {report, mail}));
    EXPECT_EQ(quickSwitchChoices(WorkGroup::quarnel, {twin}, {onReport}, data, twin, true), std::vector<WorkItem> {twin})
        << "the current item stands for its id";
}

} // namespace
} // namespace plomvex
