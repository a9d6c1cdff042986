#include "model/wellness_records.h"

#include "model/stored_text_table.h"

namespace plomvex {

namespace {

constexpr StoredTextTable<WellnessEntry::Kind, 3> kKindTexts{{{
    {WellnessEntry::Kind::workout, "Workout"},
    {WellnessEntry::Kind::meal, "Meal"},
    {WellnessEntry::Kind::place, "Place"},
}}};

} // namespace

QString storedText(WellnessEntry::Kind kind) { return kKindTexts.text(kind); }
std::optional<WellnessEntry::Kind> wellnessKindFromStoredText(const QString& text) { return kKindTexts.find(text); }
std::array<WellnessEntry::Kind, 3> allWellnessKinds() { return kKindTexts.cases(); }

} // namespace plomvex
