#include "platform/input/input_monitor.h"

#include <algorithm>
#include <limits>

namespace plomvex {

namespace {
constexpr double kNever = -std::numeric_limits<double>::infinity();

double ageSince(double uptime, double last)
{
    return std::max(0.0, uptime - last);
}
} // namespace

InputMonitor::InputMonitor(InputEventSource& source, const Clock& clock)
    : source_(source), clock_(clock), lastClick_(kNever), lastScroll_(kNever)
{
}

InputMonitor::~InputMonitor()
{
    if (monitoring_)
        source_.setMonitor({});
}

void InputMonitor::setActive(bool active)
{
    if (active) {
        if (monitoring_)
            return;
        source_.setMonitor([this](const InputEvent& event) { count(event); });
        monitoring_ = true;
        deliveredClicks_ = deliveredScrolls_ = 0;
        previous_ = source_.inputEventCounts();
        return;
    }
    if (!monitoring_ && !previous_)
        return;
    if (monitoring_)
        source_.setMonitor({});
    monitoring_ = false;
    deliveredClicks_ = deliveredScrolls_ = 0;
    lastClick_ = lastScroll_ = kNever;
    previous_.reset();
}

void InputMonitor::count(const InputEvent& event)
{
    switch (event.type) {
    case InputEventType::leftMouseDown:
    case InputEventType::rightMouseDown:
    case InputEventType::otherMouseDown:
        ++deliveredClicks_;
        lastClick_ = std::max(lastClick_, event.timestamp);
        break;
    case InputEventType::scrollWheel:
        if (event.momentum || (event.scrollDeltaX == 0 && event.scrollDeltaY == 0))
            break;
        ++deliveredScrolls_;
        lastScroll_ = std::max(lastScroll_, event.timestamp);
        break;
    case InputEventType::keyDown:
    case InputEventType::mouseMoved:
        break;
    }
}

RecentInput InputMonitor::recentInput()
{
    double uptime = clock_.uptime();
    std::vector<InputEventCounters> current = source_.inputEventCounts();

    RecentInput input;
    input.clicks = deliveredClicks_;
    input.scrolls = deliveredScrolls_;
    if (previous_) {
        size_t states = std::min(previous_->size(), current.size());
        for (size_t state = 0; state < states; ++state) {
            qint64 increase[5];
            for (size_t type = 0; type < 5; ++type) {
                // Unsigned subtraction wraps around exactly like the counters do.
                std::uint32_t step = current[state][type] - (*previous_)[state][type];
                increase[type] = step >= kCounterJumpLimit ? 0 : qint64(step);
            }
            input.clicks = std::max(input.clicks, increase[0] + increase[1] + increase[2]);
            input.scrolls = std::max(input.scrolls, increase[3]);
            input.typing = std::max(input.typing, increase[4]);
        }
    }
    previous_ = std::move(current);
    deliveredClicks_ = deliveredScrolls_ = 0;
    input.clickAge = ageSince(uptime, lastClick_);
    input.scrollAge = ageSince(uptime, lastScroll_);
    return input;
}

void InputMonitor::resetCounts()
{
    deliveredClicks_ = deliveredScrolls_ = 0;
    previous_ = source_.inputEventCounts();
}

} // namespace plomvex
