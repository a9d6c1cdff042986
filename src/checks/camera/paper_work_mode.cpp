#include "checks/verification.h"

#include "checks/camera/camera_probe.h"
#include "checks/camera/paper_framing_panel.h"
#include "checks/camera/paper_work.h"
#include "engine/tracker.h"

#include <algorithm>
#include <limits>

namespace plomvex {
namespace {

constexpr double kPaperSampleSeconds = 20;
constexpr double kGuideOpenSeconds = 45;
constexpr double kSampleAfterGuideSeconds = 4;
constexpr double kNoGuidePromptAfterCloseSeconds = 20;
constexpr int kFramesPerSample = 3;

bool cameraAuthorized(Tracker& tracker)
{
    return tracker.camera().authorization() == Camera::Authorization::authorized;
}

QString sampleStatus(const CameraObservation& seen, PaperFraming framing)
{
    if (seen.paperWorkAt)
        return QStringLiteral("Paper activity detected · inferred");
    if (framingReady(framing))
        return QStringLiteral("Page in view · time for reading or thinking");
    return framingInstruction(framing);
}

} // namespace

void Verification::togglePaperWork()
{
    if (!tracker || !tracker->activeItemIsSchool())
        return;
    const bool wasOn = tracker->paperModeActive();
    tracker->setPaperWork(!wasOn, tracker->currentDate());
    if (wasOn)
        tracker->setCaptureStatus(QStringLiteral("Paper work off"));
    else
        openPaperGuide();
}

void Verification::openPaperGuide()
{
    if (!tracker || !tracker->paperModeActive() || paperGuideToken)
        return;
    paperGuideRequested = true;
    if (!cameraAuthorized(*tracker)) {
        tracker->setCaptureStatus(QStringLiteral("Allow Camera access to open the paper guide"));
        requestCameraAccess();
    }
    samplePaperWork(tracker->currentDate());
}

void Verification::samplePaperWork(Date now)
{
    if (!tracker || !tracker->paperModeActive() || !tracker->activeItemIsSchool() || !tracker->data().active)
        return;
    if (screenSuspended || paperGuideToken || !cameraAuthorized(*tracker) || tracker->captureBusy())
        return;
    if (paperGuideRequested) {
        showPaperGuide(false);
        return;
    }
    if (now < nextPaperSampleAt)
        return;
    nextPaperSampleAt = now + kPaperSampleSeconds;
    const QUuid token = QUuid::createUuid();
    cameraToken = token;
    paperToken = token;
    tracker->setCaptureBusy(true);
    tracker->changeCameraMeter([](CaptureMeter& meter) { meter.attempts += kFramesPerSample; });
    tracker->setCaptureStatus(QStringLiteral("Camera active · looking for movement over your page"));
    startProbe(false, true,
               [this, alive = lifetime(), token, sessionID = tracker->data().active->id,
                now](Outcome<CameraObservation> result) {
                   if (alive.lock())
                       applyPaperSample(result, token, sessionID, now);
               });
}

void Verification::applyPaperSample(const Outcome<CameraObservation>& result, const QUuid& token,
                                    const QUuid& sessionID, Date sampleDate)
{
    if (paperToken != token || !tracker)
        return;
    if (!result) {
        finishCameraCheck(token, result.error());
        return;
    }
    const CameraObservation& seen = result.value();
    if (seen.frame)
        tracker->saveCapture(seen.frame, CaptureKind::camera, std::nullopt);
    countCameraFrames(kFramesPerSample);
    const Date now = tracker->currentDate();
    if (seen.paperWorkAt)
        tracker->applyPaperActivity(sessionID, *seen.paperWorkAt);
    const PaperFraming framing = seen.paperFraming.value_or(PaperFraming::findPage);
    tracker->recordPaperObservation(framing, sessionID, now);
    finishCameraCheck(token, sampleStatus(seen, framing));
    if (stepFramingMonitor(paperFramingMonitor, framing, sampleDate))
        showPaperGuide(true);
}

void Verification::showPaperGuide(bool lostSight)
{
    if (!tracker || !tracker->paperModeActive() || !tracker->data().active || tracker->captureBusy()
        || screenSuspended || !cameraAuthorized(*tracker))
        return;
    const QUuid sessionID = tracker->data().active->id;
    const QUuid token = QUuid::createUuid();
    if (!paperFraming) {
        paperFraming = std::make_unique<PaperFramingPanel>(tracker->paperGuideWindowMaker(),
                                                           [this, alive = lifetime()] {
                                                               if (alive.lock())
                                                                   closePaperGuide();
                                                           });
    }
    paperGuideRequested = false;
    paperGuideToken = token;
    cameraToken = token;
    paperToken = token;
    tracker->setCaptureBusy(true);
    tracker->setCaptureStatus(QStringLiteral("Camera active · paper framing guide"));
    paperFraming->show(lostSight);
    CameraProbe::Settings settings;
    settings.checkPaper = true;
    settings.onPaperFraming = [this, alive = lifetime(), token, sessionID](PaperFraming framing) {
        if (alive.lock())
            updatePaperGuide(framing, token, sessionID);
    };
    settings.onStarted = [this, alive = lifetime(), token] {
        if (alive.lock() && paperGuideToken == token && paperFraming)
            paperFraming->state.setPreviewing(true);
    };
    settings.onPreviewFrame = [this, alive = lifetime(), token](const CameraFrame& frame) {
        if (alive.lock() && paperGuideToken == token && paperFraming)
            paperFraming->state.setPreviewFrame(frame.image);
    };
    camera = std::make_shared<CameraProbe>(
        CameraProbe::Services{tracker->camera(), tracker->frameAnalyzer(), tracker->analysisWorker(), tracker->clock(),
                              tracker->delayedCalls()},
        std::move(settings), [this, alive = lifetime(), token](Outcome<CameraObservation> result) {
            if (alive.lock())
                paperGuideProbeEnded(result, token);
        });
    camera->start();
    tracker->delayedCalls().after(kGuideOpenSeconds, [this, alive = lifetime(), token] {
        if (alive.lock())
            closePaperGuideIfCurrent(token);
    });
}

void Verification::updatePaperGuide(PaperFraming framing, const QUuid& token, const QUuid& sessionID)
{
    if (paperGuideToken != token)
        return;
    if (paperFraming)
        paperFraming->state.update(framing);
    if (tracker)
        tracker->recordPaperObservation(framing, sessionID, tracker->currentDate());
}

void Verification::paperGuideProbeEnded(const Outcome<CameraObservation>& result, const QUuid& token)
{
    if (paperGuideToken != token || result)
        return; // a framing probe never succeeds
    finishCameraCheck(token, result.error());
    // The guide stays open with the failure until it is closed.
    if (paperFraming)
        paperFraming->showFailure(result.error());
}

void Verification::closePaperGuide()
{
    if (!paperGuideToken)
        return;
    const QUuid token = *paperGuideToken;
    paperGuideToken.reset();
    if (paperFraming) {
        paperFraming->orderOut();
        paperFraming->state.setPreviewing(false);
    }
    if (cameraToken == token)
        cancelCameraCheck();
    if (!tracker)
        return;
    const Date now = tracker->currentDate();
    paperFramingMonitor.misses = 0;
    paperFramingMonitor.promptAfter = std::max(paperFramingMonitor.promptAfter, now + kNoGuidePromptAfterCloseSeconds);
    nextPaperSampleAt = now + kSampleAfterGuideSeconds;
    if (tracker->paperModeActive())
        tracker->setCaptureStatus(QStringLiteral("Paper work on · checking automatically"));
}

void Verification::closePaperGuideIfCurrent(const QUuid& token)
{
    if (paperGuideToken == token)
        closePaperGuide();
}

void Verification::stopPaperFraming()
{
    paperGuideRequested = false;
    closePaperGuide();
    paperFramingMonitor = PaperFramingMonitor{};
    nextPaperSampleAt = -std::numeric_limits<double>::infinity();
    if (paperToken)
        cancelCameraCheck();
}

} // namespace plomvex
