#pragma once

#include "model/outcome.h"

#include <QString>

#include <optional>

namespace plomvex {

// The verdict of one screen check. The display text is also the stored text.
enum class ScreenVerdict { matches, matchingMedia, different, media, meeting, voice, uncertain, unreadable };

// "Matches selected work", "Video title matches selected work", ...
QString displayText(ScreenVerdict verdict);
// Exactly one of the eight display texts (case-sensitive, whole text), else none.
std::optional<ScreenVerdict> screenVerdictFromText(const QString& text);
// `matches` and `matchingMedia` are matches; every other verdict is not.
bool isMatch(ScreenVerdict verdict);

// A finished screen check as the Tracker publishes it; never stored.
struct ScreenCheckSummary {
    QString app;
    Date time = 0;
    ScreenVerdict verdict = ScreenVerdict::unreadable;
    int textLines = 0;

    bool operator==(const ScreenCheckSummary&) const = default;
};

} // namespace plomvex
