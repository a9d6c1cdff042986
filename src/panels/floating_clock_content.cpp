#include "panels/floating_clock_content.h"

#include "model/duration_text.h"
#include "model/tracking_data.h"

#include <algorithm>
#include <cmath>

namespace plomvex {

double floatingScale(double size)
{
    const double n = size / 100;
    if (std::isnan(n))
        return 0.82;
    return std::clamp(n, 0.82, 1.2);
}

QSizeF floatingClockSize(FloatingStyle style, bool expanded, double size)
{
    const double n = floatingScale(size);
    if (expanded)
        return {332 * n, 382 * n};
    if (style == FloatingStyle::timerOnly)
        return {std::max(177 * n, 165.0), 48 * n};
    return {248 * n, 62 * n};
}

QSizeF petPanelSize(double size, bool timeAbovePet)
{
    const double n = size / 100;
    QSizeF pet;
    if (!(n >= 0.82))
        pet = {86.92, 82.82};
    else if (n < 1.2)
        pet = {106 * n, 101 * n};
    else
        pet = {127.2, 121.2};
    if (timeAbovePet)
        pet.rheight() += 30;
    return pet;
}

double floatingGlassOpacity(double opacity)
{
    const double value = opacity / 100;
    if (std::isnan(value))
        return 0.35;
    return std::clamp(value, 0.35, 1.0);
}

bool floatingLayerShown(const FloatingPreferences& preferences, const TrackingData& data, bool itemOnClock,
                        bool preparingReminder)
{
    const bool wanted = itemOnClock ? data.overlayEnabled.value_or(true) : preferences.visibleWhileIdle();
    return wanted || data.checkIn.has_value() || preparingReminder;
}

FloatingClockRow floatingClockRow(const FloatingPreferences& preferences, bool expanded,
                                  const FloatingClockState& state)
{
    FloatingClockRow row;
    const double n = floatingScale(preferences.size);
    const bool compact = preferences.style == FloatingStyle::timerOnly && !expanded;
    row.rowHeight = std::min(n * (compact ? 43 : 56), 62.0);
    row.mainPointSize = 19 * n;
    row.attentive = state.preparingReminder || state.checkInPending;
    if (state.checkInPending)
        row.marker = FloatingClockRow::Marker::attention;
    else if (state.active)
        row.marker = FloatingClockRow::Marker::accent;

    const bool onClock = state.active || state.paused;
    if (preferences.style == FloatingStyle::companion && !onClock)
        row.mainLine = QStringLiteral("Companion");
    else
        row.mainLine = timerText(state.timerSeconds);

    if (compact && !state.preparingReminder && !state.checkInPending)
        return row;
    if (state.preparingReminder)
        row.subtitle = QStringLiteral("Reading work window…");
    else if (state.checkInPending)
        row.subtitle = QStringLiteral("Check-in needed");
    else if (!onClock)
        row.subtitle = QStringLiteral("Clocked out");
    else
        row.subtitle = state.active ? state.active->name : state.paused->name;
    return row;
}

QString companionControlsTitle(bool expanded)
{
    return expanded ? QStringLiteral("Collapse companion controls") : QStringLiteral("Open companion controls");
}

} // namespace plomvex
