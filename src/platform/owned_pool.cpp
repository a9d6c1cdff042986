#include "platform/owned_pool.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

namespace plomvex {
namespace {

std::mutex& poolsLock()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<OwnedPool*>& livePools()
{
    static std::vector<OwnedPool*> pools;
    return pools;
}

} // namespace

OwnedPool::OwnedPool(int threads, QThread::Priority priority) : threads_(std::make_unique<QThreadPool>())
{
    threads_->setMaxThreadCount(threads);
    if (priority != QThread::InheritPriority)
        threads_->setThreadPriority(priority);
    const std::lock_guard<std::mutex> lock(poolsLock());
    livePools().push_back(this);
}

OwnedPool::~OwnedPool()
{
    {
        const std::lock_guard<std::mutex> lock(poolsLock());
        std::erase(livePools(), this);
    }
    // Not the stop hook: it belongs to the owner, which is going away.
    threads_->clear();
    stop_.request();
    threads_->waitForDone();
}

void OwnedPool::start(std::function<void()> job)
{
    if (stopped())
        return;
    threads_->start(std::move(job));
}

bool OwnedPool::stop(QDeadlineTimer deadline)
{
    threads_->clear();
    if (!stop_.requested()) {
        stop_.request();
        if (onStop_)
            onStop_();
    }
    const qint64 remaining = deadline.remainingTime(); // -1 for ever
    return threads_->waitForDone(remaining < 0 ? -1 : int(std::min<qint64>(remaining, INT_MAX)));
}

bool stopAllWork(QDeadlineTimer deadline)
{
    std::vector<OwnedPool*> pools;
    {
        const std::lock_guard<std::mutex> lock(poolsLock());
        pools = livePools();
    }
    // Told all at once, the pools wind down side by side.
    for (OwnedPool* pool : pools)
        pool->stop(QDeadlineTimer(0));
    bool idle = true;
    for (OwnedPool* pool : pools)
        idle = pool->stop(deadline) && idle;
    return idle;
}

} // namespace plomvex
