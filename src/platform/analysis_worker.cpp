#include "platform/analysis_worker.h"

#include <QMetaObject>

namespace plomvex {

ThreadAnalysisWorker::ThreadAnalysisWorker()
{
    thread_.setMaxThreadCount(1);
}

ThreadAnalysisWorker::~ThreadAnalysisWorker()
{
    thread_.clear();
    thread_.waitForDone();
}

void ThreadAnalysisWorker::run(Work work)
{
    // The destructor waits for the thread, so `this` outlives every job; a result posted
    // to a worker deleted meanwhile is discarded by Qt with the worker.
    thread_.start([this, work = std::move(work)] {
        std::function<void()> then = work();
        if (then)
            QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
    });
}

void ThreadAnalysisWorker::waitForIdle()
{
    thread_.waitForDone();
}

} // namespace plomvex
