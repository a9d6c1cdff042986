#pragma once

#include "model/outcome.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace plomvex {

// A suggested reminder time and the sentence that explains it.
struct ReminderSlot {
    Date date = 0;
    QString description;

    bool operator==(const ReminderSlot&) const = default;
};

// The reminder being composed: what "Remind Me" prepared, edited in the composer.
struct ReminderDraft {
    QUuid id;                     // new for every draft
    QString title;                // may be empty
    std::optional<QUuid> workID;
    Date date = 0;                // starts at suggestion.date
    ReminderSlot suggestion;
    std::optional<QString> note;  // how the title was found, or why the screen was not read
    bool screenAccessNeeded = false; // the screen was not read because the session does not let it be

    bool operator==(const ReminderDraft&) const = default;
};

} // namespace plomvex
