#pragma once

#include "platform/clock.h"
#include "platform/input_event_source.h"

namespace plomvex {

// Input signals of a desktop that tells only when the user went idle and when they
// came back (the Wayland idle protocols, GNOME's idle monitor): one age serves every
// kind of input, and nothing is counted. While the user is active the age is 0; the
// desktop reports idleness once no input came for the watch's threshold, so an age
// is never more than that threshold too young. Main thread only.
class IdleInputEvents final : public InputEventSource {
public:
    explicit IdleInputEvents(const Clock& clock);

    bool available() const override { return known_; }
    std::vector<InputEventCounters> inputEventCounts() const override { return {}; }
    double secondsSinceLastEvent(InputEventType type) const override;
    void setMonitor(std::function<void(const InputEvent&)>) override {}

    // The desktop saw input just now, or at least at the start of watching.
    void userActive();
    // The desktop saw no input for `idleSeconds`.
    void userIdle(double idleSeconds);
    // The desktop stopped answering: every age is unknown from here on.
    void lost();

private:
    const Clock& clock_;
    bool known_ = false;
    bool active_ = false;
    double lastInput_ = 0; // uptime, when idle
};

} // namespace plomvex
