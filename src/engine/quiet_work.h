#pragma once

#include <QString>

#include <array>
#include <optional>

namespace plomvex {

// Quiet work during which check-ins wait (for up to an hour).
enum class QuietWork { meeting, voice, reading };

QString displayText(QuietWork kind); // "Meeting", "Dictation or voice AI", "Reading or tutorial"
std::optional<QuietWork> quietWorkFromText(const QString& text);
std::array<QuietWork, 3> allQuietWork(); // in menu order

// How long quiet work holds check-ins back.
inline constexpr double kQuietWorkSeconds = 3600;

} // namespace plomvex
