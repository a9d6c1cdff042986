#include "engine/quiet_work.h"

#include "model/stored_text_table.h"

namespace plomvex {

namespace {
constexpr StoredTextTable<QuietWork, 3> kTexts{{{
    {QuietWork::meeting, "Meeting"},
    {QuietWork::voice, "Dictation or voice AI"},
    {QuietWork::reading, "Reading or tutorial"},
}}};
} // namespace

QString displayText(QuietWork kind) { return kTexts.text(kind); }
std::optional<QuietWork> quietWorkFromText(const QString& text) { return kTexts.find(text); }
std::array<QuietWork, 3> allQuietWork() { return kTexts.cases(); }

} // namespace plomvex
