#include "platform/threads/owned_pool.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace plomvex {
namespace {

std::mutex& workListLock()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<OwnedWork*>& liveWork()
{
    static std::vector<OwnedWork*> work;
    return work;
}

// Set by stopAllWork under the list's lock, so a pool is either on the list it stops or
// made after, and then sees the flag.
bool& workClosed()
{
    static bool closed = false;
    return closed;
}

} // namespace

OwnedWork::Enlisted::Enlisted(OwnedWork* work) : work_(work)
{
    const std::lock_guard<std::mutex> lock(workListLock());
    liveWork().push_back(work_);
    closedAtStart_ = workClosed();
}

OwnedWork::Enlisted::~Enlisted()
{
    const std::lock_guard<std::mutex> lock(workListLock());
    std::erase(liveWork(), work_);
}

OwnedPool::OwnedPool(int threads, QThread::Priority priority) : threads_(std::make_unique<QThreadPool>())
{
    threads_->setMaxThreadCount(threads);
    if (priority != QThread::InheritPriority)
        threads_->setThreadPriority(priority);
    if (enlisted_.closedAtStart())
        stop_.request();
}

OwnedPool::~OwnedPool()
{
    // Not the stop hook: it belongs to the owner, which is going away.
    {
        const std::lock_guard<std::mutex> lock(queueing_);
        stop_.request();
        threads_->clear();
    }
    threads_->waitForDone();
}

bool OwnedPool::enqueue(QRunnable* task)
{
    const std::lock_guard<std::mutex> lock(queueing_);
    if (stopped())
        return false;
    threads_->start(task);
    return true;
}

void OwnedPool::start(std::function<void()> job)
{
    auto* task = QRunnable::create(std::move(job));
    if (!enqueue(task))
        delete task;
}

void OwnedPool::requestStop()
{
    bool first = false;
    {
        const std::lock_guard<std::mutex> lock(queueing_);
        first = !stop_.requested();
        stop_.request();
        threads_->clear();
    }
    if (first && onStop_)
        onStop_();
}

bool OwnedPool::waitStopped(QDeadlineTimer deadline)
{
    const qint64 remaining = deadline.remainingTime(); // -1 for ever
    return threads_->waitForDone(remaining < 0 ? -1 : int(std::min<qint64>(remaining, INT_MAX)));
}

bool stopAllWork(QDeadlineTimer deadline)
{
    std::vector<OwnedWork*> work;
    {
        const std::lock_guard<std::mutex> lock(workListLock());
        workClosed() = true;
        work = liveWork();
    }
    // Told all at once, the threads wind down side by side.
    for (OwnedWork* each : work)
        each->requestStop();
    bool idle = true;
    for (OwnedWork* each : work)
        idle = each->waitStopped(deadline) && idle;
    return idle;
}

void reopenWorkAfterStop()
{
    const std::lock_guard<std::mutex> lock(workListLock());
    workClosed() = false;
}

} // namespace plomvex
