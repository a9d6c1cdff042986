#pragma once

#include "dashboard/session_log_content.h"

#include <QAbstractListModel>

#include <functional>
#include <optional>
#include <vector>

namespace plomvex {

// The session log as a list model over the Tracker's record: one row per session,
// the running one first. Rows are worked out when a view asks for them and kept;
// `update` reports rows added, removed or changed, never a reset, unless the stored
// history was replaced.
class SessionLogModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { LineCountRole = Qt::UserRole + 1 };

    // `effectiveNow` measures the running session; `calendar` formats the start.
    SessionLogModel(std::function<const TrackingData&()> data, std::function<Date()> effectiveNow,
                    Calendar calendar, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row's content (the divider set for its place), worked out on first use.
    const SessionLogRow& row(int index) const;
    // Evidence lines of the row: what its height depends on.
    int lineCount(int index) const;

    // How many rows have their content worked out (those a view has drawn so far).
    int rowsWorkedOut() const;

    // Follows a new record.
    void update();
    // Follows the running session's time: only its row changes.
    void updateRunning();

private:
    struct Entry {
        QUuid id;
        mutable std::optional<SessionLogRow> row;
        mutable int lines = -1;
    };

    Entry entry(const Session& session) const;
    void resetTo(const TrackingData& data);
    void forgetRow(int index);

    std::function<const TrackingData&()> data_;
    std::function<Date()> effectiveNow_;
    Calendar calendar_;
    std::vector<Entry> entries_; // in shown order
    std::vector<WorkItem> items_;
    SessionItemTable itemTable_; // over items_
    std::size_t completedCount_ = 0;
    std::optional<QUuid> firstCompleted_;
    std::optional<QUuid> lastCompleted_;
};

} // namespace plomvex
