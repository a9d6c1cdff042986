#pragma once

#include "platform/threads/analysis_worker.h"

#include <deque>

namespace plomvex {

// Analyses on the test's own thread, all queues as one. With `runAtOnce` each runs at
// once and hands its result back before `run` returns; otherwise each waits until the
// test calls `runNext`.
class ManualAnalysisWorker final : public AnalysisWorker {
public:
    bool runAtOnce = true;

    void run(const void*, Work work) override
    {
        pending_.push_back(std::move(work));
        if (runAtOnce)
            runNext();
    }
    int pending() const { return int(pending_.size()); }
    // Runs the oldest waiting analysis and then its result's call.
    void runNext()
    {
        if (pending_.empty())
            return;
        Work work = std::move(pending_.front());
        pending_.pop_front();
        if (std::function<void()> then = work())
            then();
    }

private:
    std::deque<Work> pending_;
};

} // namespace plomvex
