#include "dashboard/analytics_content.h"
#include "dashboard/dashboard_state.h"
#include "ui/overview_content.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "dashboard/top_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plomvex {
namespace {

using Dashboard::Page;

const Calendar kUtc{QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)};

TEST(DashboardStyle, AccentFollowsOnlyTheExactStoredTexts)
{
    const struct {
        std::optional<QString> stored;
        AccentChoice expected;
    } cases[] = {
        {std::nullopt, AccentChoice::ember}, {QString(), AccentChoice::ember},
        {"Ember", AccentChoice::ember},      {"Mint", AccentChoice::mint},
        {"Sky", AccentChoice::sky},          {"MINT", AccentChoice::ember},
        {"sky", AccentChoice::ember},        {"Lavender", AccentChoice::ember},
    };
    for (const auto& c : cases) {
        TrackingData data;
        data.accentName = c.stored;
        EXPECT_EQ(accentChoice(data), c.expected) << c.stored.value_or("(absent)").toStdString();
    }
    EXPECT_EQ(accentColor(AccentChoice::mint), rgbColor(0.43, 0.86, 0.71));
    EXPECT_EQ(accentColor(AccentChoice::ember), Palette::ember());
}

TEST(DashboardStyle, TheProgramsAccentIsEmberUntilOneIsChosen)
{
    EXPECT_EQ(programAccent(), Palette::ember());
    setProgramAccent(accentColor(AccentChoice::sky));
    EXPECT_EQ(programAccent(), accentColor(AccentChoice::sky));
    setProgramAccent(Palette::ember());
}

TEST(DashboardStyle, ActionStyleStates)
{
    const QColor accent = accentColor(AccentChoice::mint);
    const struct {
        const char* name;
        bool prominent, enabled, pressed;
        QColor fill, foreground;
        bool border;
        double opacity;
    } cases[] = {
        {"prominent", true, true, false, accent, Palette::canvas(), false, 1.0},
        {"prominent disabled", true, false, false, accent, Palette::canvas(), false, 0.45},
        {"plain disabled", false, false, false, Palette::card(), Palette::text(), true, 0.45},
        {"plain pressed", false, true, true, Palette::card(), Palette::text(), true, 0.68},
        {"disabled stays while pressed", true, false, true, accent, Palette::canvas(), false, 0.45},
    };
    for (const auto& c : cases) {
        const ActionStyleLook look = actionStyleLook(c.prominent, c.enabled, c.pressed, accent);
        EXPECT_EQ(look.fill, c.fill) << c.name;
        EXPECT_EQ(look.foreground, c.foreground) << c.name;
        EXPECT_EQ(look.border, c.border) << c.name;
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity) << c.name;
    }
}

TEST(DashboardStyle, PopupGlassBackdrop)
{
    EXPECT_EQ(popupGlassLook(0, true).fill, Palette::canvas());
    EXPECT_EQ(popupGlassLook(0.4, true).fill.alphaF(), 1.0);
    EXPECT_EQ(popupGlassLook(0, false).fill.alpha(), 0);
    EXPECT_NEAR(popupGlassLook(0, false).border.alphaF(), 0.18, 0.01);
    EXPECT_GT(popupGlassLook(1, false).fill.alpha(), 0);
}

TEST(DashboardStyle, EverySymbolTheDashboardNamesHasAGlyph)
{
    for (Page page : Dashboard::allPages())
        EXPECT_TRUE(symbolGlyph(Dashboard::symbol(page))) << Dashboard::symbol(page).toStdString();
    for (const char* name : {"line.3.horizontal", "clock", "gearshape", "checkmark", "plus", "graduationcap",
                             "briefcase", "person", "calendar", "keyboard", "safari", "cursorarrow.click",
                             "scroll", "arrow.left.arrow.right"})
        EXPECT_TRUE(symbolGlyph(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(symbolGlyph("no.such.symbol"));
}

TEST(DashboardPages, TitlesAreExactAndCaseSensitive)
{
    EXPECT_EQ(Dashboard::allPages().size(), 14u);
    for (Page page : Dashboard::allPages())
        EXPECT_EQ(Dashboard::pageFromTitle(Dashboard::title(page)), page);
    EXPECT_EQ(Dashboard::title(Page::companion), "iPhone");
    EXPECT_EQ(Dashboard::symbol(Page::sessions), "clock.arrow.circlepath");
    for (const char* text : {"meeting notes", "Meeting Notes", "HOME", "Session Log", ""})
        EXPECT_FALSE(Dashboard::pageFromTitle(QString::fromLatin1(text))) << text;
    // Settings is reached by its button only.
    for (Page page : Dashboard::navigationUpperPages())
        EXPECT_NE(page, Page::settings);
    for (Page page : Dashboard::navigationLowerPages())
        EXPECT_NE(page, Page::settings);
    EXPECT_EQ(Dashboard::navigationUpperPages().size() + Dashboard::navigationLowerPages().size(), 13u);
}

TEST(DashboardState, PageChangesCloseTheClockSettings)
{
    Dashboard::State state = Dashboard::initialState(Page::home);
    state.clockControlsOpen = true;
    state.clockPreview = true;
    state.navigationOpen = true;
    Dashboard::openSettings(state);
    EXPECT_EQ(state.page, Page::settings);
    EXPECT_FALSE(state.navigationOpen);
    EXPECT_FALSE(state.clockControlsOpen);
    EXPECT_FALSE(state.clockPreview);

    state.navigationOpen = true;
    Dashboard::toggleClockControls(state);
    EXPECT_FALSE(state.navigationOpen);
    EXPECT_TRUE(state.clockControlsOpen);
    Dashboard::toggleClockControls(state);
    EXPECT_FALSE(state.clockControlsOpen);

    state.navigationOpen = true;
    Dashboard::chooseNavigationRow(state, Page::settings); // the page already shown
    EXPECT_EQ(state.page, Page::settings);
    EXPECT_FALSE(state.navigationOpen);

    state.navigationOpen = true;
    Dashboard::chooseWordmark(state); // changes only the page
    EXPECT_EQ(state.page, Page::home);
    EXPECT_TRUE(state.navigationOpen);
}

TEST(DashboardState, StartupRevealRunsOnceOnHomeWithMotion)
{
    Dashboard::State state = Dashboard::initialState(Page::home);
    EXPECT_FALSE(Dashboard::beginStartupReveal(state, true));
    EXPECT_FALSE(state.startupStarted);
    EXPECT_TRUE(Dashboard::beginStartupReveal(state, false));
    EXPECT_TRUE(state.startupVisible);
    EXPECT_FALSE(Dashboard::beginStartupReveal(state, false));

    Dashboard::State elsewhere = Dashboard::initialState(Page::analytics);
    EXPECT_FALSE(Dashboard::beginStartupReveal(elsewhere, false));
}

TEST(DashboardState, HomeFlagsAndHeader)
{
    Dashboard::State state;
    EXPECT_TRUE(Dashboard::homeFlags(state, true).showingClock);
    EXPECT_TRUE(Dashboard::homeFlags(state, true).canSwitch);
    state.showingWork = true;
    EXPECT_FALSE(Dashboard::homeFlags(state, true).showingClock);
    state.clockPreview = true;
    EXPECT_TRUE(Dashboard::homeFlags(state, false).showingClock);
    EXPECT_FALSE(Dashboard::homeFlags(state, true).canSwitch);

    for (Page page : Dashboard::allPages()) {
        const Dashboard::HeaderContent header = Dashboard::headerContent(page);
        EXPECT_EQ(header.periodPicker, page == Page::dashboard || page == Page::analytics || page == Page::times);
        EXPECT_EQ(header.newWork, page == Page::work);
        EXPECT_EQ(header.title, Dashboard::title(page));
    }
}

TEST(DashboardState, CheckInNoticeAndFailureLine)
{
    TrackingData data;
    EXPECT_FALSE(Dashboard::showsCheckInNotice(data, std::nullopt));
    EXPECT_TRUE(Dashboard::showsCheckInNotice(data, WorkItem{QUuid::createUuid(), "Essay", {}, {}}));
    data.checkIn = WorkCheckIn{};
    EXPECT_TRUE(Dashboard::showsCheckInNotice(data, std::nullopt));

    Dashboard::State state;
    EXPECT_TRUE(Dashboard::showsFailureLine(state, QString("No")));
    EXPECT_FALSE(Dashboard::showsFailureLine(state, std::nullopt));
    state.showEditor = true;
    EXPECT_FALSE(Dashboard::showsFailureLine(state, QString("No")));
}

Report reportOf(std::vector<double> daySeconds, double total, qint64 sessions = 0, double longest = 0)
{
    Report report;
    Date start = 800000000;
    for (double seconds : daySeconds) {
        report.days.push_back({{start, start + 86400}, seconds});
        start += 86400;
    }
    report.total = total;
    report.sessionCount = sessions;
    report.longest = longest;
    return report;
}

TEST(OverviewContent, PeriodCards)
{
    const auto idle = periodCards(reportOf({0, 0, 0}, 0));
    EXPECT_EQ(idle[2].title, "Avg. active day");
    EXPECT_EQ(idle[2].value, "0m");

    const Report busy = reportOf({3600, 0, 2, 0, 5400}, 9002, 4, 5400);
    EXPECT_EQ(activeDayCount(busy), 3);
    const auto cards = periodCards(busy);
    EXPECT_EQ(cards[0].title, "Time tracked");
    EXPECT_EQ(cards[0].value, "2h 30m");
    EXPECT_TRUE(cards[0].accent);
    EXPECT_EQ(cards[1].value, "4");
    EXPECT_EQ(cards[2].value, "50m");
    EXPECT_EQ(cards[3].title, "Longest session");
    EXPECT_EQ(cards[3].value, "1h 30m");
}

WorkItem itemOf(const QString& name, std::optional<WorkGroup> group)
{
    return WorkItem{QUuid::createUuid(), name, group, std::nullopt};
}

TEST(OverviewContent, CurrentWorkCardStates)
{
    const WorkItem essay = itemOf("Essay", WorkGroup::school);
    const WorkItem loose = itemOf("Loose ends", std::nullopt);
    LiveStatus evidence;
    evidence.evidenceStatusText = "Active · work unverified";

    OverviewInputs none;
    none.status = evidence;
    none.timerSeconds = 65;
    CurrentWorkCard card = overviewPageContent(none, kUtc).card;
    EXPECT_EQ(card.label, "Session clock");
    EXPECT_EQ(card.symbol, "clock");
    EXPECT_EQ(card.title, "Ready to clock in");
    EXPECT_FALSE(card.statusLine);
    EXPECT_FALSE(card.buttons);
    EXPECT_EQ(card.timer, "00:01:05");
    EXPECT_EQ(card.switchMenuTitle, "Choose work");

    OverviewInputs paused = none;
    paused.pausedItem = loose;
    card = overviewPageContent(paused, kUtc).card;
    EXPECT_EQ(card.label, "Personal");
    EXPECT_EQ(card.symbol, "person");
    EXPECT_EQ(card.title, "Loose ends");
    EXPECT_FALSE(card.statusLine);
    EXPECT_FALSE(card.buttons);

    OverviewInputs active = none;
    active.activeItem = essay;
    card = overviewPageContent(active, kUtc).card;
    EXPECT_EQ(card.label, "School");
    EXPECT_EQ(card.statusLine, "Active · work unverified");
    EXPECT_TRUE(card.buttons);
    EXPECT_EQ(card.switchMenuTitle, "Switch work");

    active.checkInPending = true;
    card = overviewPageContent(active, kUtc).card;
    EXPECT_FALSE(card.buttons);
    EXPECT_TRUE(card.statusLine);

    active.status.screenStatus = "Screen check stopped";
    EXPECT_EQ(overviewPageContent(active, kUtc).card.statusLine, "Screen check stopped");
}

TEST(OverviewContent, QuietWorkLineNeedsBothFields)
{
    const Date halfPastFour = kUtc.dateAt(QDate(2026, 3, 3), QTime(16, 30)).value();
    OverviewInputs in;
    in.status.quietWork = QuietWork::meeting;
    in.status.quietUntil = halfPastFour;
    const QString expected = QStringLiteral("Meeting until ") +
                             kUtc.locale().toString(kUtc.localTime(halfPastFour), QLocale::ShortFormat);
    EXPECT_EQ(overviewPageContent(in, kUtc).card.statusLine, expected); // also with nothing active
    EXPECT_TRUE(expected.contains("4:30"));

    in.status.quietUntil.reset();
    in.activeItem = itemOf("Deck", WorkGroup::quarnel);
    in.status.evidenceStatusText = "No recent input";
    EXPECT_EQ(overviewPageContent(in, kUtc).card.statusLine, "No recent input");
}

TEST(OverviewContent, ScheduledRow)
{
    const WorkItem deck = itemOf("Deck", WorkGroup::quarnel);
    OverviewInputs in;
    in.scheduledItem = deck;
    in.status.evidenceStatusText = "No work scheduled or selected";
    in.status.screenStatus = "Screen check stopped";
    std::optional<ScheduledRow> row = overviewPageContent(in, kUtc).scheduled;
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title, "Scheduled now · Deck");
    EXPECT_EQ(row->detail, "Work · No work scheduled or selected");
    EXPECT_TRUE(row->clockIn);

    in.activeItem = deck;
    EXPECT_FALSE(overviewPageContent(in, kUtc).scheduled->clockIn);
    in.scheduledItem.reset();
    EXPECT_FALSE(overviewPageContent(in, kUtc).scheduled);
}

TEST(AnalyticsContent, ChartScale)
{
    const struct {
        std::vector<double> minutes;
        double step, top;
    } cases[] = {
        {{}, 15, 30},     {{0, 0}, 15, 30},  {{10}, 15, 30},   {{45}, 15, 45},    {{60}, 15, 60},
        {{61}, 60, 120},  {{200}, 60, 240},  {{240}, 60, 240}, {{241}, 120, 360},
    };
    for (const auto& c : cases) {
        const ChartScale scale = chartScale(c.minutes);
        EXPECT_EQ(scale.step, c.step) << (c.minutes.empty() ? -1 : c.minutes[0]);
        EXPECT_EQ(scale.top, c.top) << (c.minutes.empty() ? -1 : c.minutes[0]);
    }
}

TEST(AnalyticsContent, EmptyWeek)
{
    const Report report = reportOf(std::vector<double>(7, 0), 0);
    const DailyChart chart = dailyChart(report, ReportPeriod::week, kUtc);
    EXPECT_EQ(chart.activeDays, "0 of 7 days active");
    EXPECT_TRUE(chart.placeholder);
    ASSERT_EQ(chart.minuteMarks.size(), 3u);
    EXPECT_EQ(chart.minuteMarks[0].label, "0m");
    EXPECT_EQ(chart.minuteMarks[1].label, "15m");
    EXPECT_EQ(chart.minuteMarks[2].label, "30m");
    EXPECT_EQ(chart.bars.size(), 7u);
    EXPECT_EQ(chart.dayMarks.size(), 7u);

    const std::vector<AxisMark> hours = minuteAxisMarks({60, 120});
    EXPECT_EQ(hours[1].label, "1h 0m");
    EXPECT_EQ(hours[2].label, "2h 0m");
}

TEST(AnalyticsContent, MonthLabelsEveryFifthDay)
{
    std::vector<double> days(30, 0);
    days[29] = 3; // a few seconds count as active
    const DailyChart chart = dailyChart(reportOf(days, 3), ReportPeriod::month, kUtc);
    EXPECT_EQ(chart.activeDays, "1 of 30 days active");
    EXPECT_FALSE(chart.placeholder);
    ASSERT_EQ(chart.dayMarks.size(), 6u);
    for (std::size_t i = 0; i < chart.dayMarks.size(); ++i)
        EXPECT_EQ(chart.dayMarks[i].index, int(i * 5));
    EXPECT_EQ(chart.bars[29].accessibilityValue, "<1m");
}

// The 30-day axis writes month and day in the locale's own order and words.
TEST(AnalyticsContent, MonthLabelsFollowTheLocale)
{
    struct Case {
        const char* name;
        QLocale locale;
        const char* first;
    };
    const Case cases[] = {
        {"US English", QLocale(QLocale::English, QLocale::UnitedStates), "May 9"},
        {"German", QLocale(QLocale::German, QLocale::Germany), "9. Mai"},
        {"French", QLocale(QLocale::French, QLocale::France), "9 mai"},
    };
    for (const Case& c : cases) {
        const Calendar calendar(QTimeZone::utc(), c.locale);
        const DailyChart chart = dailyChart(reportOf(std::vector<double>(30, 0), 0), ReportPeriod::month, calendar);
        ASSERT_FALSE(chart.dayMarks.empty()) << c.name;
        EXPECT_EQ(chart.dayMarks[0].label, QString::fromUtf8(c.first)) << c.name;
    }
}

// A day's label sits centred under its day unless that would take it off the plot: the
// first of a month's labels is wider than its day and would run into the value axis.
TEST(AnalyticsContent, DayLabelsStayOverThePlot)
{
    struct Case {
        const char* name;
        double centre;
        LabelSpan expected;
    };
    // A plot from 40 to 440, labels 50 wide.
    const Case cases[] = {
        {"centred in the middle", 240, {215, 50}},
        {"first day moved right off the value axis", 47, {40, 50}},
        {"last day moved left inside the chart", 433, {390, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dayLabelSpan(c.centre, 50, 40, 440), c.expected) << c.name;
    EXPECT_EQ(dayLabelSpan(30, 600, 40, 440), (LabelSpan {40, 400})) << "a label wider than the plot keeps to it";
}

TEST(AnalyticsContent, ActivityTiles)
{
    Report report;
    report.engagement.engaged = 600;
    std::vector<ActivityTile> tiles = activityTiles(report, QLocale::c());
    ASSERT_EQ(tiles.size(), 3u);
    for (const ActivityTile& tile : tiles)
        EXPECT_EQ(tile.value, "—") << tile.title.toStdString();

    report.engagement.observed = 1200;
    report.engagement.input = InputEvents{12345, 7, 99};
    tiles = activityTiles(report, QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_EQ(tiles[0].title, "Recent-input time");
    EXPECT_EQ(tiles[0].value, "10m");
    EXPECT_EQ(tiles[2].value, "20m");
    EXPECT_EQ(tiles[3].value, "12,345");
    EXPECT_EQ(tiles[4].title, "Scroll events");
}

TEST(TopBarContent, GearIsSmallerAndFainter)
{
    EXPECT_EQ(Dashboard::glassGlyphLook("gearshape").size, 29);
    EXPECT_DOUBLE_EQ(Dashboard::glassGlyphLook("gearshape").opacity, 0.55);
    EXPECT_EQ(Dashboard::glassGlyphLook("clock").size, 35);
    EXPECT_DOUBLE_EQ(Dashboard::glassGlyphLook("line.3.horizontal").opacity, 0.78);
}

} // namespace
} // namespace plomvex
