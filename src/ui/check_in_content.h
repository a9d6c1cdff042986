#pragma once

#include "model/tracking_data.h"

#include <QString>

#include <optional>

namespace plomvex {

class Tracker;

// The check-in notice: the question of a pending check-in, or the paused state.
struct CheckInNoticeContent {
    enum class Form { none, checkIn, paused };
    Form form = Form::none;
    // Check-in form.
    QString question;  // "Still on Essay?"
    QString countdown; // "Timer on hold · saves and pauses in 13s"
    bool phoneWarning = false;
    // Paused form.
    QString pausedTitle;               // "Paused · Essay" or "On break · Essay"
    std::optional<QString> reasonLine; // why the pause began, when it says more than the title
    QString resumeTitle;               // "Resume work" or "End break and resume"
};

CheckInNoticeContent checkInNoticeContent(const TrackingData& data, const std::optional<WorkItem>& active,
                                          const std::optional<WorkItem>& paused, Date now, bool compact);
CheckInNoticeContent checkInNoticeContent(const Tracker& tracker, bool compact);

// Whole seconds left to answer, rounded up; 0 once less than one remains.
int checkInSecondsLeft(Date deadline, Date now);

// The check-in panel is shown while a check-in is pending for an active item and quiet
// check-ins are off.
bool checkInPanelWanted(const Tracker& tracker);

// Argument-free Tracker actions of the panels' buttons, each at the current date.
void pauseNow(Tracker& tracker);
void confirmPresenceNow(Tracker& tracker);
void resumePausedItemNow(Tracker& tracker);

} // namespace plomvex
