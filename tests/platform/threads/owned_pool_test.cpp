#include "platform/threads/owned_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace plomvex {
namespace {

// A job that holds the pool's one thread until the test lets it go.
struct HeldJob {
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    void occupy(OwnedPool& pool)
    {
        std::future<void> running = started.get_future();
        pool.start([this] {
            started.set_value();
            released.wait();
        });
        running.wait();
    }
};

TEST(OwnedPool, RefusesJobsOnceStopped)
{
    OwnedPool pool(1);
    ASSERT_TRUE(pool.stop(QDeadlineTimer::Forever));
    std::atomic_bool ran = false;
    pool.start([&ran] { ran = true; });
    QFuture<int> future = pool.run([&ran] {
        ran = true;
        return 1;
    });
    pool.waitForIdle();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(future.isFinished());
    EXPECT_TRUE(future.isCanceled());
    EXPECT_EQ(future.resultCount(), 0);
}

TEST(OwnedPool, StoppingDropsQueuedJobsAndCancelsTheirFutures)
{
    OwnedPool pool(1);
    HeldJob held;
    held.occupy(pool);
    std::atomic_bool ran = false;
    QFuture<int> queued = pool.run([&ran] {
        ran = true;
        return 1;
    });
    pool.requestStop();
    held.release.set_value();
    EXPECT_TRUE(pool.waitStopped(QDeadlineTimer::Forever));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(queued.isCanceled());
    EXPECT_TRUE(queued.isFinished()); // no one waits on it for ever
}

TEST(OwnedPool, RunningJobSeesTheStopAndCannotQueueItsNextRun)
{
    OwnedPool pool(1);
    const StopFlag stop = pool.stopFlag();
    std::atomic_bool sawStop = false;
    std::atomic_bool chainedRan = false;
    std::promise<void> started;
    pool.start([&] {
        started.set_value();
        for (int waited = 0; waited < 5000 && !stop.requested(); ++waited)
            QThread::msleep(1);
        sawStop = stop.requested();
        // A worker that chains its next run as it ends.
        pool.start([&chainedRan] { chainedRan = true; });
    });
    started.get_future().wait();
    pool.stop(QDeadlineTimer::Forever);
    pool.waitForIdle();
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(chainedRan);
}

TEST(OwnedPool, StopHookRunsOnceAfterTheFlagIsRaised)
{
    OwnedPool pool(1);
    int calls = 0;
    bool stoppedWhenCalled = false;
    pool.setOnStop([&] {
        ++calls;
        stoppedWhenCalled = pool.stopped();
    });
    pool.requestStop();
    pool.requestStop();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(stoppedWhenCalled);
}

TEST(OwnedPool, RunGivesTheJobsResult)
{
    OwnedPool pool(2);
    EXPECT_EQ(pool.run([] { return 41 + 1; }).result(), 42);
}

TEST(StopAllWork, TellsEveryPoolFirstAndReportsWorkThatOutlivesTheDeadline)
{
    OwnedPool busy(1);
    OwnedPool idle(1);
    HeldJob held;
    held.occupy(busy);
    EXPECT_FALSE(stopAllWork(QDeadlineTimer(50)));
    EXPECT_TRUE(busy.stopped());
    EXPECT_TRUE(idle.stopped());
    held.release.set_value();
    EXPECT_TRUE(stopAllWork(QDeadlineTimer::Forever));
    reopenWorkAfterStop();
}

// A pool first asked for while the quit is under way (one made on first use) is not on
// the list the quit stopped: it starts stopped, so none of its jobs runs into the
// teardown. Reopened, pools run again.
TEST(StopAllWork, APoolMadeAfterTheStopStartsStoppedUntilReopened)
{
    ASSERT_TRUE(stopAllWork(QDeadlineTimer::Forever));
    {
        OwnedPool late(1);
        EXPECT_TRUE(late.stopped());
        std::atomic_bool ran = false;
        QFuture<int> future = late.run([&ran] {
            ran = true;
            return 1;
        });
        late.waitForIdle();
        EXPECT_FALSE(ran);
        EXPECT_TRUE(future.isCanceled());
    }
    reopenWorkAfterStop();
    OwnedPool again(1);
    EXPECT_FALSE(again.stopped());
    EXPECT_EQ(again.run([] { return 41 + 1; }).result(), 42);
}

} // namespace
} // namespace plomvex
