#pragma once

#include "engine/tracker.h"
#include "platform/fake/fake_foreground_apps.h"
#include "platform/fake/fake_input_event_source.h"
#include "platform/fake/fake_location_provider.h"
#include "platform/fake/fake_motion_setting.h"
#include "platform/fake/manual_clock.h"
#include "support/failing_file_system.h"
#include "support/file_bytes.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace plomvex::test {

// Record builders for the tests.
inline WorkItem item(const QString& name)
{
    return makeItem(name, WorkGroup::quarnel);
}

inline WorkCheckIn checkIn(Date cutoff, Date deadline)
{
    WorkCheckIn pending;
    pending.cutoff = cutoff;
    pending.deadline = deadline;
    return pending;
}

inline FocusBlockerPreferences blocker(std::vector<QString> domains = {})
{
    FocusBlockerPreferences preferences;
    preferences.enabled = true;
    preferences.youtube = true;
    preferences.customDomains = std::move(domains);
    return preferences;
}

inline Session session(const WorkItem& of, Date start)
{
    return makeSession(of, start, std::nullopt);
}

// One call of the blocker lease writer.
struct LeaseCall {
    std::optional<FocusBlockerPreferences> preferences;
    QString directory;
    double uptime = 0;
};

// A Tracker on a data file in a temporary folder, with a recording lease writer and a
// file system that can be told to fail.
class TrackerTest : public ::testing::Test {
protected:
    static constexpr Date kStart = 700000000; // a multiple of the ten-second report bucket

    TempDir dir;
    ManualClock clock{kStart, 5000};
    FailingFileSystem fileSystem;
    std::vector<LeaseCall> leaseCalls;
    Status leaseResult = Status::success();
    std::vector<ConstructionStep> steps;
    QString dataFile = dir.file("PLOMVEX/tracking.json");
    QString defaultFile = dataFile;
    // Desktop services the tests drive: the front and running applications, input ages
    // and counters, and location fixes.
    FakeForegroundApps apps;
    FakeInputEventSource input;
    FakeLocationProvider location;
    // The user default "floatingClockTimerOnly" (read when the Tracker is made) and the
    // desktop's motion setting.
    bool floatingTimerOnlyDefault = false;
    FakeMotionSetting motion;
    // Which desktop service serves each signal (none decided unless a test says).
    ServiceSources serviceSources;

    std::unique_ptr<Tracker> makeTracker()
    {
        return std::make_unique<Tracker>(TrackerEnvironment{
            .clock = clock,
            .dataFile = dataFile,
            .defaultDataFile = defaultFile,
            .writeLease =
                [this](const std::optional<FocusBlockerPreferences>& preferences, const QString& directory,
                       double uptime) {
                    leaseCalls.push_back({preferences, directory, uptime});
                    return leaseResult;
                },
            .constructionSteps = steps,
            .fileSystem = &fileSystem,
            .foregroundApps = &apps,
            .inputEvents = &input,
            .locationProvider = &location,
            .serviceSources = serviceSources,
            .floatingTimerOnlyDefault = floatingTimerOnlyDefault,
            .motionSetting = &motion,
        });
    }

    // A tracker past its first run, its clock read, holding "History essay" (School) and
    // whatever else `more` adds in the same update.
    std::unique_ptr<Tracker> makeSetUpTracker(WorkItem& essay,
                                              const std::function<void(TrackingData&, const WorkItem&)>& more = {})
    {
        std::unique_ptr<Tracker> tracker = makeTracker();
        tracker->setNow(clock.now());
        const bool saved = tracker->update([&](TrackingData& d) {
            d.onboarded = true;
            d.presetsInstalled = true;
            essay = addItem(d, "History essay", WorkGroup::school);
            if (more)
                more(d, essay);
        });
        EXPECT_TRUE(saved);
        return tracker;
    }

    QByteArray fileBytes() const { return readFileBytes(dataFile); }
};

} // namespace plomvex::test
