#pragma once

#include "model/calendar.h"
#include "model/tracking_data.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace plomvex {

// Why a block cannot be saved, or nothing when it can: it needs a start before
// its end, at least one day and an existing work item, and must not collide
// with another stored block (the stored block with its own id is ignored).
std::optional<QString> blockRefusal(const TrackingData& data, const WorkBlock& block, const Calendar& calendar);

// Change steps applied to the working copy inside the update path; they cannot fail.

// Replaces the stored block with the same id in place (dropping its done marks
// when its work item changes) or appends it.
void storeBlock(TrackingData& data, const WorkBlock& block);

// Removes the block and every done mark of it.
void deleteBlock(TrackingData& data, const QUuid& blockID);

// done: removes every mark of the block on the calendar day of `day`;
// otherwise appends a mark for `day`.
void applyBlockCompletion(TrackingData& data, bool done, const QUuid& blockID, Date day,
                          const Calendar& calendar);

} // namespace plomvex
