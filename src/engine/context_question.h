#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace plomvex {

// The open "Is this the right task?" question; at most one at a time.
struct ContextQuestion {
    QString source;                 // display name of the application asked about
    QString appID;                  // key of remembered answers and of the cool-down
    QUuid sessionID;                // the session the question belongs to
    std::optional<QUuid> suggestedID; // the item proposed instead of the current one
    bool detectedFromContent = false; // raised by a screen check, not by the front app

    bool operator==(const ContextQuestion&) const = default;
};

} // namespace plomvex
