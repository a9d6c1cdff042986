#include "dashboard/session_log_content.h"

#include "ui/overview_content.h"
#include "ui/session_log_texts.h"
#include "ui/work_items_content.h"
#include "model/duration_text.h"
#include "model/work_evidence.h"

#include <QHash>

namespace plomvex {

namespace {

const QString kSeparator = QStringLiteral(" · ");

// The stretch a row measures: to its end, or to the effective now while it runs.
std::optional<WorkEvidence> rowEvidence(const Session& session, Date effectiveNow)
{
    const Date endTime = session.end.value_or(effectiveNow);
    if (endTime <= session.start)
        return std::nullopt;
    return evidenceWithin(session, DateInterval{session.start, endTime}, effectiveNow);
}

} // namespace

int sessionLogLineCount(const Session& session, Date effectiveNow)
{
    const std::optional<WorkEvidence> evidence = rowEvidence(session, effectiveNow);
    if (!evidence)
        return 0;
    return int(evidence->confirmed > 0) + int(evidence->inferred > 0) + int(evidence->unverified() > 0);
}

SessionLogRow sessionLogRow(const Session& session, const SessionItemTable& itemTable, Date effectiveNow,
                            const Calendar& calendar)
{
    SessionLogRow row;
    row.sessionID = session.id;
    row.running = !session.end.has_value();
    row.symbol = row.running ? QStringLiteral("record.circle") : QStringLiteral("clock");

    const WorkItem* item = itemTable.value(session.itemID, nullptr);
    row.name = item ? item->name : QStringLiteral("Work item");
    row.detail = (item ? workGroupLabel(item->group) : QStringLiteral("Other")) + kSeparator
        + abbreviatedDateTimeText(session.start, calendar);
    if (session.endReason)
        row.detail += kSeparator + displayText(*session.endReason);

    row.showsInactivityAdjustment = session.inactivityFailureAt.has_value();

    const Date endTime = session.end.value_or(effectiveNow);
    if (const std::optional<WorkEvidence> evidence = rowEvidence(session, effectiveNow)) {
        if (evidence->confirmed > 0)
            row.evidenceLines << durationText(evidence->confirmed) + QStringLiteral(" self-confirmed");
        if (evidence->inferred > 0)
            row.evidenceLines << durationText(evidence->inferred) + QStringLiteral(" inferred");
        if (evidence->unverified() > 0)
            row.evidenceLines << durationText(evidence->unverified()) + QStringLiteral(" unverified");
    }
    row.showsActive = row.running;
    row.duration = timerText(endTime - session.start);
    return row;
}

SessionItemTable sessionItemTable(const std::vector<WorkItem>& items)
{
    SessionItemTable table;
    for (const WorkItem& item : items) {
        if (!table.contains(item.id))
            table.insert(item.id, &item);
    }
    return table;
}

const Session* sessionAtLogRow(const TrackingData& data, int row)
{
    if (row < 0)
        return nullptr;
    if (data.active) {
        if (row == 0)
            return &*data.active;
        --row;
    }
    const auto count = int(data.completed.size());
    return row < count ? &data.completed[std::size_t(count - 1 - row)] : nullptr;
}

SessionLogContent sessionLogContent(const TrackingData& data, Date effectiveNow, const Calendar& calendar)
{
    const SessionItemTable itemTable = sessionItemTable(data.items);

    const std::vector<const Session*> sessions = allSessions(data);
    SessionLogContent content;
    content.showsEmpty = sessions.empty();
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
        SessionLogRow row = sessionLogRow(**it, itemTable, effectiveNow, calendar);
        row.hasDivider = (*it)->id != sessions.front()->id;
        content.rows.push_back(std::move(row));
    }
    return content;
}

} // namespace plomvex
