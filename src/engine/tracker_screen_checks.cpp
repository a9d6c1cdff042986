#include "engine/tracker.h"

#include "checks/camera/capture_library.h"

#include "checks/screen/context_phrases.h"
#include "checks/screen/screen_match_timing.h"
#include "checks/verification.h"
#include "engine/activity_sampling.h"
#include "engine/check_in_changes.h"
#include "platform/threads/qt_delayed_calls.h"
#include "platform/screen/screen_frames.h"
#include "platform/system_log.h"
#include "platform/task_title_model.h"

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <limits>

namespace plomvex {

namespace {
// A manual switch keeps automatic switching away this long.
constexpr double kManualSwitchQuietSeconds = 30;
// Another item must be seen this long before the session switches to it.
constexpr double kCandidateConfirmSeconds = 8;
// An image check's match lets inferred time be credited this long.
constexpr double kImageMatchWindowSeconds = 90;
// Forced retention after a save runs at most this often.
constexpr double kRetentionAfterSaveInterval = 60;

const QString kContextMatched = QStringLiteral("Context matched · inferred when recent input is present");
const QString kContextUnverified = QStringLiteral("Context unverified · work may still be in progress");

class NoTaskTitleModel final : public TaskTitleModel {
public:
    bool isAvailable() const override { return false; }
    void respond(const QString&, const QString&, Answer answer) override
    {
        answer(Outcome<QString>::failure(QStringLiteral("No on-device language model is available.")));
    }
};

class NoSystemLog final : public SystemLog {
public:
    void info(const QString&) override {}
};

} // namespace

ScreenFrames& Tracker::screenFrames()
{
    if (!screenFrames_)
        screenFrames_ = std::make_unique<ScreenFrames>(environment_.screenCapture, environment_.textRecognizer);
    return *screenFrames_;
}

TaskTitleModel& Tracker::taskTitleModel()
{
    if (environment_.taskTitleModel)
        return *environment_.taskTitleModel;
    if (!ownTaskTitleModel_)
        ownTaskTitleModel_ = std::make_unique<NoTaskTitleModel>();
    return *ownTaskTitleModel_;
}

SystemLog& Tracker::screenLog()
{
    if (environment_.screenLog)
        return *environment_.screenLog;
    if (!ownScreenLog_)
        ownScreenLog_ = std::make_unique<NoSystemLog>();
    return *ownScreenLog_;
}

DelayedCalls& Tracker::delayedCalls()
{
    if (environment_.delayedCalls)
        return *environment_.delayedCalls;
    if (!ownDelayedCalls_)
        ownDelayedCalls_ = std::make_unique<QtDelayedCalls>();
    return *ownDelayedCalls_;
}

void Tracker::setSessionLocked(bool locked) { sessionLocked_ = locked; }

std::optional<ApplicationInfo> Tracker::frontApplication() { return foregroundApps().frontApplication(); }

std::optional<ActivitySnapshot> Tracker::freshFrontSnapshot()
{
    constexpr double kNoInput = std::numeric_limits<double>::infinity();
    return captureActivitySnapshot(foregroundApps(), inputEvents(), QStringList(), kNoInput, kNoInput);
}

void Tracker::noteOutsideFront()
{
    if (std::optional<ActivitySnapshot> front = freshFrontSnapshot(); front && front->observesForeground)
        notedOutside_ = ExternalSample {clock().uptime(), std::move(*front), false};
}

std::optional<ActivitySnapshot> Tracker::recentOutsideFront(double within) const
{
    const ExternalSample* latest = nullptr;
    for (const std::optional<ExternalSample>* seen : {&lastExternal_, &notedOutside_}) {
        if (*seen && (!latest || (*seen)->uptime >= latest->uptime))
            latest = &**seen;
    }
    if (!latest || clock().uptime() - latest->uptime > within)
        return std::nullopt;
    return latest->snapshot;
}

QString Tracker::contextPhrases(const WorkItem& item) const { return plomvex::contextPhrases(data_, item); }

ContextCandidate Tracker::contextCandidate(const WorkItem& item) const
{
    return plomvex::contextCandidate(data_, item);
}

std::vector<ContextCandidate> Tracker::contextCandidates() const { return plomvex::contextCandidates(data_); }

void Tracker::applyScreenCheck(ScreenVerdict verdict, std::optional<QUuid> suggested, const QUuid& sessionID,
                               const ActivitySnapshot& snapshot, Date now)
{
    if (!data_.active || data_.active->id != sessionID || paperModeActive_)
        return;
    publishScreenVerdict(verdict);
    const AccountabilityPreferences prefs = accountabilityPreferences();

    if (isMatch(verdict)) {
        screenMatch_ = ScreenMatch{sessionID, snapshot.pid, now + screenMatchWindowSeconds(prefs)};
    } else {
        screenMatch_.reset();
        if (verdict == ScreenVerdict::meeting || verdict == ScreenVerdict::voice) {
            visualActivity_ = VisualActivity{snapshot.pid, now};
            // A meeting or voice session on screen answers a check-in still open.
            if (data_.checkIn && now <= data_.checkIn->deadline
                && update([now](TrackingData& d) { resolveCheckIn(d, now, now); })) {
                confirmedInputAt_ = now;
                verification().cancelInactivityCheck();
            }
            switchCandidate_.reset();
            return;
        }
    }
    if (visualActivity_ && visualActivity_->pid == snapshot.pid)
        visualActivity_.reset();

    if (verdict != ScreenVerdict::different || !suggested) {
        switchCandidate_.reset();
        return;
    }
    const bool itemExists = std::any_of(data_.items.cbegin(), data_.items.cend(),
                                        [&](const WorkItem& item) { return item.id == *suggested; });
    if (!itemExists || data_.checkIn) {
        switchCandidate_.reset();
        return;
    }
    const bool automatic = switchesAutomatically(prefs);
    if (switchCandidate_ && switchCandidate_->item == *suggested && switchCandidate_->pid == snapshot.pid
        && now - switchCandidate_->last <= switchCandidateStalenessSeconds(prefs)) {
        switchCandidate_->last = now;
        if (automatic && now - lastManualSwitch_ >= kManualSwitchQuietSeconds && !quietWork_
            && now - switchCandidate_->since >= kCandidateConfirmSeconds) {
            startWork(*suggested, now, true);
            return;
        }
    } else {
        switchCandidate_ = SwitchCandidate{*suggested, snapshot.pid, now, now};
    }
    // With automatic switching a later check switches once the candidate is old enough.
    if (automatic && !quietWork_)
        return;
    askAboutScreenContent(*suggested, sessionID, snapshot.appID, snapshot.app);
}

void Tracker::recordContextMatch(bool matched, const QUuid& sessionID, std::optional<std::int32_t> pid)
{
    if (!accountabilityPreferences().screenChecks)
        return;
    if (!data_.active || data_.active->id != sessionID)
        return;
    if (matched && pid) {
        screenMatch_ = ScreenMatch{sessionID, *pid, clock().now() + kImageMatchWindowSeconds};
        setCaptureStatus(kContextMatched);
        return;
    }
    screenMatch_.reset();
    setCaptureStatus(matched ? kContextMatched : kContextUnverified);
}

void Tracker::saveCapture(const FrameHandle& frame, CaptureKind kind, std::optional<ScreenFrameRole> role)
{
    const AccountabilityPreferences prefs = accountabilityPreferences();
    if (!(kind == CaptureKind::screen ? savesScreenSamples(prefs) : savesCameraSamples(prefs)))
        return;
    const Date now = clock().now();
    const Outcome<QByteArray> jpeg = ScreenFrames::encodeJpegThumbnail(
        frame, CaptureLibrary::kThumbnailLongestSide, CaptureLibrary::kThumbnailQuality);
    const Status saved = jpeg ? CaptureLibrary::besideDataFile(file_).save(jpeg.value(), kind, now, role,
                                    *environment_.fileSystem)
                              : Status::failure(jpeg.error());
    if (!saved) {
        setCaptureLibraryError(QStringLiteral("Couldn’t save the capture. ") + saved.error());
        return;
    }
    if (now - lastCaptureCleanup_ >= kRetentionAfterSaveInterval)
        applyCaptureRetention(true);
    ++captureLibraryRevision_;
    emit captureLibraryRevisionChanged();
}

void Tracker::setLastScreenCheck(const ScreenCheckSummary& summary)
{
    lastScreenCheck_ = summary;
    emit lastScreenCheckChanged();
}

void Tracker::setScreenAccessAvailable(bool available)
{
    if (screenAccessAvailable_ == available)
        return;
    screenAccessAvailable_ = available;
    emit screenAccessAvailableChanged();
}

void Tracker::changeScreenMeter(const std::function<void(CaptureMeter&)>& change)
{
    change(screenMeter_);
    emit screenMeterChanged();
}

} // namespace plomvex
