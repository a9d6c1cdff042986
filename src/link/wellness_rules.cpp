#include "link/wellness_rules.h"

#include "model/text.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace plomvex {

namespace {

constexpr qsizetype kMaxTitle = 120;
constexpr std::int64_t kMaxMinutes = 1440;
constexpr std::int64_t kMaxCalories = 15'000;
constexpr std::size_t kMaxSets = 100;
constexpr qsizetype kMaxExercise = 100;
constexpr std::int64_t kMaxReps = 300;
constexpr double kMaxKilograms = 3000;

bool within(double value, double low, double high)
{
    return !std::isnan(value) && value >= low && value <= high;
}

bool filledAndShort(const QString& text, qsizetype limit)
{
    return !text.trimmed().isEmpty() && graphemeCount(text) <= limit;
}

bool validSet(const LiftSet& set)
{
    return filledAndShort(set.exercise, kMaxExercise) && set.reps >= 1 && set.reps <= kMaxReps
        && (!set.kg || within(*set.kg, 0, kMaxKilograms));
}

} // namespace

bool isValidWellnessEntry(const WellnessEntry& entry)
{
    if (!filledAndShort(entry.title, kMaxTitle))
        return false;
    if (entry.minutes && (*entry.minutes < 1 || *entry.minutes > kMaxMinutes))
        return false;
    if (entry.calories && (*entry.calories < 0 || *entry.calories > kMaxCalories))
        return false;
    static const QStringList meals {QStringLiteral("Breakfast"), QStringLiteral("Lunch"), QStringLiteral("Dinner"),
                                    QStringLiteral("Snack")};
    if (entry.meal && !meals.contains(*entry.meal))
        return false;
    if (entry.sets && (entry.sets->size() > kMaxSets || !std::all_of(entry.sets->begin(), entry.sets->end(), validSet)))
        return false;
    const bool coordinates = entry.latitude || entry.longitude;
    switch (entry.kind) {
    case WellnessEntry::Kind::workout:
        return entry.minutes && !entry.meal && !coordinates;
    case WellnessEntry::Kind::meal:
        return !entry.minutes && !entry.sets && !coordinates;
    case WellnessEntry::Kind::place:
        if (entry.minutes || entry.calories || entry.meal || entry.sets)
            return false;
        if (!coordinates)
            return true;
        return entry.latitude && entry.longitude && within(std::abs(*entry.latitude), 0, 90)
            && within(std::abs(*entry.longitude), 0, 180);
    }
    return false;
}

std::vector<WellnessEntry> mergeWellnessEntries(const std::vector<WellnessEntry>& existing,
                                                const std::vector<WellnessEntry>& incoming)
{
    QSet<QUuid> seen;
    seen.reserve(qsizetype(existing.size() + incoming.size()));
    for (const WellnessEntry& entry : existing)
        seen.insert(entry.id);
    std::vector<WellnessEntry> merged = existing;
    for (const WellnessEntry& entry : incoming) {
        if (seen.contains(entry.id))
            continue;
        seen.insert(entry.id);
        merged.push_back(entry);
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const WellnessEntry& a, const WellnessEntry& b) { return a.at > b.at; });
    return merged;
}

} // namespace plomvex
