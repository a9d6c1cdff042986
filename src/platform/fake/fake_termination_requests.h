#pragma once

#include "platform/termination_requests.h"

namespace plomvex {

class FakeTerminationRequests final : public TerminationRequests {
    Q_OBJECT
public:
    using TerminationRequests::TerminationRequests;
    void request() { emit requested(); }
};

} // namespace plomvex
