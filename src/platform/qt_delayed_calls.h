#pragma once

#include "platform/delayed_calls.h"

#include <QTimer>

#include <chrono>

namespace plomvex {

// Delayed calls on the Qt event loop of the calling thread.
class QtDelayedCalls final : public DelayedCalls {
public:
    void after(double seconds, std::function<void()> call) override
    {
        QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), std::move(call));
    }
};

} // namespace plomvex
