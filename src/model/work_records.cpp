#include "model/work_records.h"

#include "model/linux_wording.h"
#include "model/stored_text_table.h"

#include <limits>

namespace plomvex {

namespace {

constexpr StoredTextTable<WorkGroup, 3> kWorkGroupTexts{{{
    {WorkGroup::school, "School Pieces"},
    {WorkGroup::quarnel, "Quarnel Work"},
    {WorkGroup::personal, "Other"},
}}};

constexpr StoredTextTable<EvidenceLevel, 2> kEvidenceLevelTexts{{{
    {EvidenceLevel::inferred, "Inferred"},
    {EvidenceLevel::confirmed, "Self-confirmed"},
}}};

constexpr StoredTextTable<EndReason, 11> kEndReasonTexts{{{
    {EndReason::stopped, "Stopped"},
    {EndReason::switched, "Switched work"},
    {EndReason::automaticSwitch, "Switched from screen context"},
    {EndReason::paused, "Paused by you"},
    {EndReason::takingBreak, "Break"},
    {EndReason::inactivityFailure, "Failure \u00b7 inactivity timeout"},
    {EndReason::unanswered, "Paused \u00b7 check-in unanswered"},
    {EndReason::quit, "Paused \u00b7 app closed"},
    {EndReason::sleep, "Paused \u00b7 Mac slept or locked"},
    {EndReason::interrupted, "Paused \u00b7 app interrupted"},
    {EndReason::scheduledEnd, "Clocked out \u00b7 scheduled block ended"},
}}};

// Counts saturate instead of wrapping, so a runaway total can never turn negative.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    return sum;
}

} // namespace

QString storedText(WorkGroup group) { return kWorkGroupTexts.text(group); }
std::optional<WorkGroup> workGroupFromStoredText(const QString& text) { return kWorkGroupTexts.find(text); }
std::array<WorkGroup, 3> allWorkGroups() { return kWorkGroupTexts.cases(); }

QString storedText(EvidenceLevel level) { return kEvidenceLevelTexts.text(level); }
std::optional<EvidenceLevel> evidenceLevelFromStoredText(const QString& text)
{
    return kEvidenceLevelTexts.find(text);
}

QString storedText(EndReason reason) { return kEndReasonTexts.text(reason); }
QString displayText(EndReason reason) { return shownText(storedText(reason)); }
std::optional<EndReason> endReasonFromStoredText(const QString& text) { return kEndReasonTexts.find(text); }
std::array<EndReason, 11> allEndReasons() { return kEndReasonTexts.cases(); }

void accumulate(std::optional<InputEvents>& total, std::int64_t clicks, std::int64_t scrolls,
                std::int64_t typing)
{
    if (clicks == 0 && scrolls == 0 && typing == 0)
        return;
    InputEvents sum = total.value_or(InputEvents{});
    sum.clicks = saturatingAdd(sum.clicks, clicks);
    sum.scrolls = saturatingAdd(sum.scrolls, scrolls);
    sum.typing = saturatingAdd(sum.typing, typing);
    total = sum;
}

} // namespace plomvex
