#pragma once

#include <QString>

namespace plomvex {

// What a reminder's screen read found: the window's title (empty without one) and the
// recognised text (empty when recognition failed).
struct ReminderWindowText {
    QString title;
    QString text;

    bool operator==(const ReminderWindowText&) const = default;
};

inline constexpr const char* kReminderWindowUnreadableText =
    "The work window couldn’t be read. You can still enter a task.";

// Windows smaller than this are not read as work windows; at most this many are tried.
inline constexpr double kReminderWindowMinimumWidth = 100;
inline constexpr double kReminderWindowMinimumHeight = 60;
inline constexpr int kReminderWindowAttempts = 2;

} // namespace plomvex
