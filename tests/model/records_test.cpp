#include "model/tracking_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace plomvex {
namespace {

// Every case of an enumeration reads back from its stored text, and no two cases share one.
template <typename E, std::size_t N>
void expectStoredTextsRoundTrip(const std::array<E, N>& cases,
                                std::optional<E> (*fromText)(const QString&))
{
    QStringList seen;
    for (E value : cases) {
        const QString text = storedText(value);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(seen.contains(text)) << text.toStdString();
        seen << text;
        EXPECT_EQ(fromText(text), value) << text.toStdString();
        EXPECT_EQ(fromText(text.toLower() == text ? text.toUpper() : text.toLower()), std::nullopt)
            << text.toStdString();
    }
}

TEST(Records, StoredTextsReadBackExactly)
{
    expectStoredTextsRoundTrip(allWorkGroups(), &workGroupFromStoredText);
    expectStoredTextsRoundTrip(allEndReasons(), &endReasonFromStoredText);
    expectStoredTextsRoundTrip(allAutomaticScreenScopes(), &automaticScreenScopeFromStoredText);
    expectStoredTextsRoundTrip(allQuoteMoods(), &quoteMoodFromStoredText);
    expectStoredTextsRoundTrip(allFocusMethods(), &focusMethodFromStoredText);
    expectStoredTextsRoundTrip(allHomeGoalStyles(), &homeGoalStyleFromStoredText);
    expectStoredTextsRoundTrip(allWallpaperSources(), &wallpaperSourceFromStoredText);
    expectStoredTextsRoundTrip(allFloatingStyles(), &floatingStyleFromStoredText);
    expectStoredTextsRoundTrip(allFloatingAnchors(), &floatingAnchorFromStoredText);
    expectStoredTextsRoundTrip(allPetDesigns(), &petDesignFromStoredText);
    expectStoredTextsRoundTrip(allGoalBases(), &goalBasisFromStoredText);
    expectStoredTextsRoundTrip(allAlertBands(), &alertBandFromStoredText);
    expectStoredTextsRoundTrip(allAlertDeliveryStates(), &alertDeliveryStateFromStoredText);
    expectStoredTextsRoundTrip(allWellnessKinds(), &wellnessKindFromStoredText);

    // The middle dot is U+00B7, one blank on each side.
    EXPECT_EQ(storedText(EndReason::quit).toUtf8(), QByteArray("Paused \xC2\xB7 app closed"));
    EXPECT_EQ(storedText(FocusMethod::pomodoro).toUtf8(), QByteArray("Pomodoro \xC2\xB7 25 / 5 min"));
    EXPECT_EQ(storedText(WorkGroup::personal), QStringLiteral("Other"));
    EXPECT_EQ(storedText(PetDesign::graphiteGT), QStringLiteral("graphite-gt"));
    EXPECT_EQ(endReasonFromStoredText(QStringLiteral("Paused - app closed")), std::nullopt);
}

TEST(Records, AccumulatingInputCounts)
{
    std::optional<InputEvents> total;
    accumulate(total, 0, 0, 0);
    EXPECT_EQ(total, std::nullopt);
    accumulate(total, 1, 0, 0);
    EXPECT_EQ(total, (InputEvents{1, 0, 0}));
    accumulate(total, 2, 3, 4);
    EXPECT_EQ(total, (InputEvents{3, 3, 4}));
    total->typing = std::numeric_limits<std::int64_t>::max() - 1;
    accumulate(total, 0, 0, 5);
    EXPECT_EQ(total->typing, std::numeric_limits<std::int64_t>::max());
}

TEST(Records, AccountabilityDefaultsAndBoundsWhereRead)
{
    const AccountabilityPreferences defaults = effectiveAccountabilityPreferences(std::nullopt);
    EXPECT_FALSE(defaults.checkIns);
    EXPECT_EQ(defaults.idleMinutes, 5);
    EXPECT_EQ(defaults.replySeconds, 90);
    EXPECT_FALSE(defaults.screenChecks);
    EXPECT_FALSE(defaults.cameraChecks);
    EXPECT_EQ(defaults, AccountabilityPreferences{});
    EXPECT_TRUE(pausesOnSystemEvents(defaults));
    EXPECT_FALSE(stopsAtBlockEnd(std::nullopt));

    AccountabilityPreferences stored;
    stored.idleMinutes = 45;
    stored.captureDays = 90;
    EXPECT_EQ(effectiveAccountabilityPreferences(stored), stored); // nothing clamped in the record

    struct Case {
        const char* name;
        std::function<void(AccountabilityPreferences&)> set;
        std::function<std::int64_t(const AccountabilityPreferences&)> read;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"idle 0 minutes", [](auto& p) { p.idleMinutes = 0; }, idleLimitMinutes, 1},
        {"idle 45 minutes", [](auto& p) { p.idleMinutes = 45; }, idleLimitMinutes, 30},
        {"capture days absent", [](auto&) {}, captureRetentionDays, 7},
        {"capture days 90", [](auto& p) { p.captureDays = 90; }, captureRetentionDays, 30},
        {"capture days 0", [](auto& p) { p.captureDays = 0; }, captureRetentionDays, 1},
        {"screen seconds absent", [](auto&) {}, screenCheckSeconds, 15},
        {"screen seconds 2", [](auto& p) { p.screenSeconds = 2; }, screenCheckSeconds, 5},
        {"screen seconds 600", [](auto& p) { p.screenSeconds = 600; }, screenCheckSeconds, 120},
        {"camera seconds 5", [](auto& p) { p.cameraSeconds = 5; }, cameraCheckSeconds, 15},
        {"camera seconds absent", [](auto&) {}, cameraCheckSeconds, 30},
        {"grace 10 beats reply 90", [](auto& p) { p.checkInGraceSeconds = 10; }, replyWindowSeconds, 15},
        {"reply 30 without grace", [](auto& p) { p.replySeconds = 30; }, replyWindowSeconds, 60},
        {"reply 500 without grace", [](auto& p) { p.replySeconds = 500; }, replyWindowSeconds, 180},
        {"visual window absent", [](auto&) {}, checkInVisualWindowSeconds, 45},
        {"visual window from 2 s", [](auto& p) { p.screenSeconds = 2; }, checkInVisualWindowSeconds, 45},
        {"visual window from 60 s", [](auto& p) { p.screenSeconds = 60; }, checkInVisualWindowSeconds, 120},
        {"visual window from 200 s", [](auto& p) { p.screenSeconds = 200; }, checkInVisualWindowSeconds, 240},
        {"visual window from the largest count",
         [](auto& p) { p.screenSeconds = std::numeric_limits<std::int64_t>::max(); }, checkInVisualWindowSeconds, 240},
    };
    for (const Case& c : cases) {
        AccountabilityPreferences p;
        c.set(p);
        EXPECT_EQ(c.read(p), c.expected) << c.name;
    }

    AccountabilityPreferences scoped;
    scoped.automaticScreenScope = AutomaticScreenScope::all;
    EXPECT_FALSE(automaticScreenChecksOn(scoped)); // screen checks off
    scoped.screenChecks = true;
    EXPECT_TRUE(automaticScreenChecksOn(scoped));

    AccountabilityPreferences noPause;
    noPause.pauseOnSystemEvents = false;
    EXPECT_FALSE(pausesOnSystemEvents(noPause));
    noPause.stopAtBlockEnd = true;
    EXPECT_TRUE(stopsAtBlockEnd(noPause));
}

TEST(Records, HomeClockKeptInRange)
{
    const HomeClockPreferences defaults = effectiveHomeClockPreferences(std::nullopt);
    EXPECT_EQ(defaults, HomeClockPreferences{});
    EXPECT_EQ(defaults.shade, 48);
    EXPECT_EQ(defaults.mood, QuoteMood::all);
    EXPECT_EQ(defaults.method, FocusMethod::off);

    HomeClockPreferences stored;
    stored.shade = 90;
    stored.clockSize = 40;
    const HomeClockPreferences read = effectiveHomeClockPreferences(stored);
    EXPECT_EQ(read.shade, 72);
    EXPECT_EQ(read.clockSize, 60.0);
    EXPECT_EQ(read.quoteSize, std::nullopt);

    stored.shade = 10;
    stored.clockSize = 500;
    stored.quoteSize = 10;
    const HomeClockPreferences low = stored.normalized();
    EXPECT_EQ(low.shade, 28);
    EXPECT_EQ(low.clockSize, 125.0);
    EXPECT_EQ(low.quoteSize, 70.0);
}

TEST(Records, HomeAppearanceKeptInRange)
{
    const HomeAppearance defaults = effectiveHomeAppearance(std::nullopt);
    EXPECT_EQ(defaults, (HomeAppearance{true, 300, WallpaperSource::all, true, 12, 100, true, 38, 75}));

    struct Case {
        const char* name;
        std::function<void(HomeAppearance&)> set;
        HomeAppearance expected;
    };
    const HomeAppearance d;
    const Case cases[] = {
        {"rotation 120 reads as 300", [](auto& a) { a.rotationSeconds = 120; }, d},
        {"rotation 900 stays", [](auto& a) { a.rotationSeconds = 900; },
         HomeAppearance{true, 900, WallpaperSource::all, true, 12, 100, true, 38, 75}},
        {"arrow opacity 10 reads as 30", [](auto& a) { a.arrowOpacity = 10; },
         HomeAppearance{true, 300, WallpaperSource::all, true, 12, 100, true, 38, 30}},
        {"sizes above range", [](auto& a) { a.dateSize = 40; a.typeScale = 200; a.arrowSize = 99; },
         HomeAppearance{true, 300, WallpaperSource::all, true, 26, 125, true, 60, 75}},
        {"sizes below range", [](auto& a) { a.dateSize = 1; a.typeScale = 5; a.arrowSize = 2; },
         HomeAppearance{true, 300, WallpaperSource::all, true, 10, 75, true, 28, 75}},
    };
    for (const Case& c : cases) {
        HomeAppearance stored;
        c.set(stored);
        EXPECT_EQ(effectiveHomeAppearance(stored), c.expected) << c.name;
    }
}

TEST(Records, FloatingPreferencesDefaultsAndIdleVisibility)
{
    const FloatingPreferences defaults = effectiveFloatingPreferences(std::nullopt, false);
    EXPECT_EQ(defaults, (FloatingPreferences{FloatingStyle::timer, FloatingAnchor::bottomRight, 90, 100, false,
                                             std::nullopt, std::nullopt, false, std::nullopt, std::nullopt}));
    EXPECT_EQ(effectiveFloatingPreferences(std::nullopt, true).style, FloatingStyle::timerOnly);

    FloatingPreferences stored = defaults;
    stored.opacity = 5; // kept as stored
    EXPECT_EQ(effectiveFloatingPreferences(stored, true), stored);

    FloatingPreferences companion = defaults;
    companion.style = FloatingStyle::companion;
    EXPECT_TRUE(companion.visibleWhileIdle());
    companion.petWhileIdle = false;
    EXPECT_FALSE(companion.visibleWhileIdle());
    EXPECT_EQ(companion.effectivePetDesign(), PetDesign::ember);
    FloatingPreferences timer = defaults;
    EXPECT_FALSE(timer.visibleWhileIdle());
    timer.showWhileIdle = true;
    EXPECT_TRUE(timer.visibleWhileIdle());
}

TEST(Records, GreetingName)
{
    EXPECT_EQ(homeDisplayName(std::nullopt, QStringLiteral("  Ada \t Lovelace  ")), QStringLiteral("Ada"));
    EXPECT_EQ(homeDisplayName(QString(), QStringLiteral("Ada Lovelace")), QString());
    EXPECT_EQ(homeDisplayName(QStringLiteral("Boss"), QStringLiteral("Ada")), QStringLiteral("Boss"));
    EXPECT_EQ(homeDisplayName(std::nullopt, QStringLiteral("   ")), QString());
}

TEST(Records, GoalScopeTitles)
{
    const WorkItem essay{QUuid::createUuid(), QStringLiteral("Essay"), WorkGroup::school, std::nullopt};
    const std::vector<WorkItem> items{essay};
    struct Case {
        GoalScope scope;
        const char* title;
    };
    const Case cases[] = {
        {GoalScope{}, "Work"},
        {GoalScope{WorkGroup::school, std::nullopt}, "School"},
        {GoalScope{WorkGroup::quarnel, std::nullopt}, "Work"},
        {GoalScope{WorkGroup::personal, std::nullopt}, "Personal"},
        {GoalScope{WorkGroup::personal, essay.id}, "Essay"},
        {GoalScope{WorkGroup::school, QUuid::createUuid()}, "Work item"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.scope.title(items), QString::fromUtf8(c.title));
}

TEST(Records, EmptyRecordAndBlockerDefaults)
{
    const TrackingData empty;
    EXPECT_TRUE(empty.items.empty());
    EXPECT_TRUE(empty.completed.empty());
    EXPECT_FALSE(empty.active.has_value());
    EXPECT_EQ(effectiveFocusBlockerPreferences(std::nullopt),
              (FocusBlockerPreferences{false, false, false, false, false, {}}));
    const WorkItem ungrouped{QUuid::createUuid(), QStringLiteral("A"), std::nullopt, std::nullopt};
    EXPECT_EQ(ungrouped.effectiveGroup(), WorkGroup::personal);
}

} // namespace
} // namespace plomvex
