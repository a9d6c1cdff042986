#include "checks/verification.h"
#include "model/linux_wording.h"

#include "checks/camera/camera_probe.h"
#include "engine/tracker.h"

#include <algorithm>

namespace plomvex {
namespace {

// Recurring checks: 30 s unless set, never more often than every 15 s nor less than every 180 s.
constexpr double kDefaultCameraSeconds = 30;
constexpr std::int64_t kShortestCameraSeconds = 15;
constexpr std::int64_t kLongestCameraSeconds = 180;

const QString kPermissionUnavailable = QStringLiteral("Camera permission unavailable");
const QString kEndedWithSession = QStringLiteral("Camera check ended with the session");
const QString kMissedCheckInCameraRefused = shown(wording::kMissedCheckInCameraRefused);
const QString kRecurringCameraRefused = shown(wording::kRecurringCameraRefused);

std::optional<QUuid> activeSessionID(const Tracker& tracker)
{
    return tracker.data().active ? std::optional(tracker.data().active->id) : std::nullopt;
}

bool authorized(Tracker& tracker) { return tracker.camera().authorization() == Camera::Authorization::authorized; }

} // namespace

double cameraCheckInterval(std::optional<std::int64_t> seconds)
{
    if (!seconds)
        return kDefaultCameraSeconds;
    return double(std::clamp(*seconds, kShortestCameraSeconds, kLongestCameraSeconds));
}

void Verification::startProbe(bool checkPhone, bool checkPaper,
                              std::function<void(Outcome<CameraObservation>)> completion)
{
    const bool keepFrame = tracker->accountabilityPreferences().saveCameraSamples.value_or(false);
    camera = std::make_shared<CameraProbe>(
        CameraProbe::Services{tracker->camera(), tracker->frameAnalyzer(), tracker->analysisWorker(), tracker->clock(),
                              tracker->delayedCalls()},
        CameraProbe::Settings{.checkPhone = checkPhone, .checkPaper = checkPaper, .saveFrame = keepFrame}, std::move(completion));
    camera->start();
}

void Verification::countCameraFrames(int frames)
{
    const Date now = tracker->currentDate();
    tracker->changeCameraMeter([now, frames](CaptureMeter& meter) {
        meter.frames += frames;
        meter.lastFrame = now;
    });
}

void Verification::finishCameraCheck(const std::optional<QUuid>& token, const QString& status)
{
    if (cameraToken != token)
        return;
    cameraToken.reset();
    inactivityToken.reset();
    periodicToken.reset();
    paperToken.reset();
    // A probe that delivered its result has already let go of the device.
    camera.reset();
    if (tracker) {
        tracker->setCaptureBusy(false);
        tracker->setCaptureStatus(status);
    }
}

void Verification::cancelCameraCheck()
{
    if (!cameraToken)
        return;
    if (camera)
        camera->stop();
    finishCameraCheck(cameraToken, QStringLiteral("Camera check stopped"));
}

void Verification::cancelInactivityCheck()
{
    if (inactivityToken)
        cancelCameraCheck();
}

void Verification::stopPeriodicCameraCheck()
{
    cameraSession.reset();
    if (periodicToken)
        cancelCameraCheck();
}

void Verification::stopManualCameraCheck()
{
    if (!inactivityToken && !periodicToken && !paperToken)
        cancelCameraCheck();
}

void Verification::checkCameraNow()
{
    if (!tracker || !tracker->accountabilityPreferences().cameraChecks)
        return;
    if (tracker->captureBusy() || screenSuspended)
        return;
    const std::optional<QUuid> sessionID = activeSessionID(*tracker);
    const QUuid token = QUuid::createUuid();
    cameraToken = token;
    tracker->setCaptureBusy(true);
    tracker->setCaptureStatus(shown(wording::kCameraWaiting));
    switch (tracker->camera().authorization()) {
    case Camera::Authorization::authorized:
        startPresenceCheck(token, sessionID);
        return;
    case Camera::Authorization::notDetermined:
        tracker->camera().requestAccess([this, alive = lifetime(), token, sessionID](bool granted) {
            if (!alive.lock())
                return;
            refreshPermissions();
            if (granted)
                startPresenceCheck(token, sessionID);
            else
                finishCameraCheck(token, kPermissionUnavailable);
        });
        return;
    case Camera::Authorization::restricted:
    case Camera::Authorization::denied:
        finishCameraCheck(token, kPermissionUnavailable);
        return;
    }
}

void Verification::startPresenceCheck(const QUuid& token, const std::optional<QUuid>& sessionID)
{
    if (cameraToken != token)
        return; // replaced or stopped meanwhile
    if (!tracker || activeSessionID(*tracker) != sessionID || !tracker->accountabilityPreferences().cameraChecks) {
        finishCameraCheck(token, kEndedWithSession);
        return;
    }
    tracker->changeCameraMeter([](CaptureMeter& meter) { ++meter.attempts; });
    tracker->setCaptureStatus(QStringLiteral("Camera active · one-frame presence check"));
    startProbe(false, false, [this, alive = lifetime(), token](Outcome<CameraObservation> result) {
        if (alive.lock())
            applyPresenceResult(result, token);
    });
}

void Verification::applyPresenceResult(const Outcome<CameraObservation>& result, const QUuid& token)
{
    if (!result) {
        finishCameraCheck(token, result.error());
        return;
    }
    if (cameraToken != token || !tracker)
        return;
    countCameraFrames(1);
    if (result.value().frame)
        tracker->saveCapture(result.value().frame, CaptureKind::camera, std::nullopt);
    finishCameraCheck(token, result.value().face ? QStringLiteral("Face detected · presence only")
                                                 : QStringLiteral("Presence unverified · no face detected"));
}

void Verification::runScheduledCameraCheck(Date now)
{
    if (screenSuspended || !tracker || !tracker->periodicCameraChecksActive())
        return;
    if (!tracker->data().active || tracker->data().checkIn)
        return;
    const bool allowed = authorized(*tracker);
    tracker->setCameraAccessAvailable(allowed);
    if (!allowed)
        return;
    const QUuid sessionID = tracker->data().active->id;
    if (cameraSession != sessionID) {
        lastCameraAttempt = -std::numeric_limits<double>::infinity();
        cameraSession = sessionID;
    }
    const double interval = cameraCheckInterval(tracker->accountabilityPreferences().cameraSeconds);
    // A busy capture slot leaves the attempt time alone, so the next evaluation tries again.
    if (now - lastCameraAttempt < interval || tracker->captureBusy())
        return;
    lastCameraAttempt = now;
    const QUuid token = QUuid::createUuid();
    cameraToken = token;
    periodicToken = token;
    tracker->setCaptureBusy(true);
    tracker->changeCameraMeter([](CaptureMeter& meter) { ++meter.attempts; });
    tracker->setCaptureStatus(QStringLiteral("Camera active · scheduled one-frame check"));
    startProbe(true, false, [this, alive = lifetime(), token](Outcome<CameraObservation> result) {
        if (alive.lock())
            applyScheduledCheckResult(result, token);
    });
}

void Verification::applyScheduledCheckResult(const Outcome<CameraObservation>& result, const QUuid& token)
{
    if (cameraToken != token)
        return;
    if (!result) {
        finishCameraCheck(token, result.error());
        return;
    }
    if (tracker) {
        if (result.value().frame)
            tracker->saveCapture(result.value().frame, CaptureKind::camera, std::nullopt);
        countCameraFrames(1);
    }
    const CameraObservation& seen = result.value();
    finishCameraCheck(token, seen.phone  ? QStringLiteral("Camera check · possible phone in frame")
                             : seen.face ? QStringLiteral("Camera check · face in frame")
                                         : QStringLiteral("Camera check · presence unverified"));
}

void Verification::checkCameraForMissedCheckIn(const Session& session, Date followUpStarted)
{
    if (!tracker || !inactivityCameraOn(tracker->accountabilityPreferences()) || screenSuspended)
        return;
    if (!authorized(*tracker))
        return;
    const TrackingData& data = tracker->data();
    // The check-in may have been answered or replaced since the Tracker asked.
    if (!data.active || data.active->id != session.id || !data.checkIn
        || data.checkIn->followUpStarted != followUpStarted)
        return;
    if (tracker->captureBusy())
        return;
    const QUuid token = QUuid::createUuid();
    cameraToken = token;
    inactivityToken = token;
    tracker->setCaptureBusy(true);
    tracker->changeCameraMeter([](CaptureMeter& meter) { ++meter.attempts; });
    tracker->setCaptureStatus(QStringLiteral("Camera active · analyzing one frame for the missed check-in"));
    startProbe(true, false,
               [this, alive = lifetime(), token, sessionID = session.id, followUpStarted](
                   Outcome<CameraObservation> result) {
                   if (alive.lock())
                       completeCameraCheck(result, token, sessionID, followUpStarted);
               });
}

void Verification::completeCameraCheck(const Outcome<CameraObservation>& result, const QUuid& token,
                                       const QUuid& sessionID, Date followUpStarted)
{
    if (cameraToken != token)
        return;
    bool phone = false;
    QString status = QStringLiteral("Camera check unavailable");
    if (result && tracker) {
        countCameraFrames(1);
        if (result.value().frame)
            tracker->saveCapture(result.value().frame, CaptureKind::camera, std::nullopt);
        phone = result.value().phone;
        status = QStringLiteral("Camera check complete");
    }
    finishCameraCheck(token, status);
    if (tracker)
        tracker->markPhoneLikely(phone, sessionID, followUpStarted);
}

void Verification::requestCameraAccess()
{
    if (!tracker)
        return;
    switch (tracker->camera().authorization()) {
    case Camera::Authorization::notDetermined:
        tracker->camera().requestAccess([this, alive = lifetime()](bool granted) {
            if (!alive.lock() || !tracker)
                return;
            tracker->setScreenAccessAvailable(tracker->screenFrames().screenCaptureAllowed());
            tracker->setCameraAccessAvailable(granted);
            if (!granted)
                openPrivacySettings(QStringLiteral("Camera"));
        });
        return;
    case Camera::Authorization::authorized:
        refreshPermissions();
        return;
    case Camera::Authorization::restricted:
    case Camera::Authorization::denied:
        openPrivacySettings(QStringLiteral("Camera"));
        return;
    }
}

namespace {

// Stores one camera switch according to the camera permission, asking for it first when
// nobody has answered yet; a refusal leaves the switch off and says why.
void enableCameraSwitch(Tracker& tracker, std::weak_ptr<int> alive,
                        const std::function<void(AccountabilityPreferences&, bool)>& set, const QString& refusal)
{
    auto store = [&tracker, set, refusal](bool on) {
        AccountabilityPreferences preferences = tracker.accountabilityPreferences();
        set(preferences, on);
        tracker.applyPreferences(preferences);
        if (!on)
            tracker.setFailure(refusal);
    };
    switch (tracker.camera().authorization()) {
    case Camera::Authorization::authorized:
        store(true);
        return;
    case Camera::Authorization::notDetermined:
        tracker.camera().requestAccess([alive = std::move(alive), store](bool granted) {
            if (alive.lock())
                store(granted);
        });
        return;
    case Camera::Authorization::restricted:
    case Camera::Authorization::denied:
        store(false);
        return;
    }
}

} // namespace

void Verification::enableMissedCheckInCamera()
{
    if (tracker)
        enableCameraSwitch(
            *tracker, lifetime(), [](AccountabilityPreferences& p, bool on) { p.inactivityCamera = on; },
            kMissedCheckInCameraRefused);
}

void Verification::enableRecurringCameraChecks()
{
    if (tracker)
        enableCameraSwitch(
            *tracker, lifetime(), [](AccountabilityPreferences& p, bool on) { p.periodicCamera = on; },
            kRecurringCameraRefused);
}

} // namespace plomvex
