#pragma once

#include "platform/input_event_source.h"

#include <limits>
#include <map>
#include <utility>

namespace plomvex {

// Input signals a test sets by hand: counters per state, ages per type, and events
// pushed through the installed monitor.
class FakeInputEventSource final : public InputEventSource {
public:
    bool available() const override { return available_; }
    std::vector<InputEventCounters> inputEventCounts() const override
    {
        return available_ ? counters_ : std::vector<InputEventCounters> {};
    }
    double secondsSinceLastEvent(InputEventType type) const override
    {
        auto found = ages_.find(type);
        if (!available_ || found == ages_.end())
            return std::numeric_limits<double>::infinity();
        return found->second;
    }
    void setMonitor(std::function<void(const InputEvent&)> handler) override
    {
        handler_ = std::move(handler);
    }

    void setAvailable(bool available) { available_ = available; }
    // One entry per event-source state.
    void setCounters(std::vector<InputEventCounters> counters) { counters_ = std::move(counters); }
    // Adds to one counter of one state, wrapping like the system's counters.
    void addToCounter(size_t state, InputEventType type, std::uint32_t amount)
    {
        counters_.resize(std::max(counters_.size(), state + 1));
        counters_[state][size_t(type)] += amount;
    }
    void setAge(InputEventType type, double seconds) { ages_[type] = seconds; }
    bool monitorInstalled() const { return bool(handler_); }
    // Delivers an event to the monitor, when one is installed.
    void deliver(const InputEvent& event)
    {
        if (handler_)
            handler_(event);
    }

private:
    bool available_ = true;
    std::vector<InputEventCounters> counters_;
    std::map<InputEventType, double> ages_;
    std::function<void(const InputEvent&)> handler_;
};

} // namespace plomvex
