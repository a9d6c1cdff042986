#pragma once

#include "platform/clock.h"

namespace plomvex {

class SystemClock final : public Clock {
public:
    double now() const override;
    double uptime() const override;
};

} // namespace plomvex
