#include "dashboard/session_log_content.h"

#include "dashboard/overview_content.h"
#include "dashboard/session_log_texts.h"
#include "dashboard/work_items_content.h"
#include "model/duration_text.h"
#include "model/work_evidence.h"

#include <QHash>

namespace plomvex {

namespace {

const QString kSeparator = QStringLiteral(" · ");

SessionLogRow sessionRow(const Session& session, const QHash<QUuid, const WorkItem*>& itemTable,
                         Date effectiveNow, const Calendar& calendar)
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
    if (endTime > session.start) {
        const WorkEvidence evidence = evidenceWithin(session, DateInterval{session.start, endTime}, effectiveNow);
        if (evidence.confirmed > 0)
            row.evidenceLines << durationText(evidence.confirmed) + QStringLiteral(" self-confirmed");
        if (evidence.inferred > 0)
            row.evidenceLines << durationText(evidence.inferred) + QStringLiteral(" inferred");
        if (evidence.unverified() > 0)
            row.evidenceLines << durationText(evidence.unverified()) + QStringLiteral(" unverified");
    }
    row.showsActive = row.running;
    row.duration = timerText(endTime - session.start);
    return row;
}

} // namespace

SessionLogContent sessionLogContent(const TrackingData& data, Date effectiveNow, const Calendar& calendar)
{
    // Where two stored items share an id, the first one names the row.
    QHash<QUuid, const WorkItem*> itemTable;
    for (const WorkItem& item : data.items) {
        if (!itemTable.contains(item.id))
            itemTable.insert(item.id, &item);
    }

    const std::vector<const Session*> sessions = allSessions(data);
    SessionLogContent content;
    content.showsEmpty = sessions.empty();
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
        SessionLogRow row = sessionRow(**it, itemTable, effectiveNow, calendar);
        row.hasDivider = (*it)->id != sessions.front()->id;
        content.rows.push_back(std::move(row));
    }
    return content;
}

} // namespace plomvex
