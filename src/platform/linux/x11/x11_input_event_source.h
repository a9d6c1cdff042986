#pragma once

#include "platform/clock.h"
#include "platform/input_event_source.h"


#include <atomic>
#include <thread>

typedef struct _XDisplay Display;

namespace plomvex {

// Input signals on X11: raw XInput2 key, button and motion events selected on the root
// window (no grab, so every application keeps its input) are read on a thread of their
// own with its own connection. One event-source state. Ages start from the screen
// saver's idle time, so the first sample after launch is not "just now".
// The counters already see every click and scroll of every application, so the monitor
// reports nothing: a second, later report of the same events would be counted twice.
class X11InputEventSource final : public InputEventSource {
public:
    explicit X11InputEventSource(const Clock& clock);
    ~X11InputEventSource() override;
    X11InputEventSource(const X11InputEventSource&) = delete;
    X11InputEventSource& operator=(const X11InputEventSource&) = delete;

    bool available() const override { return display_ != nullptr; }
    std::vector<InputEventCounters> inputEventCounts() const override;
    double secondsSinceLastEvent(InputEventType type) const override;
    void setMonitor(std::function<void(const InputEvent&)>) override {}

private:
    static constexpr int kTypeCount = 6;

    bool selectRawEvents();
    void seedAgesFromIdleTime();
    void readEvents();
    void record(InputEventType type);

    const Clock& clock_;
    Display* display_ = nullptr;
    int inputOpcode_ = 0;
    int wakeFd_ = -1;
    std::thread reader_;
    std::atomic<std::uint32_t> counters_[5] {};
    std::atomic<double> lastEvent_[kTypeCount];
};

} // namespace plomvex
