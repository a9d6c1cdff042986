#pragma once

#include "blocker/focus_blocker_lease.h"
#include "engine/accent_choice.h"
#include "engine/atomic_file.h"
#include "engine/construction_steps.h"
#include "engine/data_file_location.h"
#include "model/goal_progress.h"
#include "model/outcome.h"
#include "model/period_report.h"
#include "model/tracking_data.h"
#include "platform/clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace plomvex {

// Writes or removes the blocker lease in `directory` (see writeFocusBlockerLease).
using FocusBlockerLeaseWriter = std::function<Status(
    const std::optional<FocusBlockerPreferences>& preferences, const QString& directory, double uptimeNow)>;

// What the Tracker is built with. Tests replace the file system, the lease writer and
// the construction steps.
struct TrackerEnvironment {
    Clock& clock;
    QString dataFile;                                   // chosen once: chooseDataFile
    QString defaultDataFile = defaultDataFileURL();     // the lease is kept only for this one
    FocusBlockerLeaseWriter writeLease = writeFocusBlockerLease;
    std::vector<ConstructionStep> constructionSteps = launchConstructionSteps();
    FileSystemSteps* fileSystem = &realFileSystem();
};

// User-visible failure texts of the data file.
inline constexpr const char* kOpenFailurePrefix = "PLOMVEX couldn’t open its local log. ";
inline constexpr const char* kSaveFailurePrefix = "PLOMVEX couldn’t save your change. ";
inline constexpr const char* kRelaunchMessage = "Relaunch PLOMVEX after restoring access to its local log.";
inline constexpr const char* kFocusBlockerFailurePrefix = "Browser blocker couldn’t update its local state. ";

// The one model object: owns the persisted record and publishes it and the transient
// state. Every change to the record goes through `update`. Main thread only.
class Tracker : public QObject {
    Q_OBJECT

public:
    using Change = std::function<void(TrackingData&)>;

    // Loads the data file and runs the construction steps; never fails. A file that
    // cannot be read leaves the Tracker read-failed until relaunch.
    explicit Tracker(TrackerEnvironment environment, QObject* parent = nullptr);

    // Published fields.
    const TrackingData& data() const { return data_; }
    const std::optional<QString>& failure() const { return failure_; }
    const std::optional<QString>& focusBlockerError() const { return focusBlockerError_; }
    Date now() const { return now_; }
    const Engagement& pendingEngagement() const { return pendingEngagement_; }

    // Stored fields read elsewhere.
    bool readFailed() const { return readFailed_; }
    const QString& file() const { return file_; }
    const std::vector<EvidenceSpan>& pendingInferred() const { return pendingInferred_; }
    Clock& clock() const { return environment_.clock; }

    // The current time of every running figure: a pending check-in's cutoff, else `now`.
    Date effectiveNow() const;

    void setNow(Date now);
    // Publishes a failure or refusal message (every time, also when it repeats).
    void setFailure(const QString& message);
    void clearFailure();

    // Applies `change` to a copy of the record, saves the copy and only then publishes
    // it. False when refused (read-failed) or when the save failed; `failure` says why.
    bool update(const Change& change);

    // Updates with one fixed change each.
    bool updateClearingPause();
    bool updatePreferences(const AccountabilityPreferences& preferences);
    bool updateOnboarded();
    bool updateSchoolSite(double latitude, double longitude);
    bool updateLinkedWellness(const std::vector<WellnessEntry>& entries);
    bool updateFloatingPreferences(const FloatingPreferences& preferences);
    bool updateFocusBlocker(const FocusBlockerPreferences& preferences);
    bool updateHomeMusicEnabled(bool enabled);
    bool updateHomeAppearance(const HomeAppearance& appearance);
    bool updateClearingHomeWallpaperID();
    // `index` must name an item of `items`; otherwise nothing is done and the result is false.
    bool updateWorkItemDetails(int index, const QString& name, std::optional<WorkGroup> group,
                               const std::optional<QString>& contextTerms);
    bool updateDesktopClockEnabled(bool enabled);
    bool updateActivityEnabled(bool enabled);
    bool updateLocationEnabled(bool enabled);
    bool updateClearingSchoolSite();
    bool updateOverlayEnabled(bool enabled);
    bool updateDesktopClockQuotes(bool enabled);
    bool updateCheckInPhoneLikely(bool phoneLikely);
    bool updateHomeDisplayName(const QString& name);
    bool updateAccentName(AccentChoice accent);
    bool updateContextPromptsEnabled(bool enabled);

    // Brings the blocker lease in line with `data` (removes it when `terminating`).
    // Only for the default data file. Failures go to `focusBlockerError`.
    void writeFocusBlockerState(bool terminating);

    // Derived reports, each computed at most once per ten-second bucket of the clock and
    // on the first request after a committed change.
    Report report(ReportPeriod period);
    HomeMetrics homeMetrics();
    std::optional<HomeGoalProgress> homeGoalProgress();

    // Adds the engagement and inferred evidence observed but not yet saved to the
    // active session of `data` (a copy being changed). The pending values stay.
    void foldPendingEngagement(TrackingData& data) const;

signals:
    void dataChanged();
    void failureChanged();
    void focusBlockerErrorChanged();
    void nowChanged();

private:
    void construct();
    void publishData(TrackingData data);
    void clearCaches();
    void setFocusBlockerError(std::optional<QString> error);

    TrackerEnvironment environment_;

    // Persisted state and its failure texts.
    TrackingData data_;
    std::optional<QString> failure_;
    std::optional<QString> focusBlockerError_;
    Date now_ = 0;
    bool readFailed_ = false;
    const QString file_;

    // Derived-result caches, keyed by a ten-second bucket of the clock.
    struct ReportCache {
        ReportPeriod period;
        double bucket;
        Report report;
    };
    struct HomeCache {
        double bucket;
        HomeMetrics metrics;
    };
    struct HomeGoalCache {
        QUuid goalID;
        double bucket;
        HomeGoalProgress progress;
    };
    std::optional<ReportCache> reportCache_;
    std::optional<HomeCache> homeCache_;
    std::optional<HomeGoalCache> homeGoalCache_;

    // Engagement gathered since the last save.
    Engagement pendingEngagement_;
    std::vector<EvidenceSpan> pendingInferred_;
};

// Whether the blocker lease has to be rewritten after `before` became `after`: a session
// started or ended, or the blocker preferences differ (absent against present counts;
// the domains compare in order). Replacing one active session by another does not count.
bool focusBlockerLeaseAffected(const TrackingData& before, const TrackingData& after);

} // namespace plomvex
