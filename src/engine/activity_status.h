#pragma once

#include "checks/screen/screen_verdict.h"
#include "engine/activity_snapshot.h"
#include "engine/evaluation_state.h"
#include "engine/presence.h"
#include "model/work_records.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace plomvex {

// How the current activity looks, from nothing to likely work.
enum class ActivityState {
    trackingOff,
    nothingSelected,
    noRecentInput,
    waitingForExternalApp,
    activeUnverified,
    activeInBrowserUnverified,
    inferredLikelyWorking,
    activeAwayFromSchool,
};

QString displayText(ActivityState state);

// One sample with its recent-input flag.
struct ObservedSample {
    ActivitySnapshot snapshot;
    bool inputRecent = false;
};

struct ActivityStateInputs {
    bool activityEnabled = true;
    std::optional<ObservedSample> sample; // the last external sample, else the current one
    std::optional<WorkItem> item;         // the active item, else the scheduled one
    bool itemIsActive = false;            // false when the item comes from the schedule
    Presence presence = Presence::disabled;
};

ActivityState inferredActivityState(const ActivityStateInputs& in);

// A self-confirmation newer than this is shown as a recent check-in.
inline constexpr double kRecentConfirmationSeconds = 120;

struct EvidenceStatusInputs {
    bool checkInPending = false;
    std::optional<Session> active;
    Date now = 0;
    std::optional<ScreenMatch> screenMatch;
    std::optional<ActivitySnapshot> snapshot; // the published one
    bool inputRecent = false;
    std::optional<ScreenVerdict> screenVerdict;
    ActivityState state = ActivityState::trackingOff;
    bool hasRecentExternalSample = false;
};

// The one-line evidence status of the current stretch of work.
QString evidenceStatusText(const EvidenceStatusInputs& in);

} // namespace plomvex
