#pragma once

#include "model/tracking_data.h"

#include <optional>

namespace plomvex {

// Focus block and break lengths of the focus methods, in seconds.
inline constexpr double kPomodoroFocusSeconds = 1500;
inline constexpr double kPomodoroBreakSeconds = 300;
inline constexpr double kDeepFocusSeconds = 3000;
inline constexpr double kDeepFocusBreakSeconds = 600;

// None for `off`.
std::optional<double> focusBlockSeconds(FocusMethod method);
std::optional<double> focusBreakSeconds(FocusMethod method);

// What the focus timer shows at a date.
struct FocusTimerState {
    enum class Kind {
        focusing,      // a session runs and no check-in is pending; `seconds` left
        focusPaused,   // nothing runs or a check-in is pending; `seconds` left
        onBreak,       // `seconds` of break left
        breakComplete, // the break has ended
        notStarted,    // no focus progress yet
    };
    Kind kind = Kind::notStarted;
    double seconds = 0;

    bool operator==(const FocusTimerState&) const = default;
};

// When the session's focus block ends; none unless a focus method is on and the
// focus progress belongs to the session's item with no break running.
std::optional<Date> focusBreakDue(const TrackingData& data, const Session& session);

// Starts the focus break at the date (nothing without focus progress).
void startFocusBreak(TrackingData& data, Date date);

// The focus timer at a date; none while the focus method is off.
std::optional<FocusTimerState> focusTimerState(const TrackingData& data, Date date);

// The change step of storing the home clock preferences: a new focus method drops
// every hold's focus baseline and starts a fresh focus block at the current timer value.
void setHomeClockPreferences(TrackingData& data, const HomeClockPreferences& preferences, Date date);

} // namespace plomvex
