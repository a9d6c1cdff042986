#include "checks/verification.h"

#include "checks/camera/camera_probe.h"
#include "checks/camera/paper_framing_panel.h"

#include "engine/tracker.h"
#include "platform/delayed_calls.h"
#include "platform/privacy_settings.h"
#include "platform/window_picker.h"

#include <QUrl>

namespace plomvex {

namespace {
// Consecutive failures after which the selected-window watch ends.
constexpr int kWatchFailureLimit = 3;
// Manual screen checks (window check, image check, screen test) end after this long.
constexpr double kManualScreenCheckTimeout = 20;
const QString kPrivacyPanePrefix = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_");
} // namespace

QString errorDescription(VerificationError error)
{
    switch (error) {
    case VerificationError::cancelled:
        return QStringLiteral("Window selection cancelled");
    case VerificationError::camera:
        return QStringLiteral("Camera unavailable or no frame received");
    case VerificationError::image:
        return QStringLiteral("This image could not be opened");
    }
    return {};
}

void CaptureMeter::merge(const CaptureMeter& other)
{
    attempts += other.attempts;
    frames += other.frames;
    if (other.lastFrame && (!lastFrame || *other.lastFrame > *lastFrame))
        lastFrame = other.lastFrame;
}

Verification::Verification(Tracker* owner) : tracker(owner) {}

Verification::~Verification() = default;

void Verification::finishScreenCheck(const QUuid& token, const std::optional<QString>& status)
{
    if (!screenToken || *screenToken != token)
        return;
    screenToken.reset();
    // A finished check's recognition is of no further use: stop it so it cannot pile up.
    if (tracker)
        tracker->screenFrames().cancelRecognition(token);
    if (automaticToken && *automaticToken == token) {
        automaticToken.reset();
        if (automaticTask) {
            if (automaticTask->cancel)
                automaticTask->cancel();
            automaticTask.reset();
        }
        if (tracker)
            tracker->setScreenStatus(status);
        return;
    }
    selection.reset();
    if (!watch && tracker && tracker->windowPicker())
        tracker->windowPicker()->stop();
    if (tracker)
        tracker->setCaptureBusy(false);
    if (testToken && *testToken == token) {
        testToken.reset();
        if (tracker)
            tracker->setScreenTestStatus(status);
    } else if (tracker) {
        tracker->setCaptureStatus(status);
    }
}

void Verification::resetAutomaticCheck()
{
    if (automaticToken)
        finishScreenCheck(*automaticToken, std::nullopt);
    automaticLastAttempt = -std::numeric_limits<double>::infinity();
    automaticLastPID.reset();
}

void Verification::stopScreenCheck()
{
    if (!screenToken)
        return;
    // A pick in progress is ended first, so its late answer is never delivered.
    if (selection) {
        selection.reset();
        if (tracker && tracker->windowPicker())
            tracker->windowPicker()->stop();
    }
    finishScreenCheck(*screenToken, QStringLiteral("Screen check stopped"));
}

void Verification::endWindowWatch()
{
    if (!watch)
        return;
    watch = nullptr;
    if (tracker)
        tracker->setWatchingWindow(false);
    stopScreenCheck();
    if (tracker && tracker->windowPicker())
        tracker->windowPicker()->stop();
}

void Verification::armScreenTimeout(const QUuid& token)
{
    if (!tracker)
        return;
    tracker->delayedCalls().after(kManualScreenCheckTimeout, [this, alive = lifetime(), token] {
        if (alive.lock())
            screenCheckTimedOut(token);
    });
}

void Verification::refreshPermissions()
{
    if (!tracker)
        return;
    tracker->setScreenAccessAvailable(tracker->screenFrames().screenCaptureAllowed());
    tracker->setCameraAccessAvailable(tracker->camera().authorization() == Camera::Authorization::authorized);
    tracker->setCameraPresent(tracker->camera().present());
}

void Verification::openPrivacySettings(const QString& paneSuffix)
{
    if (!tracker || !tracker->privacySettings())
        return;
    const QUrl address(kPrivacyPanePrefix + paneSuffix, QUrl::StrictMode);
    if (!address.isValid())
        return;
    tracker->privacySettings()->open(address.toString());
}

void Verification::recognizeTextInBackground(const FrameHandle& frame, std::function<void(Outcome<QStringList>)> done)
{
    if (!tracker) {
        done(Outcome<QStringList>::failure(QStringLiteral("Text recognition is not available.")));
        return;
    }
    tracker->screenFrames().recognize(RecognitionKind::manual, QUuid::createUuid(), frame,
                                      [done = std::move(done)](QUuid, Outcome<QStringList> lines) {
                                          done(std::move(lines));
                                      });
}

void Verification::recognizeJoinedTextInBackground(const FrameHandle& frame,
                                                   std::function<void(Outcome<QString>)> done)
{
    if (!tracker) {
        done(Outcome<QString>::failure(QStringLiteral("Text recognition is not available.")));
        return;
    }
    tracker->screenFrames().recognize(RecognitionKind::reminder, QUuid::createUuid(), frame,
                                      [done = std::move(done)](QUuid, Outcome<QStringList> lines) {
                                          if (!lines)
                                              done(Outcome<QString>::failure(lines.error()));
                                          else
                                              done(lines.value().join(QLatin1Char(' ')));
                                      });
}

void Verification::screenCheckTimedOut(const QUuid& token)
{
    if (!screenToken || *screenToken != token)
        return;
    const bool wasTest = testToken && *testToken == token;
    finishScreenCheck(token, QStringLiteral("Screen check timed out"));
    if (!wasTest)
        countWatchFailure();
}

void Verification::countWatchFailure()
{
    if (!watch)
        return;
    ++watchFailures;
    if (watchFailures < kWatchFailureLimit)
        return;
    endWindowWatch();
    if (tracker)
        tracker->setCaptureStatus(
            QStringLiteral("Screen watch stopped after 3 failures. Select the window again."));
}

void Verification::setSuspended(bool suspended)
{
    screenSuspended = suspended;
    if (!suspended)
        return;
    resetAutomaticCheck();
    stopScreenCheck();
    cancelCameraCheck();
    if (tracker)
        tracker->setPaperWork(false, tracker->currentDate());
}

} // namespace plomvex
