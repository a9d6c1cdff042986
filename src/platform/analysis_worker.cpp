#include "platform/analysis_worker.h"

#include <QMetaObject>

namespace plomvex {

ThreadAnalysisWorker::ThreadAnalysisWorker() : thread_(1) {}

ThreadAnalysisWorker::~ThreadAnalysisWorker() = default;

void ThreadAnalysisWorker::run(Work work)
{
    // The destructor waits for the thread, so `this` outlives every job; a result posted
    // to a worker deleted meanwhile is discarded by Qt with the worker.
    thread_.start([this, work = std::move(work)] {
        std::function<void()> then = work();
        if (then && !thread_.stopped())
            QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
    });
}

void ThreadAnalysisWorker::waitForIdle()
{
    thread_.waitForIdle();
}

} // namespace plomvex
