#pragma once

#include "checks/reminder_window.h"
#include "checks/screen/phrase_matching.h"
#include "checks/screen/screen_classifier.h"
#include "checks/screen/screen_verdict.h"
#include "engine/activity_snapshot.h"
#include "model/accountability_preferences.h"
#include "model/outcome.h"
#include "model/work_records.h"
#include "platform/screen_content.h"
#include "platform/screen/screen_frames.h"
#include "platform/window_picker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace plomvex {

class Tracker;
class CameraProbe; // the one-frame camera probe of the camera checks
class PaperFramingPanel;
struct CameraObservation;

// Paper framing states, in order; `showHand` and `ready` mean the page is in view.
enum class PaperFraming { findPage, fitPage, moveCloser, showHand, ready };

// When paper-work sampling offers the framing guide.
struct PaperFramingMonitor {
    int misses = 0;
    Date promptAfter = -std::numeric_limits<double>::infinity();

    bool operator==(const PaperFramingMonitor&) const = default;
};

// Capture counters of the screen or camera checks.
struct CaptureMeter {
    std::int64_t attempts = 0;
    std::int64_t frames = 0; // captures that produced a non-blank frame
    std::optional<Date> lastFrame;

    // Adds the other meter's counts and keeps the later last frame.
    void merge(const CaptureMeter& other);
    // "3 frames / 4 attempts", then " · Last at " and `timeText` of the last frame when there is one.
    QString meterText(const std::function<QString(Date)>& timeText) const;

    bool operator==(const CaptureMeter&) const = default;
};

// A running asynchronous step that can be cancelled.
struct CancellableTask {
    std::function<void()> cancel;
};

// Seconds between recurring camera checks: 30 unless set, clamped to 15...180.
double cameraCheckInterval(std::optional<std::int64_t> seconds);

// Error texts of the checks.
enum class VerificationError { cancelled, camera, image };
QString errorDescription(VerificationError error);

// A window the user picked: what to capture and whose it is.
struct SelectedWindow {
    CaptureFilter filter;
    ShareableWindow window;

    // Exactly one window with an owning application.
    bool readable() const { return filter.kind == CaptureFilter::Kind::window && window.owningApplication; }
};

// The outcome of reading an image file: whether the phrases matched, or a failure text.
using ImageCheckResult = Outcome<bool>;

// Shows the file-open panel for one image file with the message; `done` gets the chosen
// path, or none when the user cancelled.
using ImageFilePanel =
    std::function<void(const QString& message, std::function<void(std::optional<QString> path)> done)>;

// The screen and camera checker the Tracker owns: which check is in flight (by token),
// the selected-window watch, suspension, and the camera and paper-work bookkeeping.
// Main thread only. The checks themselves fill in the capture work; the operations here
// keep the tokens and the Tracker's status fields consistent.
class Verification {
public:
    explicit Verification(Tracker* tracker);
    ~Verification();
    Verification(const Verification&) = delete;
    Verification& operator=(const Verification&) = delete;

    // The selected-window watch's tick.
    using WatchHook = std::function<void(const ActivitySnapshot&, Date)>;

    // Fields, in order.
    QPointer<Tracker> tracker;
    const QString screenLogSubsystem = QStringLiteral("com.plomvex.macos");
    const QString screenLogCategory = QStringLiteral("ScreenChecks");
    std::shared_ptr<QObject> selection; // a window choice in progress
    std::optional<QUuid> screenToken;
    std::optional<QUuid> testToken;
    std::optional<QUuid> automaticToken;
    std::optional<CancellableTask> automaticTask;
    Date automaticLastAttempt = -std::numeric_limits<double>::infinity();
    std::optional<std::int32_t> automaticLastPID;
    bool screenSuspended = false;
    // Camera side.
    std::optional<QUuid> cameraToken;
    std::optional<QUuid> inactivityToken;
    std::optional<QUuid> periodicToken;
    std::optional<QUuid> paperToken;
    std::optional<QUuid> paperGuideToken;
    bool paperGuideRequested = false;
    std::unique_ptr<PaperFramingPanel> paperFraming; // the framing guide, made when first opened
    PaperFramingMonitor paperFramingMonitor;
    Date lastCameraAttempt = -std::numeric_limits<double>::infinity();
    Date nextPaperSampleAt = -std::numeric_limits<double>::infinity();
    std::optional<QUuid> cameraSession;
    int watchFailures = 0;
    std::shared_ptr<CameraProbe> camera;
    WatchHook watch;

    // Screen side: the token discipline every screen check shares.
    void finishScreenCheck(const QUuid& token, const std::optional<QString>& status);
    void resetAutomaticCheck();
    void stopScreenCheck();
    void endWindowWatch();
    void screenCheckTimedOut(const QUuid& token);
    void countWatchFailure();
    void setSuspended(bool suspended);

    // The settings' screen operations (verification_settings.cpp): stores the automatic scope,
    // stopping what a new scope replaces; checks the screen-recording access and says so.
    void setAutomaticScreenScope(AutomaticScreenScope scope);
    void requestScreenRecordingAccess();

    // Time-outs, permissions, settings panes and background recognition.
    void armScreenTimeout(const QUuid& token);
    void refreshPermissions();
    void openPrivacySettings(const QString& paneSuffix);
    void recognizeTextInBackground(const FrameHandle& frame, std::function<void(Outcome<QStringList>)> done);
    // Fails as recognition does; a caller that wants an empty text on failure maps it.
    void recognizeJoinedTextInBackground(const FrameHandle& frame, std::function<void(Outcome<QString>)> done);

    // Automatic screen check (automatic_screen_check.cpp).
    bool isCurrentAutomaticCheck(const QUuid& token, const QUuid& sessionID, AutomaticScreenScope scope) const;
    void automaticCheckTimedOut(const QUuid& token);

    // Selected-window watch (window_watch.cpp). `watch` false reads the picked window once.
    void chooseWatchedWindow(bool watch);
    void handleWindowChoice(const WindowPickResult& result, const QUuid& token, bool watch, const Session& session,
                            const QString& phrases, const std::vector<ContextCandidate>& candidates);
    void startWindowWatch(const SelectedWindow& selected, const Session& session);
    void checkSelectedWindow(const SelectedWindow& selected, const QUuid& token, const QUuid& sessionID,
                             const QString& phrases, const std::vector<ContextCandidate>& candidates);

    // Screen test and image check (screen_test.cpp).
    void testScreenCapture();
    void checkImageFile(const ImageFilePanel& panel);
    void checkImage(const std::optional<QString>& path, const QUuid& token, const QString& phrases,
                    const Session& session);
    void finishImageCheck(const ImageCheckResult& result, const QUuid& token, const QUuid& sessionID,
                          std::optional<std::int32_t> pid);

    // Reads the front window of the process for a reminder draft (reminder_window.cpp):
    // one capture of each of its first two readable windows, front first, until one shows
    // something, then text recognition. Fails with a text for the draft's note.
    void readReminderWindow(std::int32_t processID, std::function<void(Outcome<ReminderWindowText>)> done);

    // Steps of the periodic evaluation.
    void runAutomaticScreenCheck(const ActivitySnapshot& snapshot, Date now);
    void watchTick(const ActivitySnapshot& snapshot, Date now);
    void samplePaperWork(Date now);
    void runScheduledCameraCheck(Date now);

    // Camera checks (checks/camera/camera_checks.cpp): one camera slot shared by every
    // kind of check, held by `cameraToken`.
    void checkCameraNow();
    void startPresenceCheck(const QUuid& token, const std::optional<QUuid>& sessionID);
    void applyPresenceResult(const Outcome<CameraObservation>& result, const QUuid& token);
    void applyScheduledCheckResult(const Outcome<CameraObservation>& result, const QUuid& token);
    void checkCameraForMissedCheckIn(const Session& session, Date followUpStarted);
    void completeCameraCheck(const Outcome<CameraObservation>& result, const QUuid& token, const QUuid& sessionID,
                             Date followUpStarted);
    void finishCameraCheck(const std::optional<QUuid>& token, const QString& status);
    void cancelCameraCheck();
    void cancelInactivityCheck();
    void stopPeriodicCameraCheck();
    void stopManualCameraCheck();
    // Permission flows of the camera settings.
    void requestCameraAccess();
    void enableMissedCheckInCamera();
    void enableRecurringCameraChecks();

    // Paper-work mode (checks/camera/paper_work_mode.cpp).
    void togglePaperWork();
    void openPaperGuide();
    void applyPaperSample(const Outcome<CameraObservation>& result, const QUuid& token, const QUuid& sessionID,
                          Date sampleDate);
    void showPaperGuide(bool lostSight);
    void updatePaperGuide(PaperFraming framing, const QUuid& token, const QUuid& sessionID);
    void paperGuideProbeEnded(const Outcome<CameraObservation>& result, const QUuid& token);
    void closePaperGuide();
    void closePaperGuideIfCurrent(const QUuid& token);
    void stopPaperFraming();

private:
    struct WatchState;
    // A probe on the Tracker's camera, kept in `camera` and started.
    void startProbe(bool checkPhone, bool checkPaper, std::function<void(Outcome<CameraObservation>)> completion);
    // Counts frames a camera check analysed, now.
    void countCameraFrames(int frames);
    void runScreenTest(const QUuid& token);
    void runWatchTick(const std::shared_ptr<WatchState>& state, const ActivitySnapshot& snapshot, Date now);
    void completeWatchCheck(const QUuid& token, const QUuid& sessionID, const SelectedWindow& selected,
                            const FrameHandle& frame, const ScreenClassification& result);
    // Closures hold this weakly: they do nothing once the Verification is gone.
    std::weak_ptr<int> lifetime() const { return alive_; }

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace plomvex
