#pragma once

#include "platform/delayed_calls.h"

#include <QObject>
#include <QTimer>
#include <QTimerEvent>

#include <chrono>
#include <memory>
#include <unordered_map>

namespace plomvex {

// Delayed calls on the Qt event loop of the thread that makes them. Scheduled calls are
// timers of one object, made on first use on that thread; the object must be destroyed
// there too.
class QtDelayedCalls final : public DelayedCalls {
public:
    void after(double seconds, std::function<void()> call) override
    {
        QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), std::move(call));
    }

    CallID schedule(double seconds, std::function<void()> call) override
    {
        if (!timers_)
            timers_ = std::make_unique<Timers>();
        return timers_->start(seconds, std::move(call));
    }

    void cancel(CallID call) override
    {
        if (timers_)
            timers_->stop(call);
    }

private:
    // Each call a timer of its own, killed when called off: a cancelled call leaves
    // nothing behind in the event loop's timer list. Call ids are never reused (timer ids
    // are), so a late cancel cannot call off another call.
    class Timers final : public QObject {
    public:
        CallID start(double seconds, std::function<void()> call)
        {
            const int timer = startTimer(std::chrono::milliseconds(qint64(seconds * 1000)));
            if (timer == 0)
                return 0;
            const CallID id = ++next_;
            calls_.emplace(timer, Call {id, std::move(call)});
            timers_.emplace(id, timer);
            return id;
        }
        void stop(CallID call)
        {
            const auto it = timers_.find(call);
            if (it == timers_.end())
                return;
            killTimer(it->second);
            calls_.erase(it->second);
            timers_.erase(it);
        }

    protected:
        void timerEvent(QTimerEvent* event) override
        {
            const int timer = event->timerId();
            killTimer(timer);
            const auto it = calls_.find(timer);
            if (it == calls_.end())
                return;
            std::function<void()> call = std::move(it->second.call);
            timers_.erase(it->second.id);
            calls_.erase(it);
            call();
        }

    private:
        struct Call {
            CallID id;
            std::function<void()> call;
        };
        std::unordered_map<int, Call> calls_;
        std::unordered_map<CallID, int> timers_;
        CallID next_ = 0;
    };

    std::unique_ptr<Timers> timers_;
};

} // namespace plomvex
