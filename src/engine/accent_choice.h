#pragma once

#include <QString>

#include <array>
#include <optional>

namespace plomvex {

// The accent colour of the shared styling, in listing order.
enum class AccentChoice { ember, mint, sky };

// "Ember", "Mint", "Sky": the text kept in TrackingData's `accentName`.
QString storedText(AccentChoice accent);

// The stored text read back: ember when absent or any other text.
AccentChoice accentChoiceFromStoredText(const std::optional<QString>& text);

std::array<AccentChoice, 3> allAccentChoices();

} // namespace plomvex
