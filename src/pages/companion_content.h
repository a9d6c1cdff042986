#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace plomvex {

// The phone page lists at most this many wellness entries, the newest.
inline constexpr std::size_t kShownWellnessEntries = 60;

// One row of the phone page's wellness list.
struct WellnessRow {
    QUuid id;
    QString title;
    QString caption;                    // "Workout · Dec 16, 2026, 6:14 PM"
    std::optional<QString> minutes;     // "45 min"
    std::optional<QString> calories;    // "320 kcal"

    bool operator==(const WellnessRow&) const = default;
};

// The entries mirrored over the link merged with the imported ones (the linked copy
// wins a shared id), newest first, at most kShownWellnessEntries.
std::vector<WellnessRow> wellnessRows(const TrackingData& data, const Calendar& calendar);

} // namespace plomvex
