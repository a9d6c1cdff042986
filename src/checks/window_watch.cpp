#include "checks/verification.h"

#include "checks/screen/blank_frame.h"
#include "checks/screen/capture_configuration.h"
#include "checks/screen/screen_classifier.h"
#include "engine/tracker.h"
#include "platform/window_picker.h"

namespace plomvex {

// What the installed watch carries between its ticks.
struct Verification::WatchState {
    QUuid sessionID;
    std::int32_t pid = 0;
    Date lastReading = 0;
    quint32 windowNumber = 0;
    SelectedWindow selected;
};

namespace {
// The watch's reading interval, from the screen-check interval setting.
double watchInterval(const AccountabilityPreferences& prefs) { return double(screenCheckSeconds(prefs)); }

const QString kSingleWindowNeeded = QStringLiteral("Choose a single work window during an active session");
} // namespace

void Verification::chooseWatchedWindow(bool watchWindow)
{
    if (!tracker || !tracker->windowPicker())
        return;
    if (!tracker->accountabilityPreferences().screenChecks || tracker->captureBusy())
        return;
    if (!tracker->data().active || !tracker->activeItem())
        return;
    endWindowWatch();
    resetAutomaticCheck();

    const QUuid token = QUuid::createUuid();
    screenToken = token;
    tracker->setCaptureBusy(true);
    tracker->setCaptureStatus(watchWindow ? QStringLiteral("Choose one window to watch for this session")
                                          : QStringLiteral("Screen check · choose one work window"));
    const QString phrases = tracker->contextPhrases(*tracker->activeItem());
    const std::vector<ContextCandidate> candidates = tracker->contextCandidates();
    const Session session = *tracker->data().active;

    // The choice lives as long as `selection`; a stopped choice drops it, and its late
    // answer is ignored.
    selection = std::make_shared<QObject>();
    std::weak_ptr<QObject> choice = selection;
    tracker->windowPicker()->pickWindow(
        [this, alive = lifetime(), choice, token, watchWindow, session, phrases, candidates](WindowPickResult result) {
            if (!alive.lock() || !choice.lock())
                return;
            handleWindowChoice(result, token, watchWindow, session, phrases, candidates);
        });
}

void Verification::handleWindowChoice(const WindowPickResult& result, const QUuid& token, bool watchWindow,
                                      const Session& session, const QString& phrases,
                                      const std::vector<ContextCandidate>& candidates)
{
    if (!screenToken || *screenToken != token)
        return;
    selection.reset();
    if (!result.window) {
        finishScreenCheck(token, result.cancelled ? errorDescription(VerificationError::cancelled) : result.error);
        return;
    }
    const SelectedWindow selected{CaptureFilter::forWindow(*result.window), *result.window};
    if (watchWindow)
        startWindowWatch(selected, session);
    checkSelectedWindow(selected, token, session.id, phrases, candidates);
}

void Verification::startWindowWatch(const SelectedWindow& selected, const Session& session)
{
    if (!selected.readable() || !tracker)
        return;
    auto state = std::make_shared<WatchState>();
    state->sessionID = session.id;
    state->pid = selected.window.owningApplication->processID;
    state->lastReading = tracker->currentDate();
    state->windowNumber = selected.window.windowID;
    state->selected = selected;
    watchFailures = 0;
    tracker->setWatchingWindow(true);
    watch = [this, alive = lifetime(), state](const ActivitySnapshot& snapshot, Date now) {
        if (alive.lock())
            runWatchTick(state, snapshot, now);
    };
}

void Verification::watchTick(const ActivitySnapshot& snapshot, Date now)
{
    if (watch)
        watch(snapshot, now);
}

void Verification::runWatchTick(const std::shared_ptr<WatchState>& state, const ActivitySnapshot& snapshot, Date now)
{
    if (!tracker || !tracker->data().active || tracker->data().active->id != state->sessionID)
        return;
    if (!tracker->activeItem() || tracker->captureBusy())
        return;
    if (snapshot.pid != state->pid)
        return;
    if (now - state->lastReading < watchInterval(tracker->accountabilityPreferences()))
        return;
    for (const OnScreenWindowEntry& entry : tracker->screenFrames().onScreenWindows()) {
        if (!entry.ownerProcessID || !entry.layer || *entry.ownerProcessID != state->pid
            || *entry.layer != kOrdinaryWindowLayer)
            continue;
        if (entry.windowNumber != 0 && entry.windowNumber != state->windowNumber) {
            tracker->setCaptureStatus(QStringLiteral("Return to the selected window to continue screen checks"));
            return;
        }
        break;
    }
    state->lastReading = now;
    const QUuid token = QUuid::createUuid();
    screenToken = token;
    tracker->setCaptureBusy(true);
    checkSelectedWindow(state->selected, token, state->sessionID, tracker->contextPhrases(*tracker->activeItem()),
                        tracker->contextCandidates());
}

void Verification::checkSelectedWindow(const SelectedWindow& selected, const QUuid& token, const QUuid& sessionID,
                                       const QString& phrases, const std::vector<ContextCandidate>& candidates)
{
    if (!tracker || !tracker->data().active || tracker->data().active->id != sessionID || !selected.readable()) {
        finishScreenCheck(token, kSingleWindowNeeded);
        return;
    }
    tracker->changeScreenMeter([](CaptureMeter& meter) { ++meter.attempts; });
    tracker->setCaptureStatus(QStringLiteral("Screen capture active · reading the selected window"));
    const StreamConfiguration configuration = makeStreamConfiguration(true, selected.filter.contentRect);
    armScreenTimeout(token);
    const std::int32_t pid = selected.window.owningApplication->processID;

    tracker->screenFrames().capture(
        selected.filter, configuration, token,
        [this, alive = lifetime(), token, sessionID, selected, pid, phrases,
         candidates](QUuid, Outcome<FrameHandle> frame) {
            if (!alive.lock() || !screenToken || *screenToken != token || !tracker)
                return;
            if (!frame) {
                finishImageCheck(ImageCheckResult::failure(frame.error()), token, sessionID, pid);
                return;
            }
            if (!frameHasContent(ScreenFrames::blankProbe(frame.value()))) {
                finishScreenCheck(token, QStringLiteral("The selected window returned a blank frame."));
                countWatchFailure();
                return;
            }
            const Date now = tracker->currentDate();
            tracker->changeScreenMeter([now](CaptureMeter& meter) {
                ++meter.frames;
                meter.lastFrame = now;
            });
            const FrameHandle image = frame.value();
            // Recognition and classification run off the main thread on copies.
            const QString title = selected.window.title;
            tracker->screenFrames().recognizeThen<ScreenClassification>(
                RecognitionKind::manual, token, image,
                [title, phrases, candidates](const Outcome<QStringList>& lines) {
                    return classifyScreenText(lines ? lines.value() : QStringList(), title, phrases, candidates);
                },
                [this, alive = lifetime(), token, sessionID, selected, image](QUuid, ScreenClassification result) {
                    if (alive.lock())
                        completeWatchCheck(token, sessionID, selected, image, result);
                });
        });
}

void Verification::completeWatchCheck(const QUuid& token, const QUuid& sessionID, const SelectedWindow& selected,
                                      const FrameHandle& frame, const ScreenClassification& result)
{
    if (!screenToken || *screenToken != token || !tracker)
        return;
    watchFailures = 0;
    const Date now = tracker->currentDate();
    const QString app = selected.window.owningApplication->applicationName;
    const std::int32_t pid = selected.window.owningApplication->processID;
    tracker->setLastScreenCheck(ScreenCheckSummary{app, now, result.verdict, result.textLines});
    tracker->saveCapture(frame, CaptureKind::screen, ScreenFrameRole::checked);
    finishScreenCheck(token, displayText(result.verdict));
    const std::optional<ActivitySnapshot> front = tracker->freshFrontSnapshot();
    if (front && front->pid == pid && front->observesForeground)
        tracker->applyScreenCheck(result.verdict, result.suggestedItem, sessionID, *front, now);
}

} // namespace plomvex
