#pragma once

#include "platform/clock.h"
#include "platform/input_event_source.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace plomvex {

// The input since the previous read, and how long ago the newest monitored click and
// scroll happened (infinite when none was seen since the monitor was installed).
struct RecentInput {
    qint64 clicks = 0;
    qint64 scrolls = 0;
    qint64 typing = 0;
    double clickAge = 0;
    double scrollAge = 0;
};

// Counts clicks, scrolls and key presses between reads. Clicks and scrolls come from
// the monitor and from the event-source counters, whichever saw more; key presses only
// from the counters. Main thread only.
class InputMonitor {
public:
    InputMonitor(InputEventSource& source, const Clock& clock);
    ~InputMonitor();
    InputMonitor(const InputMonitor&) = delete;
    InputMonitor& operator=(const InputMonitor&) = delete;

    // Installs or removes the monitor. Installing starts the counts afresh; removing
    // also forgets the newest click and scroll.
    void setActive(bool active);
    bool isActive() const { return monitoring_; }

    // The input since the previous read; resets the counts.
    RecentInput recentInput();

    // The monitor's handler.
    void count(const InputEvent& event);

    // Drops the counts gathered so far and re-reads the counters, so input from
    // before now is never reported.
    void resetCounts();

private:
    // A counter that moved this far between two reads was reset or jumped; its
    // increase counts as no input.
    static constexpr std::uint32_t kCounterJumpLimit = 100001;

    InputEventSource& source_;
    const Clock& clock_;
    bool monitoring_ = false;
    qint64 deliveredClicks_ = 0;
    qint64 deliveredScrolls_ = 0;
    double lastClick_;
    double lastScroll_;
    std::optional<std::vector<InputEventCounters>> previous_;
};

} // namespace plomvex
