#pragma once

#include "platform/single_instance.h"

namespace plomvex {

class FakeSingleInstance final : public SingleInstance {
    Q_OBJECT
public:
    using SingleInstance::SingleInstance;

    bool claim() override { return !anotherCopyRuns; }
    bool askRunningCopyToShow() override
    {
        ++showRequestsSent;
        return anotherCopyRuns;
    }
    void requestShow() { emit showRequested(); }

    bool anotherCopyRuns = false;
    int showRequestsSent = 0;
};

} // namespace plomvex
