#include "checks/verification.h"

#include "checks/screen/blank_frame.h"
#include "checks/screen/capture_configuration.h"
#include "engine/tracker.h"
#include "model/linux_wording.h"

#include <QCoreApplication>

namespace plomvex {

namespace {
// The test reads an own window at least this large (in practice the dashboard).
constexpr double kTestWindowMinimumWidth = 500;
constexpr double kTestWindowMinimumHeight = 300;
// Image files are read no larger than a text capture.
constexpr int kImageCheckLongestSide = 2200;

const QString kScreenTestUnavailable = QStringLiteral("Screen test unavailable. ");
const QString kScreenCheckUnavailable = QStringLiteral("Screen check unavailable. ");
} // namespace

void Verification::testScreenCapture()
{
    if (!tracker)
        return;
    const AccountabilityPreferences prefs = tracker->accountabilityPreferences();
    if (!prefs.screenChecks || effectiveScreenScope(prefs) == AutomaticScreenScope::off || tracker->captureBusy()
        || screenSuspended)
        return;
    refreshPermissions();
    if (!tracker->screenAccessAvailable()) {
        tracker->setScreenTestStatus(shown(wording::kSetUpScreenAccessFirst, tracker->serviceSources().session));
        return;
    }
    resetAutomaticCheck();
    const QUuid token = QUuid::createUuid();
    screenToken = token;
    testToken = token;
    tracker->setCaptureBusy(true);
    tracker->setScreenTestStatus(QStringLiteral("Testing capture and text recognition on the PLOMVEX window…"));
    armScreenTimeout(token);
    runScreenTest(token);
}

void Verification::runScreenTest(const QUuid& token)
{
    if (!tracker)
        return;
    const Outcome<ShareableContent> content = tracker->screenFrames().shareableContent();
    if (!content) {
        finishScreenCheck(token, kScreenTestUnavailable + content.error());
        return;
    }
    if (!screenToken || *screenToken != token)
        return;
    const std::int32_t ownPID = std::int32_t(QCoreApplication::applicationPid());
    const ShareableWindow* own = nullptr;
    for (const ShareableWindow& window : content.value().windows) {
        if (window.windowLayer == kOrdinaryWindowLayer && window.owningApplication
            && window.owningApplication->processID == ownPID && window.frame.width >= kTestWindowMinimumWidth
            && window.frame.height >= kTestWindowMinimumHeight) {
            own = &window;
            break;
        }
    }
    if (!own) {
        finishScreenCheck(token, QStringLiteral("Keep the PLOMVEX dashboard visible and try the test again."));
        return;
    }
    tracker->changeScreenMeter([](CaptureMeter& meter) { ++meter.attempts; });
    const CaptureFilter filter = CaptureFilter::forWindow(*own);
    tracker->screenFrames().capture(
        filter, makeStreamConfiguration(true, filter.contentRect), token,
        [this, alive = lifetime(), token](QUuid, Outcome<FrameHandle> frame) {
            if (!alive.lock() || !tracker)
                return;
            if (!frame) {
                finishScreenCheck(token, kScreenTestUnavailable + frame.error());
                return;
            }
            if (!screenToken || *screenToken != token)
                return;
            if (!frameHasContent(ScreenFrames::blankProbe(frame.value()))) {
                finishScreenCheck(token, QStringLiteral("The test frame was blank. Keep PLOMVEX visible and retry."));
                return;
            }
            const Date now = tracker->currentDate();
            tracker->changeScreenMeter([now](CaptureMeter& meter) {
                ++meter.frames;
                meter.lastFrame = now;
            });
            tracker->screenFrames().recognize(
                RecognitionKind::manual, token, frame.value(),
                [this, alive = lifetime(), token](QUuid, Outcome<QStringList> lines) {
                    if (!alive.lock())
                        return;
                    if (!lines) {
                        finishScreenCheck(token, kScreenTestUnavailable + lines.error());
                        return;
                    }
                    const qsizetype count = lines.value().size();
                    finishScreenCheck(token,
                                      count > 0 ? QStringLiteral("Screen test passed. Vision read %1 lines from the "
                                                                 "PLOMVEX window.")
                                                      .arg(count)
                                                : QStringLiteral("Captured the PLOMVEX window. Vision found no "
                                                                 "readable text."));
                });
        });
}

void Verification::checkImageFile(const ImageFilePanel& panel)
{
    if (!tracker || !panel || !tracker->accountabilityPreferences().screenChecks || tracker->captureBusy())
        return;
    if (!tracker->data().active || !tracker->activeItem())
        return;
    resetAutomaticCheck();
    const QUuid token = QUuid::createUuid();
    screenToken = token;
    tracker->setCaptureBusy(true);
    tracker->setCaptureStatus(QStringLiteral("Screen check · choose an image"));
    const QString phrases = tracker->contextPhrases(*tracker->activeItem());
    const Session session = *tracker->data().active;
    panel(QStringLiteral("Choose a work screenshot to analyze locally."),
          [this, alive = lifetime(), token, phrases, session](std::optional<QString> path) {
              if (alive.lock())
                  checkImage(path, token, phrases, session);
          });
}

void Verification::checkImage(const std::optional<QString>& path, const QUuid& token, const QString& phrases,
                              const Session& session)
{
    if (!screenToken || *screenToken != token || !tracker)
        return;
    if (!path || path->isEmpty()) {
        finishScreenCheck(token, QStringLiteral("Image check cancelled"));
        return;
    }
    tracker->setCaptureStatus(QStringLiteral("Screen check · analyzing selected image"));
    armScreenTimeout(token);
    const QUuid sessionID = session.id;
    tracker->screenFrames().loadImageFile(
        token, *path, kImageCheckLongestSide,
        [this, alive = lifetime(), token, phrases, sessionID](QUuid, std::optional<FrameHandle> frame) {
            if (!alive.lock() || !tracker)
                return;
            if (!frame) {
                finishImageCheck(ImageCheckResult::failure(errorDescription(VerificationError::image)), token,
                                 sessionID, std::nullopt);
                return;
            }
            // A check that ended while the file was read does not start a recognition.
            if (!screenToken || *screenToken != token)
                return;
            tracker->screenFrames().recognize(
                RecognitionKind::manual, token, *frame,
                [this, alive = lifetime(), token, phrases, sessionID](QUuid, Outcome<QStringList> lines) {
                    if (!alive.lock())
                        return;
                    if (!lines) {
                        finishImageCheck(ImageCheckResult::failure(lines.error()), token, sessionID, std::nullopt);
                        return;
                    }
                    // Only the active item's phrases count; the classifier's other rules play no part.
                    const bool matched = matchesContextPhrases(
                        phrases, normalizeForMatching(lines.value().join(QLatin1Char(' '))));
                    finishImageCheck(ImageCheckResult(matched), token, sessionID, std::nullopt);
                });
        });
}

void Verification::finishImageCheck(const ImageCheckResult& result, const QUuid& token, const QUuid& sessionID,
                                    std::optional<std::int32_t> pid)
{
    if (!screenToken || *screenToken != token || !tracker)
        return;
    if (!tracker->data().active || tracker->data().active->id != sessionID) {
        finishScreenCheck(token, QStringLiteral("Screen check ended with the session"));
        return;
    }
    if (!result) {
        finishScreenCheck(token, kScreenCheckUnavailable + result.error());
        if (pid)
            countWatchFailure();
        return;
    }
    if (pid)
        watchFailures = 0;
    finishScreenCheck(token, std::nullopt);
    tracker->recordContextMatch(result.value(), sessionID, pid);
    if (result.value() && !pid)
        tracker->setCaptureStatus(QStringLiteral("Image context matched · preview only"));
}

} // namespace plomvex
