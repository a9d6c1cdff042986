#include "checks/verification.h"

#include "checks/screen/blank_frame.h"
#include "checks/screen/capture_configuration.h"
#include "checks/screen/screen_check_log.h"
#include "checks/screen/screen_classifier.h"
#include "checks/screen/window_order.h"
#include "engine/login_window_apps.h"
#include "engine/tracker.h"
#include "model/linux_wording.h"
#include "platform/delayed_calls.h"
#include "platform/system_log.h"

#include <QCoreApplication>

#include <algorithm>

namespace plomvex {

namespace {
// An automatic check that has not finished by then ends with a retry message.
constexpr double kAutomaticCheckTimeout = 22;
// A change of front application makes the next check due this soon.
constexpr double kFrontChangeInterval = 2;
// Smaller windows (toolbars, pop-ups) are never read as work windows.
constexpr double kMinimumWindowWidth = 100;
constexpr double kMinimumWindowHeight = 60;
// The first frame with content ends the attempts; at most this many of each kind.
constexpr int kMaxWindowAttempts = 2;
constexpr int kMaxDisplayAttempts = 2;

bool qualifiesAsWorkWindow(const ShareableWindow& window, std::int32_t frontPID)
{
    return window.isOnScreen && window.windowLayer == kOrdinaryWindowLayer
        && window.frame.width >= kMinimumWindowWidth && window.frame.height >= kMinimumWindowHeight
        && window.owningApplication && window.owningApplication->processID == frontPID;
}

AutomaticScreenScope currentScope(const AccountabilityPreferences& prefs)
{
    return prefs.screenChecks ? effectiveScreenScope(prefs) : AutomaticScreenScope::off;
}
} // namespace

// One automatic check from the first capture to its final status. All of it runs on the
// main thread; every platform answer comes back here and the run re-tests that it still
// counts before it touches anything.
class AutomaticScreenRun : public std::enable_shared_from_this<AutomaticScreenRun> {
public:
    Verification* verification = nullptr;
    std::weak_ptr<int> alive;
    QUuid token;
    Session session;
    AutomaticScreenScope scope = AutomaticScreenScope::foreground;
    ActivitySnapshot snapshot;
    QString phrases;
    std::vector<ContextCandidate> candidates;

    void start();
    void cancel();

private:
    Tracker* tracker() const { return alive.lock() ? verification->tracker.data() : nullptr; }
    bool current(AutomaticScreenScope asScope) const
    {
        return !cancelled_ && tracker() && verification->isCurrentAutomaticCheck(token, session.id, asScope);
    }
    bool frontIs(std::int32_t pid) const
    {
        Tracker* owner = tracker();
        if (!owner)
            return false;
        const std::optional<ApplicationInfo> front = owner->frontApplication();
        return front && front->pid == pid;
    }

    enum class FrameUse { dropped, content, blank, failed };
    void capture(const CaptureFilter& filter, bool forText, std::function<void(FrameUse, FrameHandle)> next);

    void tryWindow(int index);
    void tryAppDisplays(int index);
    void classify();
    void applyClassification(const ScreenClassification& result);
    void displayPass();
    void captureDisplay(int index);
    void finish();
    void end();

    bool cancelled_ = false;
    bool awaitingRecognition_ = false;
    bool ended_ = false;
    CaptureMeter meter_;
    ShareableContent content_;
    std::int32_t ownPID_ = 0;
    std::int32_t frontPID_ = 0;
    QList<ShareableWindow> windows_;
    QList<ShareableDisplay> appDisplays_;
    FrameHandle image_;
    std::optional<ShareableWindow> capturedWindow_;
    bool sawBlank_ = false;
    std::optional<QString> lastError_;
    std::optional<ScreenCheckSummary> summary_;
    int snapshotsSaved_ = 0;
    QList<quint32> ownWindows_;
};

void AutomaticScreenRun::start()
{
    Tracker* owner = tracker();
    if (!owner)
        return;
    Outcome<ShareableContent> content = owner->screenFrames().shareableContent();
    if (!content) {
        // Nothing was captured, so there is no meter to merge.
        verification->finishScreenCheck(token, QStringLiteral("Screen check unavailable. ") + content.error());
        ended_ = true;
        return;
    }
    if (!current(scope)) {
        ended_ = true;
        return;
    }
    content_ = std::move(content).value();
    ownPID_ = std::int32_t(QCoreApplication::applicationPid());
    const WindowOrder order = owner->screenFrames().onScreenWindowList();

    if (snapshot.observesForeground && frontIs(snapshot.pid)) {
        frontPID_ = snapshot.pid;
        for (const ShareableWindow& window : content_.windows)
            if (qualifiesAsWorkWindow(window, frontPID_))
                windows_.append(window);
        sortFrontFirst(windows_, order);
        tryWindow(0);
        return;
    }
    displayPass();
}

void AutomaticScreenRun::cancel()
{
    cancelled_ = true;
    if (!awaitingRecognition_)
        return;
    // The recognition delivers nothing once cancelled: the run ends here instead.
    awaitingRecognition_ = false;
    if (Tracker* owner = tracker())
        owner->screenFrames().cancelRecognition(token);
    end();
}

void AutomaticScreenRun::capture(const CaptureFilter& filter, bool forText,
                                 std::function<void(FrameUse, FrameHandle)> next)
{
    Tracker* owner = tracker();
    ++meter_.attempts;
    auto self = shared_from_this();
    owner->screenFrames().capture(
        filter, makeStreamConfiguration(forText, filter.contentRect), token,
        [self, next = std::move(next)](QUuid, Outcome<FrameHandle> frame) {
            Tracker* owner = self->tracker();
            if (!owner)
                return;
            if (!frame) {
                self->lastError_ = frame.error();
                next(FrameUse::failed, nullptr);
                return;
            }
            if (!frameHasContent(ScreenFrames::blankProbe(frame.value()))) {
                self->sawBlank_ = true;
                next(FrameUse::blank, nullptr);
                return;
            }
            ++self->meter_.frames;
            self->meter_.lastFrame = owner->currentDate();
            next(FrameUse::content, frame.value());
        });
}

void AutomaticScreenRun::tryWindow(int index)
{
    const int limit = std::min<int>(kMaxWindowAttempts, int(windows_.size()));
    for (; index < limit; ++index) {
        if (!frontIs(frontPID_) || !current(scope))
            continue;
        const ShareableWindow window = windows_[index];
        auto self = shared_from_this();
        capture(CaptureFilter::forWindow(window), true, [self, index, window](FrameUse use, FrameHandle frame) {
            if (use == FrameUse::content && self->current(self->scope)) {
                self->image_ = frame;
                self->capturedWindow_ = window;
                self->classify();
                return;
            }
            self->tryWindow(index + 1);
        });
        return;
    }
    // No window gave a frame: read the application's windows on its display instead.
    const bool listed = std::any_of(content_.applications.cbegin(), content_.applications.cend(),
                                    [this](const ShareableApplication& app) { return app.processID == frontPID_; });
    if (!listed || !frontIs(frontPID_)) {
        classify();
        return;
    }
    std::optional<ShareableDisplay> preferred;
    if (!windows_.isEmpty()) {
        const ScreenRect& frame = windows_.first().frame;
        for (const ShareableDisplay& display : content_.displays)
            if (display.frame.contains(frame.x + frame.width / 2, frame.y + frame.height / 2)) {
                preferred = display;
                break;
            }
    }
    if (preferred)
        appDisplays_.append(*preferred);
    for (const ShareableDisplay& display : content_.displays)
        if (!preferred || display.displayID != preferred->displayID)
            appDisplays_.append(display);
    tryAppDisplays(0);
}

void AutomaticScreenRun::tryAppDisplays(int index)
{
    const int limit = std::min<int>(kMaxDisplayAttempts, int(appDisplays_.size()));
    for (; index < limit; ++index) {
        if (!frontIs(frontPID_) || !current(scope))
            continue;
        auto self = shared_from_this();
        capture(CaptureFilter::forDisplayIncludingApplication(appDisplays_[index], frontPID_), true,
                [self, index](FrameUse use, FrameHandle frame) {
                    if (use == FrameUse::content && self->current(self->scope)) {
                        self->image_ = frame;
                        self->classify();
                        return;
                    }
                    self->tryAppDisplays(index + 1);
                });
        return;
    }
    classify();
}

void AutomaticScreenRun::classify()
{
    if (!image_ || !current(scope) || !frontIs(frontPID_)) {
        displayPass();
        return;
    }
    QString title;
    if (capturedWindow_)
        title = capturedWindow_->title;
    else if (!windows_.isEmpty())
        title = windows_.first().title;
    awaitingRecognition_ = true;
    auto self = shared_from_this();
    // Recognition and classification run off the main thread on copies; the result is
    // applied here, on the main thread, only while the run still counts.
    tracker()->screenFrames().recognizeThen<ScreenClassification>(
        RecognitionKind::automatic, token, image_,
        [title, phrases = phrases, candidates = candidates](const Outcome<QStringList>& lines) {
            // A recognition failure counts as no lines; the title may still decide.
            return classifyScreenText(lines ? lines.value() : QStringList(), title, phrases, candidates);
        },
        [self](QUuid, ScreenClassification result) {
            if (!self->awaitingRecognition_ || !self->tracker())
                return;
            self->awaitingRecognition_ = false;
            self->applyClassification(result);
        });
}

void AutomaticScreenRun::applyClassification(const ScreenClassification& result)
{
    Tracker* owner = tracker();
    if (current(scope) && frontIs(frontPID_)) {
        const Date now = owner->currentDate();
        summary_ = ScreenCheckSummary{snapshot.app, now, result.verdict, result.textLines};
        owner->setLastScreenCheck(*summary_);
        owner->screenLog().info(screenCheckLogLine(result.textLines));
        owner->saveCapture(image_, CaptureKind::screen, ScreenFrameRole::checked);
        owner->applyScreenCheck(result.verdict, result.suggestedItem, session.id, snapshot, now);
    }
    if (tracker())
        displayPass();
}

void AutomaticScreenRun::displayPass()
{
    if (scope != AutomaticScreenScope::all || !current(AutomaticScreenScope::all)) {
        finish();
        return;
    }
    for (const ShareableWindow& window : content_.windows)
        if (window.owningApplication && window.owningApplication->processID == ownPID_)
            ownWindows_.append(window.windowID);
    captureDisplay(0);
}

void AutomaticScreenRun::captureDisplay(int index)
{
    for (; index < int(content_.displays.size()); ++index) {
        Tracker* owner = tracker();
        if (!owner)
            return;
        const std::optional<AccountabilityPreferences>& stored = owner->data().preferences;
        const bool stillWanted = verification->automaticToken == token && !cancelled_
            && !verification->screenSuspended && owner->data().active && owner->data().active->id == session.id
            && stored && stored->screenChecks && stored->automaticScreenScope == AutomaticScreenScope::all;
        if (!stillWanted)
            continue;
        auto self = shared_from_this();
        capture(CaptureFilter::forDisplayExcludingWindows(content_.displays[index], ownWindows_), false,
                [self, index](FrameUse use, FrameHandle frame) {
                    if (use == FrameUse::content && self->current(AutomaticScreenScope::all)) {
                        self->tracker()->saveCapture(frame, CaptureKind::screen, ScreenFrameRole::snapshot);
                        ++self->snapshotsSaved_;
                    }
                    if (self->tracker())
                        self->captureDisplay(index + 1);
                });
        return;
    }
    finish();
}

void AutomaticScreenRun::finish()
{
    if (current(scope)) {
        QString status;
        if (summary_)
            status = displayText(summary_->verdict);
        else if (snapshotsSaved_ > 0 && snapshot.observesForeground)
            status = QStringLiteral("Display snapshots captured · no readable work window");
        else if (snapshotsSaved_ > 0)
            status = QStringLiteral("Display snapshots captured · open a work app for a context check");
        else if (snapshot.observesForeground && !frontIs(snapshot.pid))
            status = QStringLiteral("Foreground changed · checking again shortly");
        else if (sawBlank_)
            status = QStringLiteral("Capture returned a blank frame · will retry");
        else if (lastError_)
            status = QStringLiteral("Screen frames unavailable. ") + *lastError_;
        else
            status = QStringLiteral("No shareable work window · will retry");
        verification->finishScreenCheck(token, status);
    }
    end();
}

void AutomaticScreenRun::end()
{
    if (ended_)
        return;
    ended_ = true;
    // Counts reach the meter whether or not the check still counted.
    if (Tracker* owner = tracker(); owner && meter_.attempts > 0) {
        const CaptureMeter counted = meter_;
        owner->changeScreenMeter([counted](CaptureMeter& meter) { meter.merge(counted); });
    }
}

void Verification::runAutomaticScreenCheck(const ActivitySnapshot& snapshot, Date now)
{
    if (!tracker || screenSuspended)
        return;
    if (!tracker->data().active || !tracker->activeItem())
        return;
    const AccountabilityPreferences prefs = tracker->accountabilityPreferences();
    const AutomaticScreenScope scope = currentScope(prefs);
    if (scope == AutomaticScreenScope::off)
        return;
    if (screenToken)
        return;
    if (snapshot.appID == QLatin1String(kLoginWindowAppID))
        return;
    if (!snapshot.observesForeground && scope != AutomaticScreenScope::all) {
        tracker->setScreenStatus(QStringLiteral("Open a work app to check its window."));
        return;
    }
    const double interval = (!automaticLastPID || *automaticLastPID != snapshot.pid)
        ? kFrontChangeInterval
        : double(screenCheckSeconds(prefs));
    if (now - automaticLastAttempt < interval)
        return;
    automaticLastAttempt = now;
    automaticLastPID = snapshot.pid;

    if (!tracker->screenFrames().screenCaptureAllowed()) {
        tracker->setScreenAccessAvailable(false);
        tracker->setScreenStatus(shown(wording::kScreenAccessNeeded, tracker->serviceSources().session));
        return;
    }
    tracker->setScreenAccessAvailable(true);

    const QUuid token = QUuid::createUuid();
    screenToken = token;
    automaticToken = token;
    tracker->setScreenStatus(snapshot.observesForeground
                                 ? QStringLiteral("Checking ") + snapshot.app + QStringLiteral("…")
                                 : QStringLiteral("Capturing display snapshots…"));

    auto run = std::make_shared<AutomaticScreenRun>();
    run->verification = this;
    run->alive = lifetime();
    run->token = token;
    run->session = *tracker->data().active;
    run->scope = scope;
    run->snapshot = snapshot;
    run->phrases = tracker->contextPhrases(*tracker->activeItem());
    run->candidates = tracker->contextCandidates();
    std::weak_ptr<AutomaticScreenRun> weakRun = run;
    automaticTask = CancellableTask{[weakRun] {
        if (auto running = weakRun.lock())
            running->cancel();
    }};
    tracker->delayedCalls().after(kAutomaticCheckTimeout, [this, alive = lifetime(), token] {
        if (alive.lock())
            automaticCheckTimedOut(token);
    });
    run->start();
}

bool Verification::isCurrentAutomaticCheck(const QUuid& token, const QUuid& sessionID, AutomaticScreenScope scope) const
{
    if (!automaticToken || *automaticToken != token || screenSuspended || !tracker)
        return false;
    const std::optional<Session>& active = tracker->data().active;
    if (!active || active->id != sessionID)
        return false;
    return currentScope(tracker->accountabilityPreferences()) == scope;
}

void Verification::automaticCheckTimedOut(const QUuid& token)
{
    finishScreenCheck(token, QStringLiteral("Screen check timed out · will retry"));
}

} // namespace plomvex
