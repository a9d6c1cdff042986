#pragma once

#include "platform/clock.h"
#include "platform/delayed_calls.h"

#include <cmath>
#include <vector>

namespace plomvex {

// Delayed calls on a test's clock: `runDue()` runs every call whose delay has passed
// on the clock's uptime, in the order they fall due. `pending()` counts the calls
// waiting, so a test sees how many a caller keeps.
class ManualDelayedCalls final : public DelayedCalls {
public:
    explicit ManualDelayedCalls(const Clock& clock) : clock_(clock) {}

    void after(double seconds, std::function<void()> call) override { schedule(seconds, std::move(call)); }

    CallID schedule(double seconds, std::function<void()> call) override
    {
        pending_.push_back({clock_.uptime() + (std::isnan(seconds) ? 0.0 : seconds), ++next_, std::move(call)});
        return next_;
    }

    void cancel(CallID call) override
    {
        std::erase_if(pending_, [call](const Pending& p) { return p.id == call; });
    }

    int pending() const { return int(pending_.size()); }

    void runDue()
    {
        for (;;) {
            auto due = pending_.end();
            for (auto it = pending_.begin(); it != pending_.end(); ++it)
                if (it->at <= clock_.uptime() && (due == pending_.end() || it->at < due->at))
                    due = it;
            if (due == pending_.end())
                return;
            std::function<void()> call = std::move(due->call);
            pending_.erase(due);
            call();
        }
    }

private:
    struct Pending {
        double at;
        CallID id;
        std::function<void()> call;
    };
    const Clock& clock_;
    std::vector<Pending> pending_;
    CallID next_ = 0;
};

} // namespace plomvex
