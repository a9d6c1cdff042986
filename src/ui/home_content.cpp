#include "ui/home_content.h"

#include "ui/locale_texts.h"
#include "engine/work_clocks.h"
#include "model/duration_text.h"
#include "ui/status_clock_content.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

namespace plomvex {

namespace {

const QString kMiddleDot = QStringLiteral(" \u00B7 ");

double clampedOrLow(double value, double low, double high)
{
    if (!std::isfinite(value) || value < low)
        return low;
    return std::min(value, high);
}

} // namespace

QString LocaleTexts::date(QDate day, bool withYear) const
{
    return locale_.toString(day, withYear ? locale_.dateFormat(QLocale::LongFormat) : longDateFormatWithoutYear());
}

QString LocaleTexts::weekdayShortMonthDay(QDate day) const
{
    QString format = longDateFormatWithoutYear();
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale_.toString(day, format);
}

QString LocaleTexts::longDateFormatWithoutYear() const
{
    QString format = locale_.dateFormat(QLocale::LongFormat);
    // Drop the year and the separators that tie it to its neighbour: "dddd, MMMM d, yyyy"
    // gives "dddd, MMMM d", "dddd d. MMMM yyyy" gives "dddd d. MMMM", and a quoted word
    // joining the year ("dddd, d 'de' MMMM 'de' yyyy") goes with it.
    static const QRegularExpression trailing(
        QStringLiteral("(?:[\\s,./\\-]*'[^']*')?[\\s,./\\-]*y+[\\s.]*(?:年|년|г\\.)?\\s*$"));
    static const QRegularExpression inner(QStringLiteral("y+(?:年|년|г\\.)?[\\s,./\\-]*"));
    format.remove(trailing);
    format.remove(inner);
    return format.trimmed();
}

QString LocaleTexts::percent(double fraction) const
{
    // Whole per cent, rounded half away from zero; in the locale's own pattern.
    const double value = std::isfinite(fraction) ? std::round(fraction * 100) : 0;
    return localePercentText(value / 100, locale_, 0);
}

QString LocaleTexts::hourMark(bool afternoon) const
{
    const QString text = afternoon ? locale_.pmText() : locale_.amText();
    if (!text.isEmpty())
        return text;
    return afternoon ? QStringLiteral("PM") : QStringLiteral("AM");
}

HomeClockTime homeClockTime(int hour, int minute, int second, const LocaleTexts& locale)
{
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    return {QString::asprintf("%02d:%02d:%02d", shown, minute, second), locale.hourMark(hour >= 12)};
}

double homeTimeSize(QSizeF page, std::optional<double> clockSize)
{
    const double base = clampedOrLow(std::min(page.width() * 0.13, page.height() * 0.23), 68, 139);
    return base * clockSize.value_or(100) / 100;
}

QString focusCapsuleText(const FocusTimerState& state)
{
    using Kind = FocusTimerState::Kind;
    const QString time = timerText(std::ceil(state.seconds));
    switch (state.kind) {
    case Kind::focusing: return QStringLiteral("Focus  ") + time;
    case Kind::focusPaused: return QStringLiteral("Focus paused  ") + time;
    case Kind::onBreak: return QStringLiteral("Break  ") + time;
    case Kind::breakComplete: return QStringLiteral("Break complete");
    case Kind::notStarted: return QStringLiteral("Clock in to start focus");
    }
    return {};
}

bool offersResumeWork(const FocusTimerState& state, bool hasPausedItem)
{
    return state.kind == FocusTimerState::Kind::breakComplete && hasPausedItem;
}

QuoteLines quoteLines(const DesktopQuote& quote)
{
    if (quote.adaptation)
        return {quote.text, quote.author + QStringLiteral(" \u00B7 adapted")};
    return {QStringLiteral("\u201C") + quote.text + QStringLiteral("\u201D"), quote.author};
}

double goalFraction(double credited, double target)
{
    return target > 0 ? credited / target : 0;
}

QString goalPercentText(double credited, double target, const LocaleTexts& locale)
{
    return locale.percent(goalFraction(credited, target));
}

QString goalHoursText(double seconds)
{
    if (std::isfinite(seconds) && seconds >= 0 && std::fmod(seconds, 3600) == 0)
        return QString::number(qint64(seconds / 3600)) + QStringLiteral("h");
    return durationText(seconds);
}

QString goalAccessibleText(const HomeGoalProgress& progress, const LocaleTexts& locale)
{
    return progress.title + QStringLiteral(", ") + goalPercentText(progress.credited, progress.target, locale)
        + QStringLiteral(", ") + durationText(progress.credited) + QStringLiteral(" of ")
        + goalHoursText(progress.target) + QStringLiteral(" this week");
}

QString goalHelpText(const HomeGoalProgress& progress)
{
    return QStringLiteral("This week\u2019s ") + progress.title + QStringLiteral(" goal");
}

QString welcomeLine(const QString& displayName)
{
    if (displayName.isEmpty())
        return QStringLiteral("Welcome");
    return QStringLiteral("Welcome, ") + displayName + QStringLiteral(",");
}

double greetingSize(double width, double typeScale)
{
    return clampedOrLow(0.057 * width, 48, 66) * typeScale / 100;
}

QString weekProgressText(double thisWeek, double lastWeek, const LocaleTexts& locale)
{
    if (thisWeek == 0 && lastWeek == 0)
        return QStringLiteral("Your first clock-in starts this week\u2019s progress.");
    QString text = durationText(thisWeek) + QStringLiteral(" tracked this week");
    const double t = std::isfinite(thisWeek) ? std::trunc(thisWeek / 60) : 0;
    const double l = std::isfinite(lastWeek) ? std::trunc(lastWeek / 60) : 0;
    if (l == 0)
        return text + QStringLiteral(". Keep it up!");
    if (t == l)
        return text + QStringLiteral(", even with this point last week.");
    const double r = (t - l) / l;
    text += QStringLiteral(", ") + locale.percent(std::abs(r)) + QStringLiteral(" ")
        + (r > 0 ? QStringLiteral("up") : QStringLiteral("down")) + QStringLiteral(" from this point last week.");
    if (r > 0)
        text += QStringLiteral(" Keep it up!");
    return text;
}

QString homeGroupWord(const WorkItem& item)
{
    switch (item.group.value_or(WorkGroup::personal)) {
    case WorkGroup::school: return QStringLiteral("School");
    case WorkGroup::quarnel: return QStringLiteral("Work");
    case WorkGroup::personal: break;
    }
    return QStringLiteral("Personal");
}

HomeWorkCard homeWorkCard(const TrackingData& data, const std::optional<WorkItem>& active,
                          const std::optional<WorkItem>& paused, Date effectiveNow)
{
    HomeWorkCard card;
    if (data.checkIn) {
        card.kind = HomeWorkCard::Kind::checkIn;
        card.label = QStringLiteral("Check-in due");
        card.symbol = QStringLiteral("clock.badge.exclamationmark");
        return card;
    }
    const std::optional<WorkItem>& item = active ? active : paused;
    if (!item)
        return card;
    const QString group = homeGroupWord(*item);
    if (active) {
        card.kind = HomeWorkCard::Kind::running;
        card.label = group + kMiddleDot + item->name;
        card.symbol = QStringLiteral("record.circle");
    } else {
        card.kind = HomeWorkCard::Kind::paused;
        card.label = statusWord(data, active, paused) + kMiddleDot + group + kMiddleDot + item->name;
        card.symbol = QStringLiteral("pause.circle");
    }
    card.time = timerText(clockElapsed(data, effectiveNow));
    card.timeAccessible = group + QStringLiteral(" merged time");
    return card;
}

std::optional<WorkItem> scheduledButtonItem(const std::optional<QString>& failure,
                                            const std::optional<WorkItem>& scheduled,
                                            const std::optional<WorkItem>& active)
{
    if (failure || active)
        return std::nullopt;
    return scheduled;
}

QString scheduledButtonText(const WorkItem& item)
{
    return QStringLiteral("Scheduled now \u00B7 ") + item.name;
}

bool showsWallpaperArrows(const HomeAppearance& appearance, int availableWallpapers)
{
    return appearance.showArrows && availableWallpapers >= 2;
}

double musicCardBottomMargin(const HomeAppearance& appearance, int availableWallpapers)
{
    return showsWallpaperArrows(appearance, availableWallpapers) ? appearance.arrowSize + 33 : 20;
}

HomeDialLayout homeDialLayout(QSizeF page, bool hasProgress, HomeGoalStyle style, const HomeDialHeights& heights)
{
    const double w = page.width();
    const double h = page.height();
    HomeDialLayout layout;
    double aboveDial = 0; // the bottom of what stands above the dial
    if (hasProgress && style == HomeGoalStyle::ring) {
        layout.ringGoal = true;
        layout.greetingCentre = QPointF(0.5 * w, std::max(211.0, 0.34 * h));
        layout.dialCentre = QPointF(0.5 * w, 0.69 * h);
        aboveDial = layout.greetingCentre.y() + (heights.goal + 14 + heights.greeting) / 2;
    } else {
        if (hasProgress)
            layout.goalCentre = QPointF(0.5 * w, 0.163 * h);
        layout.greetingCentre = QPointF(0.5 * w, 0.31 * h);
        layout.dialCentre = QPointF(0.5 * w, 0.635 * h);
        if (layout.goalCentre && heights.greeting > 0) {
            const double goalBottom = layout.goalCentre->y() + heights.goal / 2;
            layout.greetingCentre.setY(
                std::max(layout.greetingCentre.y(), goalBottom + kHomeDialPartGap + heights.greeting / 2));
        }
        aboveDial = layout.greetingCentre.y() + heights.greeting / 2;
    }
    if (heights.greeting > 0)
        layout.dialCentre.setY(std::max(layout.dialCentre.y(), aboveDial + kHomeDialPartGap + heights.ringReach));
    return layout;
}

QPointF homeClockCentre(QSizeF page)
{
    return QPointF(0.5 * page.width(), 0.47 * page.height());
}

} // namespace plomvex
