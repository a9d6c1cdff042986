#include "model/note_records.h"

#include "model/stored_text_table.h"

namespace plomvex {

namespace {

constexpr StoredTextTable<AlertBand, 3> kAlertBandTexts{{{
    {AlertBand::critical, "critical"},
    {AlertBand::checkIn, "checkIn"},
    {AlertBand::progress, "progress"},
}}};

constexpr StoredTextTable<AlertDelivery::State, 3> kAlertStateTexts{{{
    {AlertDelivery::State::submitting, "submitting"},
    {AlertDelivery::State::accepted, "accepted"},
    {AlertDelivery::State::needsReview, "needsReview"},
}}};

} // namespace

QString storedText(AlertBand band) { return kAlertBandTexts.text(band); }
std::optional<AlertBand> alertBandFromStoredText(const QString& text) { return kAlertBandTexts.find(text); }
std::array<AlertBand, 3> allAlertBands() { return kAlertBandTexts.cases(); }

QString storedText(AlertDelivery::State state) { return kAlertStateTexts.text(state); }
std::optional<AlertDelivery::State> alertDeliveryStateFromStoredText(const QString& text)
{
    return kAlertStateTexts.find(text);
}
std::array<AlertDelivery::State, 3> allAlertDeliveryStates() { return kAlertStateTexts.cases(); }

} // namespace plomvex
