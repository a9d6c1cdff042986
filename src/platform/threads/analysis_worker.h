#pragma once

#include "platform/threads/owned_pool.h"

#include <QObject>

#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace plomvex {

// Runs camera frame analyses off the main thread and hands each result back to the main
// thread. Each caller (a camera probe) names its own queue: the analyses of one queue run
// one at a time in the order given, those of different queues side by side, so the
// framing guide's probe never waits behind another probe's analysis.
class AnalysisWorker {
public:
    // Runs on the worker; the call it returns (may be empty) runs next on the main thread.
    using Work = std::function<std::function<void()>()>;

    virtual ~AnalysisWorker() = default;
    // `queue` is any key the caller owns (the probe itself).
    virtual void run(const void* queue, Work work) = 0;
};

// The worker as a few threads of its own, started with the first analysis and ended
// after a while without one, so an idle program holds no thread for it. Main thread only.
class ThreadAnalysisWorker final : public QObject, public AnalysisWorker {
public:
    ThreadAnalysisWorker();
    // Drops the analyses that have not begun and waits for those that run: none may
    // outlive the analyzer behind it, nor run while the program's statics go. The quit
    // stops the worker sooner, with every owned pool (stopAllWork).
    ~ThreadAnalysisWorker() override;

    void run(const void* queue, Work work) override;
    // Blocks until no analysis runs or waits (for tests).
    void waitForIdle();

private:
    // With mutex_ held: hands the queue's next analysis to a thread.
    void startNext(const void* queue);

    std::mutex mutex_;
    std::map<const void*, std::deque<Work>> waiting_; // queues with an analysis running, and what waits behind it
    bool stopping_ = false;
    OwnedPool threads_; // last, so it stops before what its jobs use goes
};

} // namespace plomvex
