#pragma once

#include "engine/activity_snapshot.h"
#include "model/outcome.h"

#include <QUuid>

#include <cstdint>
#include <optional>

namespace plomvex {

// The latest meeting or voice screen a screen check saw in a process; it counts as
// activity without input.
struct VisualActivity {
    std::int32_t pid = 0;
    Date at = 0;
};

// An item automatic switching may move to.
struct SwitchCandidate {
    QUuid item;
    std::int32_t pid = 0;
    Date since = 0;
    Date last = 0;
};

// A screen check's recent match of the front window.
struct ScreenMatch {
    QUuid session;
    std::int32_t pid = 0;
    Date until = 0;

    bool operator==(const ScreenMatch&) const = default;
};

// The previous sample of the evaluation. Uptimes are seconds of the system uptime.
struct ActivitySample {
    double uptime = 0;
    std::optional<QUuid> sessionID;
    std::optional<ActivitySnapshot> snapshot;
    bool inputRecent = false;
};

// The latest sample in which another application was in front.
struct ExternalSample {
    double uptime = 0;
    ActivitySnapshot snapshot;
    bool inputRecent = false;
};

// Samples further apart than this (sleep, a stalled tick) accrue nothing.
inline constexpr double kMaxSampleGap = 5.5;
// How long the last external sample and recent input stay relevant.
inline constexpr double kRecentSampleSeconds = 120;
// The running-application list is listed again after this many seconds.
inline constexpr double kAppListRefreshSeconds = 10;
// Pending engagement is saved into the session after this much session time without an
// observation...
inline constexpr double kEngagementSaveSeconds = 15;
// ...and flushed after this much observed time (or this long after the last save with
// input counted).
inline constexpr double kEngagementFlushSeconds = 20;

} // namespace plomvex
