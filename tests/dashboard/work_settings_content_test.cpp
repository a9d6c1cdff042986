#include "dashboard/work_settings_content.h"

#include "work_items_tracker_fixture.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using WorkSettings = test::RecordPagesTest;

const QString kFullName = QStringLiteral("Ada Lovelace");

std::vector<bool> ruleStates(const WorkSettingsContent& content)
{
    std::vector<bool> states;
    for (const SessionRuleToggle& toggle : content.rules)
        states.push_back(toggle.on);
    return states;
}

TEST(WorkSettingsContent, AbsentSettingsShowTheirDefaults)
{
    const WorkSettingsContent content = workSettingsContent(TrackingData {}, QStringLiteral("Ada"), QStringLiteral("Ada"));
    EXPECT_FALSE(content.saveNameEnabled);
    EXPECT_EQ(content.accent, AccentChoice::ember);
    ASSERT_EQ(content.rules.size(), 4u);
    EXPECT_EQ(content.rules[0].text, QStringLiteral("Save and pause when this computer locks, sleeps, or PLOMVEX quits"));
    EXPECT_EQ(content.rules[3].text, QStringLiteral("Switch automatically after repeated screen matches"));
    EXPECT_EQ(ruleStates(content), (std::vector<bool> {true, false, true, false}));
}

TEST(WorkSettingsContent, SaveNameCompareIsExactAndUnknownAccentsAreEmber)
{
    TrackingData data;
    EXPECT_TRUE(workSettingsContent(data, QStringLiteral("Ada "), QStringLiteral("Ada")).saveNameEnabled);
    for (const char* text : {"", "mint", "SKY", "Purple"}) {
        data.accentName = QString::fromUtf8(text);
        EXPECT_EQ(workSettingsContent(data, {}, {}).accent, AccentChoice::ember) << text;
    }
    data.accentName = QStringLiteral("Sky");
    EXPECT_EQ(workSettingsContent(data, {}, {}).accent, AccentChoice::sky);
}

TEST_F(WorkSettings, GreetingNamesAreTrimmedCutOrRemoved)
{
    struct Case {
        const char* name;
        QString draft;
        std::optional<QString> stored;
        QString shown;
    };
    const std::vector<Case> cases {
        {"inner spaces stay", QStringLiteral("  Ada  King "), QStringLiteral("Ada  King"), QStringLiteral("Ada  King")},
        {"40 characters", QString(40, QLatin1Char('n')), QString(35, QLatin1Char('n')), QString(35, QLatin1Char('n'))},
        {"all spaces", QStringLiteral("   "), std::nullopt, QStringLiteral("Ada")},
        {"empty", QString(), std::nullopt, QStringLiteral("Ada")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saveGreetingName(tracker(), c.draft, kFullName), c.shown) << c.name;
        EXPECT_EQ(tracker().data().homeDisplayName, c.stored) << c.name;
    }
}

TEST_F(WorkSettings, ARefusedGreetingSaveGivesNoNewDraft)
{
    startWithUnreadableFile();
    EXPECT_FALSE(saveGreetingName(tracker(), QStringLiteral("Ada"), kFullName).has_value());
    EXPECT_EQ(tracker().failure(), QString::fromUtf8(kRelaunchMessage));
}

TEST_F(WorkSettings, AccountabilityFlagsKeepTheOtherEffectiveFields)
{
    AccountabilityPreferences stored;
    stored.checkIns = true;
    stored.idleMinutes = 12;
    seed([&](TrackingData& data) { data.preferences = stored; });

    setSessionRule(tracker(), SessionRule::switchAutomatically, true, {});
    setSessionRule(tracker(), SessionRule::pauseOnSystemEvents, false, {});
    const AccountabilityPreferences& after = *tracker().data().preferences;
    EXPECT_TRUE(after.checkIns);
    EXPECT_EQ(after.idleMinutes, 12);
    EXPECT_EQ(after.switchAutomatically, true);
    EXPECT_EQ(after.pauseOnSystemEvents, false);
    EXPECT_EQ(ruleStates(workSettingsContent(tracker().data(), {}, {})), (std::vector<bool> {false, false, true, true}));
}

TEST_F(WorkSettings, TurningContextPromptsOffClosesTheQuestionOnlyWhenStored)
{
    int closed = 0;
    const auto close = [&] { ++closed; };
    EXPECT_TRUE(setContextPromptsEnabled(tracker(), false, close));
    EXPECT_EQ(tracker().data().contextPromptsEnabled, false);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(setContextPromptsEnabled(tracker(), true, close));
    EXPECT_EQ(tracker().data().contextPromptsEnabled, true);
    EXPECT_EQ(closed, 1);

    fileSystem.failAt = test::FailingFileSystem::Step::replace;
    EXPECT_FALSE(setContextPromptsEnabled(tracker(), false, close));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(tracker().data().contextPromptsEnabled, true);
}

} // namespace
} // namespace plomvex
