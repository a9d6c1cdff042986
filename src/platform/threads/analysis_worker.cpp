#include "platform/threads/analysis_worker.h"

#include <QMetaObject>

namespace plomvex {

namespace {
// Queues that may run at once: the framing guide's probe beside a check's probe, with
// room for a sample; more probes than this wait their turn.
constexpr int kThreads = 3;
} // namespace

ThreadAnalysisWorker::ThreadAnalysisWorker() : threads_(kThreads) {}

ThreadAnalysisWorker::~ThreadAnalysisWorker()
{
    // The pool, destroyed first, then drops what has not begun and waits for what runs.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
}

void ThreadAnalysisWorker::run(const void* queue, Work work)
{
    std::lock_guard lock(mutex_);
    const auto [at, idle] = waiting_.try_emplace(queue);
    at->second.push_back(std::move(work));
    if (idle)
        startNext(queue);
}

void ThreadAnalysisWorker::startNext(const void* queue)
{
    std::deque<Work>& pending = waiting_[queue];
    Work next = std::move(pending.front());
    pending.pop_front();
    // The destructor waits for the threads, so `this` outlives every job; a result posted
    // to a worker deleted meanwhile is discarded by Qt with the worker.
    threads_.start([this, queue, next = std::move(next)] {
        std::function<void()> then = next();
        if (then && !threads_.stopped())
            QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        const auto found = waiting_.find(queue);
        if (found == waiting_.end())
            return;
        if (found->second.empty())
            waiting_.erase(found);
        else
            startNext(queue);
    });
}

void ThreadAnalysisWorker::waitForIdle()
{
    // A finished analysis may start its queue's next one: wait until none is left.
    for (;;) {
        threads_.waitForIdle();
        std::lock_guard lock(mutex_);
        if (waiting_.empty() || threads_.stopped())
            return;
    }
}

} // namespace plomvex
