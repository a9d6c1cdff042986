#pragma once

#include "model/outcome.h"

#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace plomvex {

// One strength set of a workout entry.
struct LiftSet {
    QUuid id;
    QString exercise;
    std::int64_t reps = 0;
    std::optional<double> kg;

    bool operator==(const LiftSet&) const = default;
};

// One entry of the wellness log mirrored from the phone. Which optional fields an entry
// of each kind may carry is the phone link's check, not the record's.
struct WellnessEntry {
    enum class Kind { workout, meal, place };

    QUuid id;
    Date at = 0;
    Kind kind = Kind::workout;
    QString title;
    std::optional<std::int64_t> minutes;
    std::optional<std::int64_t> calories;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> meal;
    std::optional<std::vector<LiftSet>> sets;

    bool operator==(const WellnessEntry&) const = default;
};
QString storedText(WellnessEntry::Kind kind); // "Workout", "Meal", "Place"
std::optional<WellnessEntry::Kind> wellnessKindFromStoredText(const QString& text);
std::array<WellnessEntry::Kind, 3> allWellnessKinds();

} // namespace plomvex
