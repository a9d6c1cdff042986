#include "engine/accent_choice.h"

#include "model/stored_text_table.h"

namespace plomvex {

namespace {

constexpr StoredTextTable<AccentChoice, 3> kAccentTexts{{{
    {AccentChoice::ember, "Ember"},
    {AccentChoice::mint, "Mint"},
    {AccentChoice::sky, "Sky"},
}}};

} // namespace

QString storedText(AccentChoice accent)
{
    return kAccentTexts.text(accent);
}

AccentChoice accentChoiceFromStoredText(const std::optional<QString>& text)
{
    if (!text)
        return AccentChoice::ember;
    return kAccentTexts.find(*text).value_or(AccentChoice::ember);
}

std::array<AccentChoice, 3> allAccentChoices()
{
    return kAccentTexts.cases();
}

} // namespace plomvex
