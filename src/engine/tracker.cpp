#include "engine/tracker.h"

#include "platform/motion_setting.h"

#include "engine/data_file.h"
#include "engine/evidence.h"
#include "model/json_coding.h"
#include "model/work_evidence.h"

#include <QFileInfo>
#include <QTimer>

#include <cmath>

namespace plomvex {

Tracker::Tracker(TrackerEnvironment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)), file_(environment_.dataFile)
{
    now_ = environment_.clock.now();
    if (environment_.motionSetting)
        connect(environment_.motionSetting, &MotionSetting::changed, this, &Tracker::reduceMotionChanged);
    construct();
}

void Tracker::construct()
{
    Outcome<TrackingData> loaded = loadTrackingData(file_);
    if (!loaded) {
        // Nothing of a file that cannot be read is used, and it is never written over.
        readFailed_ = true;
        setFailure(QString::fromUtf8(kOpenFailurePrefix) + loaded.error());
        return;
    }

    TrackingData working = loaded.value();
    const Date launchDate = environment_.clock.now();
    bool changed = false;
    for (const ConstructionStep& step : environment_.constructionSteps) {
        if (step(working, loaded.value(), launchDate))
            changed = true;
    }
    publishData(std::move(working));
    // Without kept texts the first save would encode the whole history at once.
    QTimer::singleShot(0, this, &Tracker::prepareSessionTexts);

    if (!changed)
        return;
    if (Status saved = saveTrackingData(data_, file_, *environment_.fileSystem, sessionTexts_); !saved) {
        readFailed_ = true;
        setFailure(QString::fromUtf8(kOpenFailurePrefix) + saved.error());
    }
}

void Tracker::prepareSessionTexts()
{
    if (!readFailed_ && plomvex::prepareSessionTexts(data_.completed, sessionTexts_, kSessionTextsPerSlice))
        QTimer::singleShot(0, this, &Tracker::prepareSessionTexts);
}

Date Tracker::effectiveNow() const
{
    if (data_.checkIn)
        return data_.checkIn->cutoff;
    return now_;
}

void Tracker::setNow(Date now)
{
    now_ = now;
    emit nowChanged();
}

void Tracker::setFailure(const QString& message)
{
    failure_ = message;
    emit failureChanged();
}

void Tracker::clearFailure()
{
    if (!failure_)
        return;
    failure_.reset();
    emit failureChanged();
}

bool Tracker::update(const Change& change)
{
    if (readFailed_) {
        setFailure(QString::fromUtf8(kRelaunchMessage));
        return false;
    }

    TrackingData working = data_;
    change(working);

    // Most changes leave the history alone (the periodic save of a running session above
    // all), so the saved texts of its sessions are written again as they are.
    if (Status saved = saveTrackingData(working, file_, *environment_.fileSystem, sessionTexts_); !saved) {
        setFailure(QString::fromUtf8(kSaveFailurePrefix) + saved.error());
        return false;
    }

    const bool rewriteLease = focusBlockerLeaseAffected(data_, working);
    clearCaches();
    publishData(std::move(working));
    if (rewriteLease)
        writeFocusBlockerState(false);
    clearFailure();
    return true;
}

void Tracker::publishData(TrackingData data)
{
    data_ = std::move(data);
    recentSessions_.reset();
    emit dataChanged();
}

void Tracker::clearCaches()
{
    reportCache_.reset();
    homeCache_.reset();
    homeGoalCache_.reset();
}

namespace {

double timeBucket(Date date)
{
    return double(reportTimeBucket(date));
}

} // namespace

Report Tracker::report(ReportPeriod period)
{
    const Date at = effectiveNow();
    const double bucket = timeBucket(at);
    if (reportCache_ && reportCache_->period == period && reportCache_->bucket == bucket)
        return reportCache_->report;
    TrackingData folded = data_;
    foldPendingEngagement(folded);
    reportCache_ = ReportCache{period, bucket, makeReport(folded, period, at, Calendar::system())};
    return reportCache_->report;
}

const std::vector<const Session*>& Tracker::completedEndingSince(Date from)
{
    if (!recentSessions_ || recentSessions_->from != from)
        recentSessions_ = RecentSessions{from, sessionsEndingSince(data_.completed, from)};
    return recentSessions_->sessions;
}

HomeMetrics Tracker::homeMetrics()
{
    const double bucket = timeBucket(now_);
    if (homeCache_ && homeCache_->bucket == bucket)
        return homeCache_->metrics;
    homeCache_ = HomeCache{bucket, makeHomeMetrics(data_, now_, effectiveNow(), Calendar::system())};
    return homeCache_->metrics;
}

std::optional<HomeGoalProgress> Tracker::homeGoalProgress()
{
    const std::optional<WeeklyGoal> goal = shownHomeGoal(data_);
    if (!goal)
        return std::nullopt;
    const Date clockNow = effectiveNow();
    const double bucket = timeBucket(clockNow);
    if (homeGoalCache_ && homeGoalCache_->goalID == goal->id && homeGoalCache_->bucket == bucket)
        return homeGoalCache_->progress;
    TrackingData folded = data_;
    foldPendingEngagement(folded);
    homeGoalCache_ = HomeGoalCache{goal->id, bucket,
                                   plomvex::homeGoalProgress(*goal, folded, now_, clockNow, Calendar::system())};
    return homeGoalCache_->progress;
}

void Tracker::foldPendingEngagement(TrackingData& data) const
{
    if (!data.active || !hasPendingEngagement(pendingEngagement_, pendingInferred_))
        return;
    foldEngagementInto(*data.active, pendingEngagement_, pendingInferred_);
}

namespace {

bool sameBlockerPreferences(const std::optional<FocusBlockerPreferences>& a,
                            const std::optional<FocusBlockerPreferences>& b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->enabled == b->enabled && a->adult == b->adult && a->youtube == b->youtube
        && a->tiktok == b->tiktok && a->social == b->social && a->customDomains == b->customDomains;
}

} // namespace

bool focusBlockerLeaseAffected(const TrackingData& before, const TrackingData& after)
{
    // The lease carries the preferences only while a session runs, so only whether one
    // runs matters, not which.
    if (before.active.has_value() != after.active.has_value())
        return true;
    return !sameBlockerPreferences(before.focusBlocker, after.focusBlocker);
}

void Tracker::writeFocusBlockerState(bool terminating)
{
    if (!sameFilePath(file_, environment_.defaultDataFile))
        return;

    std::optional<FocusBlockerPreferences> preferences;
    if (!terminating && data_.active)
        preferences = effectiveFocusBlockerPreferences(data_.focusBlocker);

    const Status written = environment_.writeLease(preferences, QFileInfo(file_).absolutePath(),
                                                   environment_.clock.uptime());
    if (written)
        setFocusBlockerError(std::nullopt);
    else
        setFocusBlockerError(QString::fromUtf8(kFocusBlockerFailurePrefix) + written.error());
}

void Tracker::setFocusBlockerError(std::optional<QString> error)
{
    // Observers hear only of a new text, not of the same failure repeating.
    if (focusBlockerError_ == error)
        return;
    focusBlockerError_ = std::move(error);
    emit focusBlockerErrorChanged();
}

} // namespace plomvex
