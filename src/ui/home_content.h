#pragma once

#include "engine/focus_timer.h"
#include "model/goal_progress.h"
#include "model/home_preferences.h"
#include "model/home_quotes.h"
#include "model/tracking_data.h"

#include <QDate>
#include <QLocale>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace plomvex {

// The texts of the home page and the desktop clock that follow the user's locale.
// Everything locale dependent there goes through this one helper.
class LocaleTexts {
public:
    explicit LocaleTexts(QLocale locale = QLocale()) : locale_(std::move(locale)) {}

    // Wide weekday, wide month and day, in the locale's order, with or without the year
    // ("Monday, June 3" and "Monday, June 3, 2024" in US English).
    QString date(QDate day, bool withYear) const;
    // Wide weekday, abbreviated month and day, in the locale's order ("Monday, Jun 3").
    QString weekdayShortMonthDay(QDate day) const;
    // A whole percentage in the locale's percent format: 0.456 gives "46%" in US English,
    // "46 %" in French and "%46" in Turkish.
    QString percent(double fraction) const;
    // The 12-hour mark, "AM" or "PM" in English.
    QString hourMark(bool afternoon) const;

    const QLocale& locale() const { return locale_; }

private:
    QString longDateFormatWithoutYear() const;

    QLocale locale_;
};

// --- the focus clock ---

struct HomeClockTime {
    QString time; // "01:05:09": the hour on the 12-hour dial, 0 shown as 12
    QString mark; // "AM" or "PM"
};
HomeClockTime homeClockTime(int hour, int minute, int second, const LocaleTexts& locale);

// The time's type size: the smaller of 13 % of the width and 23 % of the height,
// kept within 68...139, times the clock size percent.
double homeTimeSize(QSizeF page, std::optional<double> clockSize);

// The focus capsule's text; none while no focus method runs.
QString focusCapsuleText(const FocusTimerState& state);
// "Resume work" is offered once a break ran out and an item is paused.
bool offersResumeWork(const FocusTimerState& state, bool hasPausedItem);

struct QuoteLines {
    QString quote;  // in curly quotation marks, or bare for an adaptation
    QString author; // followed by " · adapted" for an adaptation
};
QuoteLines quoteLines(const DesktopQuote& quote);

// --- the goal display ---

// credited ÷ target, 0 without a positive target; not capped.
double goalFraction(double credited, double target);
QString goalPercentText(double credited, double target, const LocaleTexts& locale);
// Whole hours as "10h"; otherwise the duration text ("1h 30m").
QString goalHoursText(double seconds);
// "Title, 46%, 3h 0m of 10h this week".
QString goalAccessibleText(const HomeGoalProgress& progress, const LocaleTexts& locale);
// "This week’s Title goal".
QString goalHelpText(const HomeGoalProgress& progress);

// --- the greeting and the week summary ---

QString welcomeLine(const QString& displayName);
// The welcome line's size: 5.7 % of the width within 48...66, times the type scale.
double greetingSize(double width, double typeScale);
QString weekProgressText(double thisWeek, double lastWeek, const LocaleTexts& locale);

// --- the bottom row ---

// The card of the clock's state in the bottom row.
struct HomeWorkCard {
    enum class Kind { none, checkIn, running, paused };
    Kind kind = Kind::none;
    QString label;
    QString symbol;
    QString time;           // empty for the check-in card
    QString timeAccessible; // "Work merged time"
    bool operator==(const HomeWorkCard&) const = default;
};
HomeWorkCard homeWorkCard(const TrackingData& data, const std::optional<WorkItem>& active,
                          const std::optional<WorkItem>& paused, Date effectiveNow);

// "School", "Work" or "Personal" (an item without a group is personal).
QString homeGroupWord(const WorkItem& item);

// The item of the scheduled-work button: shown only without a failure text, with a
// scheduled item and nothing active.
std::optional<WorkItem> scheduledButtonItem(const std::optional<QString>& failure,
                                            const std::optional<WorkItem>& scheduled,
                                            const std::optional<WorkItem>& active);
QString scheduledButtonText(const WorkItem& item); // "Scheduled now · Name"

bool showsWallpaperArrows(const HomeAppearance& appearance, int availableWallpapers);
// The music card's distance from the bottom edge: above the arrows when they show.
double musicCardBottomMargin(const HomeAppearance& appearance, int availableWallpapers);

// --- the layout ---

// Where the dial layout puts its parts (centres, in page coordinates).
struct HomeDialLayout {
    bool ringGoal = false;                 // goal and greeting stacked together
    std::optional<QPointF> goalCentre;     // the goal display alone (bar or numbers)
    QPointF greetingCentre;                // the greeting, or the goal-and-greeting stack
    QPointF dialCentre;
};
// How tall the parts are: the goal display, the greeting, and how far the dial's ring
// reaches above its centre. Given, a part that would cover the one above it in a short
// window is moved down below it; else each stays at its place on the page.
struct HomeDialHeights {
    double goal = 0;
    double greeting = 0;
    double ringReach = 0;
};
// The space kept between two parts moved apart.
inline constexpr double kHomeDialPartGap = 10;
HomeDialLayout homeDialLayout(QSizeF page, bool hasProgress, HomeGoalStyle style, const HomeDialHeights& heights = {});
QPointF homeClockCentre(QSizeF page);

} // namespace plomvex
