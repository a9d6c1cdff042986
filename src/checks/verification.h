#pragma once

#include "engine/activity_snapshot.h"
#include "model/outcome.h"
#include "model/work_records.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace plomvex {

class Tracker;
class CameraProbe; // the one-frame camera probe of the camera checks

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

    bool operator==(const CaptureMeter&) const = default;
};

// A running asynchronous step that can be cancelled.
struct CancellableTask {
    std::function<void()> cancel;
};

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
    QPointer<QObject> paperFraming; // the open framing-guide panel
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

    // Steps of the periodic evaluation.
    void runAutomaticScreenCheck(const ActivitySnapshot& snapshot, Date now);
    void watchTick(const ActivitySnapshot& snapshot, Date now);
    void samplePaperWork(Date now);
    void runScheduledCameraCheck(Date now);

    // Camera side.
    void cancelCameraCheck();
    void cancelInactivityCheck();
    void checkCameraForMissedCheckIn(const Session& session, Date followUpStarted);
    void stopInactivityCameraCheck();
    void stopPaperFraming();
    void stopPeriodicCameraCheck();
};

} // namespace plomvex
