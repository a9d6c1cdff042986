#include "pages/companion_content.h"

#include "ui/session_log_texts.h"
#include "link/wellness_rules.h"

namespace plomvex {

std::vector<WellnessRow> wellnessRows(const TrackingData& data, const Calendar& calendar)
{
    static const std::vector<WellnessEntry> none;
    const std::vector<WellnessEntry> merged =
        mergeWellnessEntries(data.linkedWellness.value_or(none), data.wellness.value_or(none));
    std::vector<WellnessRow> rows;
    rows.reserve(std::min(merged.size(), kShownWellnessEntries));
    for (const WellnessEntry& entry : merged) {
        if (rows.size() == kShownWellnessEntries)
            break;
        WellnessRow row;
        row.id = entry.id;
        row.title = entry.title;
        row.caption = storedText(entry.kind) + QStringLiteral(" · ") + abbreviatedDateTimeText(entry.at, calendar);
        if (entry.minutes)
            row.minutes = QString::number(*entry.minutes) + QStringLiteral(" min");
        if (entry.calories)
            row.calories = QString::number(*entry.calories) + QStringLiteral(" kcal");
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace plomvex
