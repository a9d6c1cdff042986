#pragma once

#include <QDeadlineTimer>
#include <QFuture>
#include <QFutureInterface>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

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

// Work of the program that runs on threads of its own (a pool, a camera's capture
// threads, the phone link's thread). While alive it is enlisted, so the quit tells all
// of it to stop before it waits for any (stopAllWork). Main thread.
class OwnedWork {
public:
    OwnedWork(const OwnedWork&) = delete;
    OwnedWork& operator=(const OwnedWork&) = delete;

    // Asks the work to end without waiting: what has not begun is dropped, what runs is
    // told. Later work is refused.
    virtual void requestStop() = 0;
    // Waits until nothing of the work runs, or until `deadline`; true when nothing runs.
    virtual bool waitStopped(QDeadlineTimer deadline) = 0;

protected:
    OwnedWork() = default;
    ~OwnedWork() = default;

    // Keeps the work on the quit's list while it lives. Declared as the last member of
    // the work, so it is on the list only while the work is whole.
    class Enlisted {
    public:
        explicit Enlisted(OwnedWork* work);
        ~Enlisted();
        Enlisted(const Enlisted&) = delete;
        Enlisted& operator=(const Enlisted&) = delete;
        // True when the work was made after stopAllWork began: it is to start stopped.
        bool closedAtStart() const { return closedAtStart_; }

    private:
        OwnedWork* work_;
        bool closedAtStart_ = false;
    };
};

namespace detail {

// One job of an OwnedPool with the future of its result. A job the pool drops before it
// begins reports itself cancelled, so no one waits on its future for ever.
template <typename Result, typename Job>
class PoolTask final : public QRunnable {
public:
    explicit PoolTask(Job job) : job_(std::move(job)) { promise_.reportStarted(); }
    ~PoolTask() override
    {
        if (!promise_.isFinished()) {
            promise_.reportCanceled();
            promise_.reportFinished();
        }
    }
    QFuture<Result> future() { return promise_.future(); }
    void run() override
    {
        if constexpr (std::is_void_v<Result>)
            job_();
        else
            promise_.reportResult(job_());
        promise_.reportFinished();
    }

private:
    QFutureInterface<Result> promise_;
    Job job_;
};

} // namespace detail

// Threads owned by one object of the program, which stops them when it goes and, with
// every other owned work, when the program quits (stopAllWork). Stopping raises the stop
// flag the running jobs watch, drops the jobs that have not begun and waits for the
// running ones. Jobs go in only through `start` and `run`, which refuse them once the
// pool is stopped.
class OwnedPool final : public OwnedWork {
public:
    // A pool made once stopAllWork has begun starts stopped: the quit would not wait for
    // its jobs, which would run on into the teardown.
    explicit OwnedPool(int threads, QThread::Priority priority = QThread::InheritPriority);
    // Stops (without the stop hook) and waits for the running job: it may use its owner.
    ~OwnedPool();

    const StopFlag& stopFlag() const { return stop_; }
    bool stopped() const { return stop_.requested(); }
    // Threads stay for the pool's life instead of ending when idle: for an engine that
    // belongs to its thread and is costly to set up again.
    void keepThreads() { threads_->setExpiryTimeout(-1); }
    // Runs `job` on the pool unless it was stopped.
    void start(std::function<void()> job);
    // Runs `job` on the pool and gives the future of its result; once the pool is
    // stopped, or when a stop drops the job before it begins, the future is cancelled
    // (finished, with no result).
    template <typename Job>
    QFuture<std::invoke_result_t<Job&>> run(Job job)
    {
        auto* task = new detail::PoolTask<std::invoke_result_t<Job&>, Job>(std::move(job));
        QFuture<std::invoke_result_t<Job&>> future = task->future();
        if (!enqueue(task))
            delete task;
        return future;
    }
    // Called on the stopping thread when the pool stops, before it waits: cancels what
    // does not watch the flag (a recognition's own cancel).
    void setOnStop(std::function<void()> onStop) { onStop_ = std::move(onStop); }
    void requestStop() override;
    bool waitStopped(QDeadlineTimer deadline) override;
    // Stops as above and waits until `deadline`; true when no job runs any more.
    bool stop(QDeadlineTimer deadline)
    {
        requestStop();
        return waitStopped(deadline);
    }
    // Blocks until no job runs or waits (for tests).
    void waitForIdle() { threads_->waitForDone(); }

private:
    // Queues `task` (taking it) unless the pool is stopped; false when refused.
    bool enqueue(QRunnable* task);

    std::unique_ptr<QThreadPool> threads_;
    StopFlag stop_;
    // Held while a job is queued and while the stop is raised, so no job slips in
    // between the flag and the clearing of the queue.
    std::mutex queueing_;
    std::function<void()> onStop_;
    Enlisted enlisted_ {this};
};

// Stops all owned work alive within the one deadline: first each is told, then each is
// waited for. False when some work still runs at the deadline: it may hold what the
// program's teardown would destroy, so the program then ends without its teardown (the
// data file is saved before). Main thread.
bool stopAllWork(QDeadlineTimer deadline);

// Lets pools made from now on run again after stopAllWork: for a process that stops its
// work more than once, as a test binary running many tests does.
void reopenWorkAfterStop();

} // namespace plomvex
