#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace plomvex {

// The input event types the system keeps counters and ages for.
enum class InputEventType {
    leftMouseDown,
    rightMouseDown,
    otherMouseDown,
    scrollWheel,
    keyDown,
    mouseMoved,
};

// One event seen by the system-wide monitor.
struct InputEvent {
    InputEventType type = InputEventType::leftMouseDown;
    double timestamp = 0; // seconds of uptime (the clock's uptime)
    double scrollDeltaX = 0;
    double scrollDeltaY = 0;
    bool momentum = false; // part of a fling that continues after the fingers left
};

// The counters of one event-source state, in the order left, right and other mouse
// down, scroll wheel, key down. They wrap around at 2^32 like the system's own.
using InputEventCounters = std::array<std::uint32_t, 5>;

// The system-wide input signals: per-type event counters, the age of the newest event
// of a type, and a monitor that reports clicks and scrolls as they happen.
class InputEventSource {
public:
    virtual ~InputEventSource() = default;

    // False when the system offers no input signals (no display, for example); the
    // counters are then empty and every age is infinite.
    virtual bool available() const = 0;

    // One list of counters per event-source state; empty when unavailable.
    virtual std::vector<InputEventCounters> inputEventCounts() const = 0;

    // Seconds since the newest event of the type, the smallest over the states;
    // infinity when none is known.
    virtual double secondsSinceLastEvent(InputEventType type) const = 0;

    // Installs the monitor of clicks and scrolls; an empty handler removes it. The
    // handler runs on the thread that installed it, and never after removal.
    virtual void setMonitor(std::function<void(const InputEvent&)> handler) = 0;
};

} // namespace plomvex
