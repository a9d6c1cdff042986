#include "bench/screensaver_poll_mode.h"

#include "bench/bench_support.h"

#include "platform/input/idle_input_events.h"
#include "platform/linux/dbus/screensaver_idle_time.h"
#include "platform/linux/system/system_clock.h"

#include <QDBusConnection>
#include <QEventLoop>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kDefaultSeconds = 60;

// Runs the event loop for `seconds`; the CPU and wall time it took, in milliseconds.
std::pair<double, double> spell(int seconds)
{
    const double cpu = plomvex::bench::clockMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall = plomvex::bench::clockMilliseconds(CLOCK_MONOTONIC);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return {plomvex::bench::clockMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu,
            plomvex::bench::clockMilliseconds(CLOCK_MONOTONIC) - wall};
}

} // namespace

int screenSaverPollMode(const QStringList& args)
{
    using namespace plomvex;
    const int seconds = bench::wholeOption(args, QStringLiteral("--seconds"), kDefaultSeconds, 2);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return bench::fail(QStringLiteral("no session bus"));
    SystemClock clock;
    IdleInputEvents events(clock);
    ScreenSaverIdleTime poll(bus, events);

    const auto [idleCpu, idleWall] = spell(seconds);
    if (!poll.start())
        return bench::fail(QStringLiteral("the screen saver on the session bus does not answer GetSessionIdleTime"));
    const auto [pollCpu, pollWall] = spell(seconds);
    if (!events.available())
        return bench::fail(QStringLiteral("the poll lost the screen saver"));

    const double polls = pollWall / ScreenSaverIdleTime::kPollIntervalMs;
    const double idlePercent = 100.0 * idleCpu / idleWall;
    const double pollPercent = 100.0 * pollCpu / pollWall;
    std::printf("idle_loop_cpu_percent=%.4f poll_cpu_percent=%.4f poll_cost_percent=%.4f per_poll_us=%.1f "
                "polls=%.0f seconds=%d\n",
                idlePercent, pollPercent, pollPercent - idlePercent,
                1000.0 * std::max(0.0, pollCpu - idleCpu * pollWall / idleWall) / polls, polls, seconds);
    return 0;
}
