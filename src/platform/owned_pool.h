#pragma once

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace plomvex {

// A request to stop, shared by the owner of some work and the jobs it runs: a long job
// (an image decode) looks at it and gives up.
class StopFlag {
public:
    StopFlag() : flag_(std::make_shared<std::atomic_bool>(false)) {}
    void request() const { flag_->store(true); }
    bool requested() const { return flag_->load(); }
    const std::atomic_bool* raw() const { return flag_.get(); }

private:
    std::shared_ptr<std::atomic_bool> flag_;
};

// Threads owned by one object of the program, which stops them when it goes and, with
// every other such pool, when the program quits (stopAllWork). Stopping drops the jobs
// that have not begun, raises the stop flag the running ones watch and waits for them.
class OwnedPool {
public:
    explicit OwnedPool(int threads, QThread::Priority priority = QThread::InheritPriority);
    // Stops (without the stop hook) and waits for the running job: it may use its owner.
    ~OwnedPool();
    OwnedPool(const OwnedPool&) = delete;
    OwnedPool& operator=(const OwnedPool&) = delete;

    // For QtConcurrent::run and QThreadPool::start; a job started after `stop` is
    // dropped by the next stop, which the pool's owner or the quit makes.
    QThreadPool* threads() const { return threads_.get(); }
    const StopFlag& stopFlag() const { return stop_; }
    bool stopped() const { return stop_.requested(); }
    // Runs `job` on the pool unless it was stopped.
    void start(std::function<void()> job);
    // Called on the stopping thread when the pool stops, before it waits: cancels what
    // does not watch the flag (a recognition's own cancel).
    void setOnStop(std::function<void()> onStop) { onStop_ = std::move(onStop); }
    // Stops as above and waits until `deadline`; true when no job runs any more.
    bool stop(QDeadlineTimer deadline);
    // Blocks until no job runs or waits (for tests).
    void waitForIdle() { threads_->waitForDone(); }

private:
    std::unique_ptr<QThreadPool> threads_;
    StopFlag stop_;
    std::function<void()> onStop_;
};

// Stops every owned pool alive, all within the one deadline: first each is told, then
// each is waited for. False when a job still runs at the deadline: it may hold what the
// program's teardown would destroy, so the program then ends without its teardown (the
// data file is saved before). Main thread.
bool stopAllWork(QDeadlineTimer deadline);

} // namespace plomvex
