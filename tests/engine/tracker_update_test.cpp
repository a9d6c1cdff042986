#include "engine/data_file.h"
#include "model/json_coding.h"
#include "model/work_evidence.h"
#include "tracker_fixture.h"

#include <QDir>

namespace plomvex {
namespace {

using test::blocker;
using test::checkIn;
using test::item;
using test::session;

using Step = test::FailingFileSystem::Step;

class TrackerConstruction : public test::TrackerTest {};
class TrackerUpdate : public test::TrackerTest {};

TEST_F(TrackerConstruction, MissingFileGivesTheEmptyRecordAndWritesNothing)
{
    auto tracker = makeTracker();
    EXPECT_FALSE(tracker->readFailed());
    EXPECT_FALSE(tracker->failure());
    EXPECT_EQ(tracker->data(), TrackingData{});
    EXPECT_EQ(tracker->now(), kStart);
    EXPECT_FALSE(QFile::exists(dataFile));
}

TEST_F(TrackerConstruction, StepsRunOnTheLoadedRecordAndAChangeIsSavedOnce)
{
    std::vector<Date> launchDates;
    steps.push_back([&](TrackingData& working, const TrackingData& loaded, Date launchDate) {
        EXPECT_EQ(loaded, TrackingData{});
        launchDates.push_back(launchDate);
        working.presetsInstalled = true;
        return true;
    });
    steps.push_back([&](TrackingData&, const TrackingData&, Date launchDate) {
        launchDates.push_back(launchDate);
        return false;
    });
    auto tracker = makeTracker();
    EXPECT_EQ(launchDates, (std::vector<Date>{kStart, kStart}));
    EXPECT_EQ(tracker->data().presetsInstalled, true);
    EXPECT_EQ(loadTrackingData(dataFile).value(), tracker->data());
}

TEST_F(TrackerConstruction, StepsThatChangeNothingLeaveTheFileAlone)
{
    // Spaced out and with an unknown key: any rewrite would change these bytes.
    QDir().mkpath(QFileInfo(dataFile).absolutePath());
    QFile file(dataFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ \"items\": [], \"completed\": [], \"presetsInstalled\": true, \"old\": 1 }\n");
    file.close();
    const QByteArray before = fileBytes();
    steps.push_back([](TrackingData&, const TrackingData&, Date) { return false; });
    auto tracker = makeTracker();
    EXPECT_EQ(tracker->data().presetsInstalled, true);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(TrackerConstruction, FailedLaunchSaveRefusesEveryLaterChange)
{
    steps.push_back([](TrackingData& working, const TrackingData&, Date) {
        working.onboarded = true;
        return true;
    });
    fileSystem.failAt = Step::replace;
    auto tracker = makeTracker();
    EXPECT_TRUE(tracker->readFailed());
    EXPECT_EQ(tracker->failure(), QStringLiteral("PLOMVEX couldn’t open its local log. ")
                                      + test::FailingFileSystem::failureText(Step::replace));
    EXPECT_EQ(tracker->data().onboarded, true); // the constructed record stays published
    EXPECT_FALSE(QFile::exists(dataFile));

    fileSystem.failAt = Step::none;
    EXPECT_FALSE(tracker->updateOnboarded());
    EXPECT_EQ(tracker->failure(), QStringLiteral("Relaunch PLOMVEX after restoring access to its local log."));
    EXPECT_FALSE(QFile::exists(dataFile));
}

// Every operation that changes the record, so a refusal can be checked for each.
const std::vector<std::pair<const char*, std::function<bool(Tracker&)>>>& everyUpdate()
{
    static const std::vector<std::pair<const char*, std::function<bool(Tracker&)>>> operations = {
        {"update", [](Tracker& t) { return t.update([](TrackingData& d) { d.onboarded = true; }); }},
        {"updateClearingPause", [](Tracker& t) { return t.updateClearingPause(); }},
        {"updatePreferences", [](Tracker& t) { return t.updatePreferences(AccountabilityPreferences{}); }},
        {"updateOnboarded", [](Tracker& t) { return t.updateOnboarded(); }},
        {"updateSchoolSite", [](Tracker& t) { return t.updateSchoolSite(48.1, 11.5); }},
        {"updateLinkedWellness", [](Tracker& t) { return t.updateLinkedWellness({}); }},
        {"updateFloatingPreferences", [](Tracker& t) { return t.updateFloatingPreferences(FloatingPreferences{}); }},
        {"updateFocusBlocker", [](Tracker& t) { return t.updateFocusBlocker(test::blocker()); }},
        {"updateHomeMusicEnabled", [](Tracker& t) { return t.updateHomeMusicEnabled(true); }},
        {"updateHomeAppearance", [](Tracker& t) { return t.updateHomeAppearance(HomeAppearance{}); }},
        {"updateClearingHomeWallpaperID", [](Tracker& t) { return t.updateClearingHomeWallpaperID(); }},
        {"updateWorkItemDetails", [](Tracker& t) { return t.updateWorkItemDetails(0, "Study", std::nullopt, std::nullopt); }},
        {"updateDesktopClockEnabled", [](Tracker& t) { return t.updateDesktopClockEnabled(true); }},
        {"updateActivityEnabled", [](Tracker& t) { return t.updateActivityEnabled(false); }},
        {"updateLocationEnabled", [](Tracker& t) { return t.updateLocationEnabled(true); }},
        {"updateClearingSchoolSite", [](Tracker& t) { return t.updateClearingSchoolSite(); }},
        {"updateOverlayEnabled", [](Tracker& t) { return t.updateOverlayEnabled(false); }},
        {"updateDesktopClockQuotes", [](Tracker& t) { return t.updateDesktopClockQuotes(false); }},
        {"updateCheckInPhoneLikely", [](Tracker& t) { return t.updateCheckInPhoneLikely(true); }},
        {"updateHomeDisplayName", [](Tracker& t) { return t.updateHomeDisplayName("Ana"); }},
        {"updateAccentName", [](Tracker& t) { return t.updateAccentName(AccentChoice::mint); }},
        {"updateContextPromptsEnabled", [](Tracker& t) { return t.updateContextPromptsEnabled(false); }},
    };
    return operations;
}

TEST_F(TrackerConstruction, FailedLoadLeavesTheFileUntouchedAndRefusesEveryChange)
{
    struct Case {
        const char* name;
        QByteArray bytes; // null: a folder at the path
    };
    const Case cases[] = {
        {"zero bytes", QByteArray("")},
        {"folder", QByteArray()},
        {"not JSON", "{items"},
        {"missing completed", R"({"items":[]})"},
        {"unknown enumeration", R"({"items":[],"completed":[],"pausedReason":"Paused for tea"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(QFileInfo(dataFile).absolutePath());
        QFile::remove(dataFile);
        QDir().rmdir(dataFile);
        if (c.bytes.isNull()) {
            QDir().mkpath(dataFile);
        } else {
            QFile file(dataFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        const QByteArray before = fileBytes();
        bool stepRan = false;
        steps = {[&](TrackingData&, const TrackingData&, Date) { return stepRan = true; }};

        auto tracker = makeTracker();
        EXPECT_TRUE(tracker->readFailed());
        ASSERT_TRUE(tracker->failure());
        EXPECT_TRUE(tracker->failure()->startsWith(QStringLiteral("PLOMVEX couldn’t open its local log. ")));
        EXPECT_GT(tracker->failure()->size(), 40);
        EXPECT_EQ(tracker->data(), TrackingData{});
        EXPECT_FALSE(stepRan);

        int failureSignals = 0;
        QObject::connect(tracker.get(), &Tracker::failureChanged, [&] { ++failureSignals; });
        for (const auto& [name, operation] : everyUpdate()) {
            EXPECT_FALSE(operation(*tracker)) << name;
            EXPECT_EQ(tracker->failure(), QStringLiteral("Relaunch PLOMVEX after restoring access to its local log."))
                << name;
        }
        EXPECT_EQ(failureSignals, int(everyUpdate().size())); // published again on every refusal
        EXPECT_EQ(tracker->data(), TrackingData{});
        EXPECT_EQ(fileBytes(), before);
        EXPECT_TRUE(leaseCalls.empty());
    }
}

TEST_F(TrackerUpdate, CommittedChangeIsSavedThenPublished)
{
    auto tracker = makeTracker();
    int published = 0;
    QObject::connect(tracker.get(), &Tracker::dataChanged, [&] {
        ++published;
        EXPECT_EQ(loadTrackingData(dataFile).value(), tracker->data()); // on disk before observers hear
    });
    EXPECT_TRUE(tracker->update([](TrackingData& d) { d.homeDisplayName = QStringLiteral("Ana"); }));
    EXPECT_EQ(published, 1);
    EXPECT_EQ(tracker->data().homeDisplayName, QStringLiteral("Ana"));
    EXPECT_EQ(QFileInfo(dataFile).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(TrackerUpdate, FailedSaveKeepsRecordCachesAndFile)
{
    const WorkItem study = item("Study");
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.items.push_back(study);
        d.active = session(study, kStart - 600);
    }));
    const TrackingData committed = tracker->data();
    const QByteArray bytes = fileBytes();
    const Report cached = tracker->report(ReportPeriod::week);
    tracker->setNow(kStart + 5); // same bucket: the cached report is served

    for (Step step : {Step::createFolders, Step::createTemporaryFile, Step::writeAll, Step::syncFile, Step::replace}) {
        fileSystem.failAt = step;
        EXPECT_FALSE(tracker->update([](TrackingData& d) { d.onboarded = true; })) << int(step);
        EXPECT_EQ(tracker->failure(), QStringLiteral("PLOMVEX couldn’t save your change. ")
                                          + test::FailingFileSystem::failureText(step));
        EXPECT_EQ(tracker->data(), committed);
        EXPECT_EQ(fileBytes(), bytes);
        EXPECT_EQ(tracker->report(ReportPeriod::week), cached);
    }

    fileSystem.failAt = Step::none;
    ASSERT_TRUE(tracker->update([](TrackingData& d) { d.onboarded = true; }));
    EXPECT_FALSE(tracker->failure());
    EXPECT_EQ(tracker->report(ReportPeriod::week).total, cached.total + 5); // caches were cleared
}

// Copies of the record share their stored sessions: a change to one session reaches the
// working copy only, and an earlier copy keeps what it had after the change is published.
TEST_F(TrackerUpdate, AChangedStoredSessionReachesOnlyTheWorkingCopy)
{
    const WorkItem study = item("Study");
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.items.push_back(study);
        for (Date start : {kStart - 7200, kStart - 3600}) {
            Session done = session(study, start);
            done.end = start + 1800;
            d.completed.push_back(done);
        }
    }));
    const TrackingData earlier = tracker->data();
    const std::vector<Session> sessions(earlier.completed.begin(), earlier.completed.end());
    const auto editFirst = [&](TrackingData& d) {
        d.completed[0].end = kStart - 7200 + 60;
        d.completed.push_back(session(study, kStart - 60));
    };

    fileSystem.failAt = Step::writeAll;
    EXPECT_FALSE(tracker->update(editFirst));
    EXPECT_EQ(std::vector<Session>(tracker->data().completed.begin(), tracker->data().completed.end()), sessions);

    fileSystem.failAt = Step::none;
    ASSERT_TRUE(tracker->update(editFirst));
    EXPECT_EQ(tracker->data().completed[0].end, kStart - 7200 + 60);
    EXPECT_EQ(tracker->data().completed.size(), 3u);
    EXPECT_EQ(std::vector<Session>(earlier.completed.begin(), earlier.completed.end()), sessions);
    EXPECT_EQ(loadTrackingData(dataFile).value(), tracker->data());
}

// Saves reuse the texts of sessions saved before: every save must still write exactly what
// a full encoding of the published record gives, also after a change to the history failed
// to save, and a failed save leaves record and file as they were.
TEST_F(TrackerUpdate, EverySaveWritesTheRecordAsAFullEncodingWould)
{
    const WorkItem study = item("Study");
    auto tracker = makeTracker();
    const auto closed = [&](Date start) {
        Session done = session(study, start);
        done.end = start + 300;
        done.endReason = EndReason::switched;
        return done;
    };
    struct Change {
        const char* what;
        std::function<void(TrackingData&)> change;
        Step failAt = Step::none;
    };
    const Change changes[] = {
        {"history started", [&](TrackingData& d) {
             d.items.push_back(study);
             for (Date start : {kStart - 9000, kStart - 8000, kStart - 7000})
                 d.completed.push_back(closed(start));
             d.active = session(study, kStart - 600);
         }},
        {"heartbeat", [](TrackingData& d) { d.active->lastObservedAt = kStart; }},
        {"session added", [&](TrackingData& d) { d.completed.push_back(closed(kStart - 6000)); }},
        {"unsaved edit", [](TrackingData& d) { d.completed[1].end = kStart - 7900; }, Step::writeAll},
        {"heartbeat after the failure", [](TrackingData& d) { d.active->lastObservedAt = kStart + 15; }},
        {"unsaved removal", [](TrackingData& d) { d.completed.erase(d.completed.begin()); }, Step::replace},
        {"edit in place", [](TrackingData& d) { d.completed[1].end = kStart - 7950; }},
        {"removal", [](TrackingData& d) { d.completed.erase(d.completed.begin()); }},
        {"history emptied", [](TrackingData& d) { d.completed.clear(); }},
    };
    for (const Change& c : changes) {
        const TrackingData before = tracker->data();
        const QByteArray bytesBefore = fileBytes();
        fileSystem.failAt = c.failAt;
        const bool saved = tracker->update(c.change);
        EXPECT_EQ(saved, c.failAt == Step::none) << c.what;
        if (!saved) {
            EXPECT_EQ(tracker->data(), before) << c.what;
            EXPECT_EQ(fileBytes(), bytesBefore) << c.what;
        }
        EXPECT_EQ(fileBytes().toStdString(), encodeTrackingData(tracker->data()).value()) << c.what;
    }
}

// The home page asks on every tick: its figures are computed once per ten-second bucket
// of the clock, and again after every committed change.
TEST_F(TrackerUpdate, HomeFiguresAreCachedPerClockBucketUntilAChange)
{
    const WorkItem study = test::makeItem("Study", WorkGroup::school);
    auto tracker = makeTracker();
    WeeklyGoal goal;
    goal.id = QUuid::createUuid();
    goal.scope.itemID = study.id;
    goal.targetHours = 10;
    goal.basis = GoalBasis::counted;
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.items.push_back(study);
        d.active = session(study, kStart - 600);
        d.weeklyGoals = std::vector<WeeklyGoal>{goal};
    }));
    const auto figures = [&] {
        return std::pair{tracker->homeMetrics().thisWeek, tracker->homeGoalProgress().value().credited};
    };
    tracker->setNow(kStart);
    EXPECT_EQ(figures(), (std::pair{600.0, 600.0}));
    tracker->setNow(kStart + 5);
    EXPECT_EQ(figures(), (std::pair{600.0, 600.0})) << "the same bucket";
    ASSERT_TRUE(tracker->update([](TrackingData& d) { d.onboarded = true; }));
    EXPECT_EQ(figures(), (std::pair{605.0, 605.0})) << "a change clears both";
    tracker->setNow(kStart + 10);
    EXPECT_EQ(figures(), (std::pair{610.0, 610.0})) << "the next bucket";
}

// The views refreshed every second read today's sessions from the Tracker: what it keeps
// must always be what a fresh look at the current record gives, after every kind of change
// to the history and when the day (the asked start) moves on.
TEST_F(TrackerUpdate, RecentSessionsFollowEveryChangeOfTheHistory)
{
    const WorkItem study = item("Study");
    const Date today = kStart - 5 * test::kHour;
    const Date yesterday = today - 24 * test::kHour;
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        d.items.push_back(study);
        test::addSession(d, study, yesterday - 3 * test::kHour, yesterday - 2 * test::kHour);
        test::addSession(d, study, yesterday + test::kHour, yesterday + 2 * test::kHour);
        test::addSession(d, study, today - test::kHour, today + test::kHour);
    }));

    struct Step {
        const char* what;
        Tracker::Change change;
    };
    const Step steps[] = {
        {"a session added", [&](TrackingData& d) { test::addSession(d, study, today + 2 * test::kHour, today + 3 * test::kHour); }},
        {"an old session's end moved into today", [&](TrackingData& d) { d.completed[1].end = today + 30 * test::kMinute; }},
        {"a session removed", [&](TrackingData& d) { d.completed.erase(d.completed.begin() + 2); }},
        {"a session's end moved back", [&](TrackingData& d) { d.completed.back().end = today - test::kMinute; }},
        {"the history replaced", [&](TrackingData& d) { d.completed = SharedList<Session>{test::makeSession(study, today, std::nullopt)}; }},
        {"nothing of the history changed", [](TrackingData& d) { d.onboarded = true; }},
    };
    const auto fresh = [&](Date from) { return sessionsEndingSince(tracker->data().completed, from); };
    for (const Step& step : steps) {
        for (const Date from : {today, yesterday, today}) // yesterday's start, then today's again
            tracker->completedEndingSince(from);
        ASSERT_TRUE(tracker->update(step.change)) << step.what;
        for (const Date from : {today, today, yesterday, today - test::kMinute, yesterday, today})
            EXPECT_EQ(tracker->completedEndingSince(from), fresh(from)) << step.what;
    }
}

TEST_F(TrackerUpdate, CommittedChangeClearsAFailureSetElsewhere)
{
    auto tracker = makeTracker();
    tracker->setFailure(QStringLiteral("A work item already has that name."));
    EXPECT_TRUE(tracker->update([](TrackingData&) {}));
    EXPECT_FALSE(tracker->failure());
}

TEST_F(TrackerUpdate, LeaseIsRewrittenOnlyWhenASessionStartsOrEndsOrTheBlockerChanges)
{
    const WorkItem a = item("Study");
    const WorkItem b = item("Admin");
    const FocusBlockerPreferences blocker = test::blocker({"a.com", "b.com"});
    FocusBlockerPreferences reordered = blocker;
    reordered.customDomains = {"b.com", "a.com"};

    struct Case {
        const char* name;
        std::function<void(TrackingData&)> before;
        std::function<void(TrackingData&)> change;
        bool rewrites;
    };
    const Case cases[] = {
        {"clock in from nothing", [](TrackingData&) {}, [&](TrackingData& d) { d.active = session(a, kStart); }, true},
        {"clock out", [&](TrackingData& d) { d.active = session(a, kStart); }, [](TrackingData& d) { d.active.reset(); }, true},
        {"switch between sessions", [&](TrackingData& d) { d.active = session(a, kStart); },
         [&](TrackingData& d) { d.active = session(b, kStart + 60); }, false},
        {"edit the active session", [&](TrackingData& d) { d.active = session(a, kStart); },
         [](TrackingData& d) { d.active->lastObservedAt = kStart + 30; }, false},
        {"equal blocker preferences", [&](TrackingData& d) { d.focusBlocker = blocker; },
         [&](TrackingData& d) { d.focusBlocker = blocker; }, false},
        {"reordered domains", [&](TrackingData& d) { d.focusBlocker = blocker; },
         [&](TrackingData& d) { d.focusBlocker = reordered; }, true},
        {"absent to present", [](TrackingData&) {}, [](TrackingData& d) { d.focusBlocker = FocusBlockerPreferences{}; }, true},
        {"present to absent", [](TrackingData& d) { d.focusBlocker = FocusBlockerPreferences{}; },
         [](TrackingData& d) { d.focusBlocker.reset(); }, true},
        {"unrelated change", [](TrackingData&) {}, [](TrackingData& d) { d.onboarded = true; }, false},
    };
    for (const Case& c : cases) {
        QFile::remove(dataFile);
        auto tracker = makeTracker();
        ASSERT_TRUE(tracker->update(c.before)) << c.name;
        leaseCalls.clear();
        ASSERT_TRUE(tracker->update(c.change)) << c.name;
        EXPECT_EQ(leaseCalls.size(), c.rewrites ? 1u : 0u) << c.name;
    }
}

TEST_F(TrackerUpdate, LeaseIsNotTouchedWhenTheSaveFails)
{
    auto tracker = makeTracker();
    fileSystem.failAt = Step::writeAll;
    EXPECT_FALSE(tracker->update([&](TrackingData& d) { d.active = session(item("Study"), kStart); }));
    EXPECT_TRUE(leaseCalls.empty());
}

class FocusBlockerState : public test::TrackerTest {};

TEST_F(FocusBlockerState, PublishesPreferencesOnlyDuringASession)
{
    const FocusBlockerPreferences blocker = test::blocker({"x.org"});
    struct Case {
        const char* name;
        std::function<void(TrackingData&)> state;
        bool terminating;
        std::optional<FocusBlockerPreferences> expected;
    };
    const Case cases[] = {
        {"no session", [&](TrackingData& d) { d.focusBlocker = blocker; }, false, std::nullopt},
        {"session", [&](TrackingData& d) {
             d.focusBlocker = blocker;
             d.active = session(item("Study"), kStart);
         }, false, blocker},
        {"session, blocker never set", [&](TrackingData& d) { d.active = session(item("Study"), kStart); }, false,
         FocusBlockerPreferences{}},
        {"terminating", [&](TrackingData& d) {
             d.focusBlocker = blocker;
             d.active = session(item("Study"), kStart);
         }, true, std::nullopt},
    };
    for (const Case& c : cases) {
        QFile::remove(dataFile);
        auto tracker = makeTracker();
        ASSERT_TRUE(tracker->update(c.state));
        leaseCalls.clear();
        clock.setUptime(8000);
        tracker->writeFocusBlockerState(c.terminating);
        ASSERT_EQ(leaseCalls.size(), 1u) << c.name;
        EXPECT_EQ(leaseCalls[0].preferences, c.expected) << c.name;
        EXPECT_EQ(leaseCalls[0].directory, dir.file("PLOMVEX")) << c.name;
        EXPECT_EQ(leaseCalls[0].uptime, 8000) << c.name;
    }
}

TEST_F(FocusBlockerState, OtherDataFileLeavesTheLeaseAlone)
{
    defaultFile = dir.file("elsewhere/PLOMVEX/tracking.json");
    leaseResult = Status::failure("disk full");
    auto tracker = makeTracker();
    ASSERT_TRUE(tracker->update([&](TrackingData& d) { d.active = session(item("Study"), kStart); }));
    tracker->writeFocusBlockerState(false);
    tracker->writeFocusBlockerState(true);
    EXPECT_TRUE(leaseCalls.empty());
    EXPECT_FALSE(tracker->focusBlockerError());
}

TEST_F(FocusBlockerState, DefaultFileComparesInStandardForm)
{
    defaultFile = dir.file("PLOMVEX/../PLOMVEX//tracking.json");
    auto tracker = makeTracker();
    tracker->writeFocusBlockerState(false);
    EXPECT_EQ(leaseCalls.size(), 1u);
}

TEST_F(FocusBlockerState, RepeatedFailureIsPublishedOnceAndSuccessClearsIt)
{
    auto tracker = makeTracker();
    int notices = 0;
    QObject::connect(tracker.get(), &Tracker::focusBlockerErrorChanged, [&] { ++notices; });

    leaseResult = Status::failure("No space left on device.");
    tracker->writeFocusBlockerState(false);
    tracker->writeFocusBlockerState(false);
    EXPECT_EQ(tracker->focusBlockerError(),
              QStringLiteral("Browser blocker couldn’t update its local state. No space left on device."));
    EXPECT_EQ(notices, 1);

    leaseResult = Status::failure("Permission denied.");
    tracker->writeFocusBlockerState(false);
    EXPECT_EQ(notices, 2);

    leaseResult = Status::success();
    tracker->writeFocusBlockerState(false);
    tracker->writeFocusBlockerState(false);
    EXPECT_FALSE(tracker->focusBlockerError());
    EXPECT_EQ(notices, 3);
}

TEST_F(FocusBlockerState, LeaseFailureDoesNotFailTheUpdate)
{
    leaseResult = Status::failure("No space left on device.");
    auto tracker = makeTracker();
    EXPECT_TRUE(tracker->update([&](TrackingData& d) { d.active = session(item("Study"), kStart); }));
    EXPECT_FALSE(tracker->failure());
    EXPECT_TRUE(tracker->focusBlockerError());
}

} // namespace
} // namespace plomvex
