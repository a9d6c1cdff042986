#pragma once

#include "platform/system_events.h"

namespace plomvex {

// System events tests emit directly (the signals are public).
class FakeSystemEvents final : public SystemEvents {
    Q_OBJECT
public:
    using SystemEvents::SystemEvents;

    bool start() override
    {
        started = available;
        return started;
    }
    void stop() override { started = false; }

    bool available = true;
    bool started = false;
};

} // namespace plomvex
