#include "bench/bench_tracker.h"

#include "bench/history.h"
#include "engine/data_file.h"

#include <QDir>

namespace plomvex::bench {

namespace {

constexpr int kHistoryYears = 5;
constexpr double kClockUptime = 100000;

} // namespace

RunningTracker::RunningTracker()
    : file(QDir(folder.path()).filePath(QStringLiteral("PLOMVEX/tracking.json"))), clock(benchNow(), kClockUptime)
{
    if (Status saved = saveTrackingData(makeHistory(kHistoryYears, clock.now() - 3600), file); !saved) {
        error = saved.error();
        return;
    }
    apps.setFront(ApplicationInfo{QStringLiteral("Code"), 4242, QStringLiteral("code"), true, false});
    TrackerEnvironment environment{clock, file};
    environment.defaultDataFile = QString(); // no lease from a benchmark
    environment.foregroundApps = &apps;
    environment.inputEvents = &input;
    environment.locationProvider = &location;
    tracker = std::make_unique<Tracker>(std::move(environment));
    tracker->startWork(tracker->data().items.front().id, clock.now(), false);
    if (tracker->readFailed() || !tracker->data().active)
        error = QStringLiteral("the history did not load with a running session");
}

} // namespace plomvex::bench
