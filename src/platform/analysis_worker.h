#pragma once

#include "platform/owned_pool.h"

#include <QObject>

#include <functional>

namespace plomvex {

// Runs camera frame analyses off the main thread, one at a time in the order given, and
// hands each result back to the main thread.
class AnalysisWorker {
public:
    // Runs on the worker; the call it returns (may be empty) runs next on the main thread.
    using Work = std::function<std::function<void()>()>;

    virtual ~AnalysisWorker() = default;
    virtual void run(Work work) = 0;
};

// The worker as one thread of its own, started with the first analysis and ended after
// a while without one, so an idle program holds no thread for it. Main thread only.
class ThreadAnalysisWorker final : public QObject, public AnalysisWorker {
public:
    ThreadAnalysisWorker();
    // Drops the analyses that have not begun and waits for the one that runs: none may
    // outlive the analyzer behind it, nor run while the program's statics go. The quit
    // stops the worker sooner, with every owned pool (stopAllWork).
    ~ThreadAnalysisWorker() override;

    void run(Work work) override;
    // Blocks until no analysis runs or waits (for tests).
    void waitForIdle();

private:
    OwnedPool thread_;
};

} // namespace plomvex
