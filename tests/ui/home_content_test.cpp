#include "ui/home_content.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

const HomeLocale kUS {QLocale(QLocale::English, QLocale::UnitedStates)};

TEST(HomeLocale, DatesWithAndWithoutTheYear)
{
    const QDate day(2024, 6, 3);
    EXPECT_EQ(kUS.date(day, false), QStringLiteral("Monday, June 3"));
    EXPECT_EQ(kUS.date(day, true), QStringLiteral("Monday, June 3, 2024"));
    const HomeLocale german {QLocale(QLocale::German, QLocale::Germany)};
    EXPECT_EQ(german.date(day, false), QStringLiteral("Montag, 3. Juni"));
    const HomeLocale french {QLocale(QLocale::French, QLocale::France)};
    EXPECT_EQ(french.date(day, false), QStringLiteral("lundi 3 juin"));
    EXPECT_EQ(kUS.percent(0.456), QStringLiteral("46%"));
    EXPECT_EQ(kUS.percent(1.5), QStringLiteral("150%"));
}

TEST(HomeLocale, PercentAndShortDateFollowTheLocale)
{
    struct Case {
        QLocale locale;
        const char* percent;
        const char* shortDate;
    };
    const QDate day(2026, 12, 17);
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "46%", "Thursday, Dec 17"},
        {QLocale(QLocale::French, QLocale::France), "46\u00A0%", "jeudi 17 d\u00E9c."},
        {QLocale(QLocale::Turkish, QLocale::Turkey), "%46", "17 Ara Per\u015Fembe"},
        {QLocale(QLocale::German, QLocale::Germany), "46\u00A0%", "Donnerstag, 17. Dez."},
        {QLocale(QLocale::Spanish, QLocale::Spain), "46\u00A0%", "jueves, 17 de dic"},
    };
    for (const Case& c : cases) {
        const HomeLocale locale(c.locale);
        EXPECT_EQ(locale.percent(0.456), QString::fromUtf8(c.percent)) << c.locale.name().toStdString();
        EXPECT_EQ(locale.weekdayShortMonthDay(day), QString::fromUtf8(c.shortDate)) << c.locale.name().toStdString();
    }
}

TEST(HomeFocusClock, TwelveHourTimeAndTypeSize)
{
    struct Case {
        int h, m, s;
        const char* time;
        const char* mark;
    };
    const Case cases[] = {{0, 0, 5, "12:00:05", "AM"}, {12, 30, 0, "12:30:00", "PM"}, {23, 59, 59, "11:59:59", "PM"},
                          {13, 5, 9, "01:05:09", "PM"}};
    for (const Case& c : cases) {
        const HomeClockTime t = homeClockTime(c.h, c.m, c.s, kUS);
        EXPECT_EQ(t.time, QString::fromLatin1(c.time));
        EXPECT_EQ(t.mark, QString::fromLatin1(c.mark));
    }
    EXPECT_DOUBLE_EQ(homeTimeSize({1000, 690}, std::nullopt), 130);
    EXPECT_DOUBLE_EQ(homeTimeSize({1000, 690}, 125), 162.5);
    EXPECT_DOUBLE_EQ(homeTimeSize({400, 300}, std::nullopt), 68);
    EXPECT_DOUBLE_EQ(homeTimeSize({2000, 1200}, std::nullopt), 139);
}

TEST(HomeFocusClock, CapsuleAndQuoteTexts)
{
    using Kind = FocusTimerState::Kind;
    EXPECT_EQ(focusCapsuleText({Kind::focusing, 1499.2}), QStringLiteral("Focus  00:25:00"));
    EXPECT_EQ(focusCapsuleText({Kind::focusPaused, 60}), QStringLiteral("Focus paused  00:01:00"));
    EXPECT_EQ(focusCapsuleText({Kind::onBreak, 0.5}), QStringLiteral("Break  00:00:01"));
    EXPECT_EQ(focusCapsuleText({Kind::breakComplete, 0}), QStringLiteral("Break complete"));
    EXPECT_EQ(focusCapsuleText({Kind::notStarted, 0}), QStringLiteral("Clock in to start focus"));
    EXPECT_TRUE(offersResumeWork({Kind::breakComplete, 0}, true));
    EXPECT_FALSE(offersResumeWork({Kind::breakComplete, 0}, false));
    EXPECT_FALSE(offersResumeWork({Kind::notStarted, 0}, true));

    DesktopQuote quote {QStringLiteral("Act."), QStringLiteral("Ann"), QuoteMood::ambition, false};
    EXPECT_EQ(homeQuoteLines(quote).quote, QStringLiteral("\u201CAct.\u201D"));
    EXPECT_EQ(homeQuoteLines(quote).author, QStringLiteral("Ann"));
    quote.adaptation = true;
    EXPECT_EQ(homeQuoteLines(quote).quote, QStringLiteral("Act."));
    EXPECT_EQ(homeQuoteLines(quote).author, QStringLiteral("Ann \u00B7 adapted"));
}

TEST(HomeGoalDisplay, Texts)
{
    EXPECT_EQ(goalPercentText(0.456 * 3600, 3600, kUS), QStringLiteral("46%"));
    EXPECT_EQ(goalPercentText(5400, 3600, kUS), QStringLiteral("150%"));
    EXPECT_EQ(goalPercentText(100, 0, kUS), QStringLiteral("0%"));
    EXPECT_DOUBLE_EQ(goalFraction(100, 0), 0);
    EXPECT_EQ(goalHoursText(36000), QStringLiteral("10h"));
    EXPECT_EQ(goalHoursText(0), QStringLiteral("0h"));
    EXPECT_EQ(goalHoursText(5400), QStringLiteral("1h 30m"));
    EXPECT_EQ(goalHoursText(27000), QStringLiteral("7h 30m"));
    const HomeGoalProgress progress {QStringLiteral("School"), 30, 36000};
    EXPECT_EQ(goalAccessibleText(progress, kUS), QStringLiteral("School, 0%, <1m of 10h this week"));
    EXPECT_EQ(goalHelpText(progress), QStringLiteral("This week\u2019s School goal"));
}

TEST(HomeGreeting, WelcomeSizesAndWeekSummary)
{
    EXPECT_EQ(welcomeLine(QStringLiteral("Ada")), QStringLiteral("Welcome, Ada,"));
    EXPECT_EQ(welcomeLine({}), QStringLiteral("Welcome"));
    EXPECT_DOUBLE_EQ(greetingSize(700, 100), 48);
    EXPECT_DOUBLE_EQ(greetingSize(1000, 100), 57);
    EXPECT_DOUBLE_EQ(greetingSize(1400, 125), 82.5);

    const std::tuple<double, double, const char*> rows[] = {
        {0, 0, "Your first clock-in starts this week\u2019s progress."},
        {3600, 0, "1h 0m tracked this week. Keep it up!"},
        {30, 0, "<1m tracked this week. Keep it up!"},
        {3600, 59, "1h 0m tracked this week. Keep it up!"},
        {5400, 3600, "1h 30m tracked this week, 50% up from this point last week. Keep it up!"},
        {1800, 3600, "30m tracked this week, 50% down from this point last week."},
        {0, 3600, "0m tracked this week, 100% down from this point last week."},
        {3630, 3610, "1h 0m tracked this week, even with this point last week."},
    };
    for (const auto& [t, l, text] : rows)
        EXPECT_EQ(weekProgressText(t, l, kUS), QString::fromUtf8(text)) << t << " " << l;
}

TEST(HomeBottomRow, CardsScheduledButtonAndArrows)
{
    TrackingData data;
    const WorkItem essay = test::addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    const WorkItem loose = test::addItem(data, QStringLiteral("Loose"));
    const Date now = 1000;

    EXPECT_EQ(homeWorkCard(data, std::nullopt, std::nullopt, now).kind, HomeWorkCard::Kind::none);

    test::addSession(data, essay, now - 65, std::nullopt);
    HomeWorkCard running = homeWorkCard(data, essay, std::nullopt, now);
    EXPECT_EQ(running.kind, HomeWorkCard::Kind::running);
    EXPECT_EQ(running.label, QStringLiteral("School \u00B7 Essay"));
    EXPECT_EQ(running.time, QStringLiteral("00:01:05"));
    EXPECT_EQ(running.timeAccessible, QStringLiteral("School merged time"));

    // A pending check-in wins over the running card.
    data.checkIn = WorkCheckIn {};
    EXPECT_EQ(homeWorkCard(data, essay, std::nullopt, now).kind, HomeWorkCard::Kind::checkIn);
    EXPECT_EQ(homeWorkCard(data, essay, std::nullopt, now).label, QStringLiteral("Check-in due"));

    data.checkIn.reset();
    data.active.reset();
    data.pausedItemID = loose.id;
    HomeWorkCard paused = homeWorkCard(data, std::nullopt, loose, now);
    EXPECT_EQ(paused.label, QStringLiteral("Paused \u00B7 Personal \u00B7 Loose"));
    data.breakStartedAt = now - 10;
    EXPECT_EQ(homeWorkCard(data, std::nullopt, loose, now).label, QStringLiteral("On break \u00B7 Personal \u00B7 Loose"));

    EXPECT_TRUE(scheduledButtonItem(std::nullopt, essay, std::nullopt));
    EXPECT_FALSE(scheduledButtonItem(QStringLiteral("failed"), essay, std::nullopt));
    EXPECT_FALSE(scheduledButtonItem(std::nullopt, essay, loose));
    EXPECT_EQ(scheduledButtonText(essay), QStringLiteral("Scheduled now \u00B7 Essay"));

    HomeAppearance appearance;
    EXPECT_TRUE(showsWallpaperArrows(appearance, 2));
    EXPECT_FALSE(showsWallpaperArrows(appearance, 1));
    EXPECT_DOUBLE_EQ(musicCardBottomMargin(appearance, 2), 71);
    EXPECT_DOUBLE_EQ(musicCardBottomMargin(appearance, 1), 20);
    appearance.showArrows = false;
    EXPECT_DOUBLE_EQ(musicCardBottomMargin(appearance, 5), 20);
}

TEST(HomeLayout, DialLayoutPositions)
{
    const HomeDialLayout ring500 = homeDialLayout({1000, 500}, true, HomeGoalStyle::ring);
    EXPECT_TRUE(ring500.ringGoal);
    EXPECT_DOUBLE_EQ(ring500.greetingCentre.y(), 211);
    EXPECT_DOUBLE_EQ(ring500.dialCentre.y(), 0.69 * 500);
    EXPECT_DOUBLE_EQ(homeDialLayout({1000, 800}, true, HomeGoalStyle::ring).greetingCentre.y(), 272);

    const HomeDialLayout bar = homeDialLayout({1000, 690}, true, HomeGoalStyle::numbers);
    EXPECT_FALSE(bar.ringGoal);
    ASSERT_TRUE(bar.goalCentre);
    EXPECT_DOUBLE_EQ(bar.goalCentre->y(), 0.163 * 690);
    EXPECT_DOUBLE_EQ(bar.greetingCentre.y(), 0.31 * 690);
    EXPECT_DOUBLE_EQ(bar.dialCentre.y(), 0.635 * 690);
    // No progress: no goal, the greeting stays where it was, even for the ring style.
    const HomeDialLayout none = homeDialLayout({1000, 690}, false, HomeGoalStyle::ring);
    EXPECT_FALSE(none.goalCentre);
    EXPECT_DOUBLE_EQ(none.greetingCentre.y(), 0.31 * 690);
}

} // namespace
} // namespace plomvex
