#pragma once

#include "blocker/focus_blocker_lease.h"
#include "checks/camera/camera_probe.h"
#include "platform/threads/analysis_worker.h"
#include "checks/camera/paper_framing_panel.h"
#include "checks/capture_kinds.h"
#include "checks/screen/phrase_matching.h"
#include "checks/screen/screen_verdict.h"
#include "checks/verification.h"
#include "engine/absent_services.h"
#include "engine/accent_choice.h"
#include "engine/activity_status.h"
#include "engine/atomic_file.h"
#include "engine/construction_steps.h"
#include "engine/context_question.h"
#include "engine/data_file_location.h"
#include "engine/evaluation_state.h"
#include "engine/quiet_work.h"
#include "engine/reminder_draft.h"
#include "engine/school_location.h"
#include "model/goal_progress.h"
#include "model/home_quotes.h"
#include "model/outcome.h"
#include "model/period_report.h"
#include "model/session_text_cache.h"
#include "model/tracking_data.h"
#include "platform/clock.h"
#include "platform/delayed_calls.h"
#include "platform/privacy_settings.h"
#include "platform/screen/screen_frames.h"
#include "platform/service_sources.h"
#include "platform/system_log.h"
#include "platform/task_title_model.h"
#include "platform/window_picker.h"
#include "platform/foreground_apps.h"
#include "platform/input_event_source.h"
#include "platform/input/input_monitor.h"
#include "platform/location_provider.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace plomvex {

class Camera;
class DesktopLink;
class FrameAnalyzer;
class FrameDetectors;
class MotionSetting;
class ScreenCapture;
class TextRecognizer;

// Writes or removes the blocker lease in `directory` (see writeFocusBlockerLease).
using FocusBlockerLeaseWriter = std::function<Status(
    const std::optional<FocusBlockerPreferences>& preferences, const QString& directory, double uptimeNow)>;

// The desktop's stored "floatingClockTimerOnly" (false when never set).
bool readFloatingTimerOnlyDefault();

// What the Tracker is built with. Tests replace the file system, the lease writer and
// the construction steps.
struct TrackerEnvironment {
    Clock& clock;
    QString dataFile;                                   // chosen once: chooseDataFile
    QString defaultDataFile = defaultDataFileURL();     // the lease is kept only for this one
    FocusBlockerLeaseWriter writeLease = writeFocusBlockerLease;
    std::vector<ConstructionStep> constructionSteps = launchConstructionSteps();
    FileSystemSteps* fileSystem = &realFileSystem();
    // Desktop services; a missing one (no display, no location service) is answered as
    // unavailable.
    ForegroundApps* foregroundApps = nullptr;
    InputEventSource* inputEvents = nullptr;
    LocationProvider* locationProvider = nullptr;
    // Screen-check services; a missing one answers as unavailable. Time-outs run on the
    // Qt event loop unless a test gives its own delayed calls.
    ScreenCapture* screenCapture = nullptr;
    TextRecognizer* textRecognizer = nullptr;
    WindowPicker* windowPicker = nullptr;
    TaskTitleModel* taskTitleModel = nullptr;
    SystemLog* screenLog = nullptr;
    PrivacySettings* privacySettings = nullptr;
    DelayedCalls* delayedCalls = nullptr;
    // Which desktop service serves each signal, for the pages that show the signals.
    ServiceSources serviceSources = {};
    // Camera-check services; without a camera the checks find access unavailable, and
    // without detectors every frame's analysis fails.
    Camera* camera = nullptr;
    FrameDetectors* frameDetectors = nullptr;
    // Where frames are analysed; without it a thread of the Tracker's own.
    AnalysisWorker* analysisWorker = nullptr;
    // Makes the paper framing guide's window; without it the guide runs unseen.
    PaperGuideWindowMaker makePaperGuideWindow = nullptr;
    // Makes the phone link's bridge, a child of the Tracker; without it there is none.
    std::function<DesktopLink*(Tracker&)> makePhoneBridge = nullptr;
    // The user default "floatingClockTimerOnly": the compact timer while no floating
    // settings are stored. The program reads it once at launch.
    bool floatingTimerOnlyDefault = false;
    // The desktop's motion setting; without it motion is on.
    MotionSetting* motionSetting = nullptr;
};

// User-visible failure texts of the data file.
inline constexpr const char* kOpenFailurePrefix = "PLOMVEX couldn’t open its local log. ";
inline constexpr const char* kSaveFailurePrefix = "PLOMVEX couldn’t save your change. ";
inline constexpr const char* kRelaunchMessage = "Relaunch PLOMVEX after restoring access to its local log.";
inline constexpr const char* kFocusBlockerFailurePrefix = "Browser blocker couldn’t update its local state. ";

// The one model object: owns the persisted record and publishes it and the transient
// state. Every change to the record goes through `update`. Main thread only.
class Tracker : public QObject {
    Q_OBJECT

public:
    using Change = std::function<void(TrackingData&)>;

    // Loads the data file and runs the construction steps; never fails. A file that
    // cannot be read leaves the Tracker read-failed until relaunch.
    explicit Tracker(TrackerEnvironment environment, QObject* parent = nullptr);

    // Published fields.
    const TrackingData& data() const { return data_; }
    const std::optional<QString>& failure() const { return failure_; }
    const std::optional<QString>& focusBlockerError() const { return focusBlockerError_; }
    Date now() const { return now_; }
    const Engagement& pendingEngagement() const { return pendingEngagement_; }

    // Stored fields read elsewhere.
    bool readFailed() const { return readFailed_; }
    const QString& file() const { return file_; }
    const std::vector<EvidenceSpan>& pendingInferred() const { return pendingInferred_; }
    Clock& clock() const { return environment_.clock; }

    // The current time of every running figure: a pending check-in's cutoff, else `now`.
    Date effectiveNow() const;

    void setNow(Date now);
    // Publishes a failure or refusal message (every time, also when it repeats).
    void setFailure(const QString& message);
    void clearFailure();

    // Applies `change` to a copy of the record, saves the copy and only then publishes
    // it. False when refused (read-failed) or when the save failed; `failure` says why.
    bool update(const Change& change);

    // Updates with one fixed change each.
    bool updateClearingPause();
    bool updatePreferences(const AccountabilityPreferences& preferences);
    bool updateOnboarded();
    bool updateSchoolSite(double latitude, double longitude);
    bool updateLinkedWellness(const std::vector<WellnessEntry>& entries);
    bool updateFloatingPreferences(const FloatingPreferences& preferences);
    bool updateFocusBlocker(const FocusBlockerPreferences& preferences);
    bool updateHomeMusicEnabled(bool enabled);
    bool updateHomeAppearance(const HomeAppearance& appearance);
    bool updateClearingHomeWallpaperID();
    // `index` must name an item of `items`; otherwise nothing is done and the result is false.
    bool updateWorkItemDetails(int index, const QString& name, std::optional<WorkGroup> group,
                               const std::optional<QString>& contextTerms);
    bool updateDesktopClockEnabled(bool enabled);
    bool updateActivityEnabled(bool enabled);
    bool updateLocationEnabled(bool enabled);
    bool updateClearingSchoolSite();
    bool updateOverlayEnabled(bool enabled);
    bool updateDesktopClockQuotes(bool enabled);
    bool updateCheckInPhoneLikely(bool phoneLikely);
    bool updateHomeDisplayName(const QString& name);
    bool updateAccentName(AccentChoice accent);
    bool updateContextPromptsEnabled(bool enabled);

    // Brings the blocker lease in line with `data` (removes it when `terminating`).
    // Only for the default data file. Failures go to `focusBlockerError`.
    void writeFocusBlockerState(bool terminating);

    // Derived reports, each computed at most once per ten-second bucket of the clock and
    // on the first request after a committed change.
    Report report(ReportPeriod period);
    HomeMetrics homeMetrics();
    std::optional<HomeGoalProgress> homeGoalProgress();
    // The completed sessions that can hold time at or after `from` (sessionsEndingSince),
    // kept until the record changes or another `from` is asked for: a view refreshed every
    // second over today reads today's few sessions instead of the whole history. The
    // pointers are valid until the next change of the record.
    const std::vector<const Session*>& completedEndingSince(Date from);

    // Adds the engagement and inferred evidence observed but not yet saved to the
    // active session of `data` (a copy being changed). The pending values stay.
    void foldPendingEngagement(TrackingData& data) const;

    // --- clocking, switching, pauses, clocks and planning ---
public:
    // Clocking in and switching. `automatic` only for automatic switching from a screen check.
    void startWork(QUuid itemID, Date date, bool automatic);
    void startWorkNow(QUuid itemID);
    // The change step of a clock-in, on a copy being changed (after foldPendingEngagement).
    void applySwitch(TrackingData& data, QUuid itemID, Date date, EndReason reason) const;
    // The item of the block scheduled at `now`, and the item a work-group action clocks in.
    std::optional<WorkItem> scheduledItem() const;
    std::optional<WorkItem> itemToStart(WorkGroup group) const;
    Date lastManualSwitch() const { return lastManualSwitch_; }
    // The work-item editor's "Add & start" counts as a switch the user made.
    void setLastManualSwitch(Date date) { lastManualSwitch_ = date; }

    // Pauses, breaks and clocking out.
    std::optional<WorkItem> activeItem() const;
    std::optional<WorkItem> pausedItem() const;
    // Ends the active session at the date, or at a pending check-in's cutoff.
    void pauseActive(EndReason reason, bool pause, Date date, bool focusBreak);
    void takeBreak();
    void clockOut();
    // The change step shared by pausing, clocking out and the scheduled block end.
    void endSessionChange(TrackingData& data, Date endDate, EndReason reason, bool pause, Date date,
                          bool focusBreak) const;
    const std::optional<QUuid>& paperResumeItemID() const { return paperResumeItemID_; }

    // The clocks. The work timer at effectiveNow; the focus timer and group clock are
    // plain functions of `data` (focus_timer.h, work_clocks.h).
    double timerSeconds() const;
    // The stored home clock, or the default record, normalized.
    HomeClockPreferences homeClockPreferences() const;
    // The stored floating settings unchanged, or the default record (compact timer when
    // the user default asks for it). Every floating panel reads them through this.
    FloatingPreferences floatingPreferences() const;
    void changeHomeClock(const HomeClockPreferences& preferences, Date date);

    // "--continue-after-update": true when the work session goes on.
    bool continueAfterUpdate(QUuid sessionID, Date date);

    // Planning and settings. Refusals publish their text in `failure`.
    bool saveWeeklyGoal(const WeeklyGoal& goal);
    void applyPreferences(const AccountabilityPreferences& preferences);
    bool saveBlock(const WorkBlock& block);
    void toggleBlockDone(QUuid blockID, Date date);
    std::optional<QString> validateWorkName(const QString& name, WorkGroup group, std::optional<QUuid> excluding);
    // The change step that adds a work item, run through `update` by the work-item editor.
    void addWorkItem(TrackingData& data, const QString& name, std::optional<WorkGroup> group,
                     std::optional<QString> contextTerms, bool clockIn, Date date) const;

    // The user's calendar: every clocking rule works on its days.
    Calendar calendar() const;

    // Called by every start, switch, pause and stop; bodies in tracker_sampling.cpp.
    void drainInputCounters();
    void resetObservation();
    void setPaperWork(bool on, Date date);
    bool paperModeActive() const;
    // Moves the home quote cycle on to `uptime` (system-uptime seconds) with the mood of the
    // effective home clock and publishes its quote; `homeQuoteChanged` only when it changed.
    void refreshHomeQuote(double uptime);
    // The quote the home clock shows, if any.
    const std::optional<DesktopQuote>& homeQuote() const { return homeQuote_; }
    const HomeQuoteCycle& homeQuotes() const { return homeQuotes_; }

signals:
    void homeQuoteChanged();

private:
    HomeQuoteCycle homeQuotes_;
    std::optional<DesktopQuote> homeQuote_;
    Date lastManualSwitch_ = -std::numeric_limits<double>::infinity();
    std::optional<QUuid> paperResumeItemID_;
    // --- end of clocking, switching, pauses, clocks and planning ---

    // --- evaluation, check-ins, sampling and location ---
public:
    // The effective check-in and verification settings (the default record when none is stored).
    AccountabilityPreferences accountabilityPreferences() const
    {
        return effectiveAccountabilityPreferences(data_.preferences);
    }

    // The periodic evaluation: every time-driven rule, in a fixed order.
    void evaluate(Date now, bool dashboardVisible);
    bool activeItemIsSchool() const;
    bool automaticScreenChecksActive() const;
    bool periodicCameraChecksActive() const;

    // Check-ins after inactivity.
    void checkInStep(Date now, std::optional<double> inputAge, std::optional<std::int32_t> visualPID);
    void confirmPresence(Date date);
    void markPhoneLikely(bool finding, const QUuid& sessionID, Date followUpStarted);
    void setQuietWork(std::optional<QuietWork> kind, Date date);
    void saveEngagement(std::optional<Date> date = std::nullopt);
    void flushInferredEvidence();

    // Input, front application and evidence.
    std::optional<ObservedSample> recentExternalSnapshot() const;
    void addPendingInferred(Date from, Date to);
    void recordPaperObservation(PaperFraming framing, const QUuid& sessionID, Date date);
    void applyPaperActivity(const QUuid& sessionID, Date date);
    // drainInputCounters, setPaperWork, resetObservation and paperModeActive are declared
    // with the clocking operations that call them; their bodies are in tracker_sampling.cpp.

    // School location.
    void refreshPresence();
    void setSchoolSite(double latitude, double longitude);
    void setSchoolHere();

    // Activity status.
    QString evidenceStatusText() const;
    ActivityState inferredActivityState() const;
    void setActivityEnabled(bool enabled);

    // The screen and camera checker, created on first use.
    Verification& verification();
    // The phone link's bridge, created on first use (null without a maker).
    DesktopLink* phoneBridge();
    void applyCaptureRetention(bool force);
    Date currentDate() const { return clock().now(); }

    // Published state of the evaluation and the checks.
    const std::optional<ActivitySnapshot>& snapshot() const { return snapshot_; }
    Presence presence() const { return presence_; }
    const std::optional<QString>& captureStatus() const { return captureStatus_; }
    const std::optional<QString>& screenStatus() const { return screenStatus_; }
    const std::optional<QString>& screenTestStatus() const { return screenTestStatus_; }
    const std::optional<ScreenVerdict>& screenVerdict() const { return screenVerdict_; }
    const std::optional<QuietWork>& quietWork() const { return quietWork_; }
    const std::optional<Date>& quietUntil() const { return quietUntil_; }
    const std::optional<QString>& captureLibraryError() const { return captureLibraryError_; }
    std::int64_t captureLibraryRevision() const { return captureLibraryRevision_; }
    bool captureBusy() const { return captureBusy_; }
    bool screenAccessAvailable() const { return screenAccessAvailable_; }
    bool cameraAccessAvailable() const { return cameraAccessAvailable_; }
    // Whether the computer has a camera at all; announced with the access.
    bool cameraPresent() const { return cameraPresent_; }
    const CaptureMeter& screenMeter() const { return screenMeter_; }
    const CaptureMeter& cameraMeter() const { return cameraMeter_; }
    bool watchingWindow() const { return watchingWindow_; }
    // Transient state other parts read.
    const std::optional<Date>& confirmedInputAt() const { return confirmedInputAt_; }
    bool inputRecent() const { return inputRecent_; }
    SchoolLocation& schoolLocation() const;

    // Written by the checks.
    void setScreenStatus(const std::optional<QString>& status);
    void setCaptureStatus(const std::optional<QString>& status);
    void setScreenTestStatus(const std::optional<QString>& status);
    void setCaptureBusy(bool busy);
    void setWatchingWindow(bool watching);
    void publishScreenVerdict(const std::optional<ScreenVerdict>& verdict);
    void setCaptureLibraryError(const std::optional<QString>& error);
    void setCameraAccessAvailable(bool available);
    void setCameraPresent(bool present);
    void changeCameraMeter(const std::function<void(CaptureMeter&)>& change);
    // The camera-check services, or stand-ins answering as unavailable.
    Camera& camera();
    FrameAnalyzer& frameAnalyzer();
    AnalysisWorker& analysisWorker();
    const PaperGuideWindowMaker& paperGuideWindowMaker() const { return environment_.makePaperGuideWindow; }
    // Paper-work mode: the end of the last paper evidence, the last time a page was seen.
    const std::optional<Date>& paperEvidenceAt() const { return paperEvidenceAt_; }
    const std::optional<Date>& lastPaperPageAt() const { return lastPaperPageAt_; }

signals:
    void cameraAccessAvailableChanged();
    void cameraMeterChanged();
    void snapshotChanged();
    void presenceChanged();
    void pendingEngagementChanged();
    void captureStatusChanged();
    void screenStatusChanged();
    void screenTestStatusChanged();
    void screenVerdictChanged();
    void quietWorkChanged();
    void captureLibraryErrorChanged();
    void captureLibraryRevisionChanged();
    void captureBusyChanged();
    void paperModeActiveChanged();
    void watchingWindowChanged();

private:
    bool activityOn() const;
    void applyScheduleAndFocus(Date now);
    std::optional<ActivitySnapshot> sampleActivity(Date now, bool dashboardVisible);
    void accrueAndBookkeep(const std::optional<ActivitySnapshot>& snap, Date now);
    void creditInferredInterval(const ActivitySample& previous, Date now);
    void frontAppObserved(const ActivitySnapshot& snap, Date now, double foregroundAge);
    void publishSnapshot(const std::optional<ActivitySnapshot>& snap);
    void publishQuietWork(std::optional<QuietWork> kind, std::optional<Date> until);
    void publishPaperModeActive(bool on);
    // The desktop services, or stand-ins answering as missing services when the
    // environment has none. Made on first use: the environment is set up after this block.
    ForegroundApps& foregroundApps() const;
    InputEventSource& inputEvents() const;
    InputMonitor& inputMonitor() const;

    // Stand-ins for platform services the environment did not provide.
    mutable std::unique_ptr<ForegroundApps> ownForegroundApps_;
    mutable std::unique_ptr<InputEventSource> ownInputEvents_;
    mutable std::unique_ptr<LocationProvider> ownLocationProvider_;

    std::optional<ActivitySnapshot> snapshot_;
    Presence presence_ = Presence::disabled;
    Date lastEngagementSave_ = -std::numeric_limits<double>::infinity();
    std::optional<QString> captureStatus_;
    std::optional<QString> screenStatus_;
    std::optional<QString> screenTestStatus_;
    std::optional<ScreenVerdict> screenVerdict_;
    std::optional<QuietWork> quietWork_;
    std::optional<Date> quietUntil_;
    std::optional<QString> captureLibraryError_;
    std::int64_t captureLibraryRevision_ = 0;
    Date lastCaptureCleanup_ = -std::numeric_limits<double>::infinity();
    std::optional<VisualActivity> visualActivity_;
    std::optional<SwitchCandidate> switchCandidate_;
    bool captureBusy_ = false;
    bool screenAccessAvailable_ = false;
    bool cameraAccessAvailable_ = false;
    bool cameraPresent_ = true;
    CaptureMeter screenMeter_;
    CaptureMeter cameraMeter_;
    bool paperModeActive_ = false;
    std::optional<Date> paperEvidenceAt_;
    std::optional<Date> paperModeStartedAt_;
    std::optional<Date> lastPaperPageAt_;
    bool watchingWindow_ = false;
    std::optional<Date> confirmedInputAt_;
    std::optional<ScreenMatch> screenMatch_;
    std::optional<Date> lastSampleDate_;
    std::unique_ptr<Verification> verification_;
    DesktopLink* phoneBridge_ = nullptr; // a child QObject
    mutable std::unique_ptr<InputMonitor> inputMonitor_;
    QStringList cachedApps_;
    Date appListCheckedAt_ = -std::numeric_limits<double>::infinity();
    mutable std::unique_ptr<SchoolLocation> schoolLocation_;
    std::optional<ActivitySample> lastSample_;
    std::optional<double> foregroundSince_;
    bool inputRecent_ = false;
    std::optional<ExternalSample> lastExternal_;
    std::optional<ExternalSample> notedOutside_; // by `noteOutsideFront`
    // --- end of evaluation, check-ins, sampling and location ---

    // --- screen checks and context questions ---
public:
    // The screen-check services, or stand-ins answering as unavailable.
    ScreenFrames& screenFrames();
    WindowPicker* windowPicker() const { return environment_.windowPicker; }
    TaskTitleModel& taskTitleModel();
    SystemLog& screenLog();
    PrivacySettings* privacySettings() const { return environment_.privacySettings; }
    // Which desktop service serves each signal in this session; empty in a test's Tracker.
    const ServiceSources& serviceSources() const { return environment_.serviceSources; }
    DelayedCalls& delayedCalls();

    // While the session is locked the front application reads as the login window.
    void setSessionLocked(bool locked);
    bool sessionLocked() const { return sessionLocked_; }
    // The front application now, and a fresh snapshot of it without the running-application
    // list and with both input ages infinite.
    std::optional<ApplicationInfo> frontApplication();
    std::optional<ActivitySnapshot> freshFrontSnapshot();
    // Reads the front application now and, when it is another program's, keeps it as the
    // last outside window seen. A panel about to take a click or the keyboard notes it, so
    // a request made from the panel a moment later still knows the window the user came
    // from, however long ago the last evaluation ran (every 10 s while clocked out).
    void noteOutsideFront();
    // The last application seen in front that was another program's, by the evaluation or
    // by `noteOutsideFront`, when seen at most `within` seconds ago.
    std::optional<ActivitySnapshot> recentOutsideFront(double within) const;

    // Phrase lists of the current data.
    QString contextPhrases(const WorkItem& item) const;
    ContextCandidate contextCandidate(const WorkItem& item) const;
    std::vector<ContextCandidate> contextCandidates() const;

    // Applying a finished screen check to the session.
    void applyScreenCheck(ScreenVerdict verdict, std::optional<QUuid> suggested, const QUuid& sessionID,
                          const ActivitySnapshot& snapshot, Date now);
    void recordContextMatch(bool matched, const QUuid& sessionID, std::optional<std::int32_t> pid);
    // Keeps the frame as a JPEG thumbnail in "Captures" beside the data file when samples
    // of its kind are kept; failures go to `captureLibraryError`.
    void saveCapture(const FrameHandle& frame, CaptureKind kind, std::optional<ScreenFrameRole> role);

    // Published by the screen checks.
    const std::optional<ScreenCheckSummary>& lastScreenCheck() const { return lastScreenCheck_; }
    void setLastScreenCheck(const ScreenCheckSummary& summary);
    void setScreenAccessAvailable(bool available);
    void changeScreenMeter(const std::function<void(CaptureMeter&)>& change);
    const std::optional<ScreenMatch>& screenMatch() const { return screenMatch_; }
    const std::optional<VisualActivity>& visualActivity() const { return visualActivity_; }
    const std::optional<SwitchCandidate>& switchCandidate() const { return switchCandidate_; }

    // Context questions.
    const std::optional<ContextQuestion>& contextQuestion() const { return contextQuestion_; }
    void askAboutScreenContent(std::optional<QUuid> suggested, const QUuid& sessionID,
                               const std::optional<QString>& appID, const std::optional<QString>& appName);
    void askAboutFrontApp(const ActivitySnapshot& snapshot, Date now, double secondsInFront);
    bool mayAskAbout(const QString& appID, Date now) const;
    std::optional<WorkItem> itemForOpenQuestion(const ContextQuestion& question) const;
    // Refused unless `question` is the one still open: a prompt left on screen never
    // answers a question that replaced it.
    bool answerContextQuestion(const QUuid& itemID, const ContextQuestion& question);
    void rememberContextAnswer(TrackingData& data, const ContextQuestion& question, const QUuid& itemID,
                               bool switching, Date now) const;
    // Closes the open question and stamps the cool-down for its application.
    void dismissContextQuestion();
    // Closes the open question without a new stamp: the cool-down keeps the time it was raised.
    void clearContextQuestion();

signals:
    void lastScreenCheckChanged();
    void screenAccessAvailableChanged();
    void screenMeterChanged();
    void contextQuestionChanged();

private:
    void publishContextQuestion(const std::optional<ContextQuestion>& question);

    bool sessionLocked_ = false;
    std::optional<ScreenCheckSummary> lastScreenCheck_;
    std::optional<ContextQuestion> contextQuestion_;
    QHash<QString, Date> lastContextPrompt_;
    mutable std::unique_ptr<ForegroundApps> loginWindowApps_;
    std::unique_ptr<ScreenFrames> screenFrames_;
    std::unique_ptr<TaskTitleModel> ownTaskTitleModel_;
    std::unique_ptr<SystemLog> ownScreenLog_;
    std::unique_ptr<DelayedCalls> ownDelayedCalls_;
    std::unique_ptr<Camera> ownCamera_;
    std::unique_ptr<FrameDetectors> ownFrameDetectors_;
    std::unique_ptr<FrameAnalyzer> frameAnalyzer_;
    // After the analyzer, so it goes first and waits for the analysis it runs.
    std::unique_ptr<AnalysisWorker> ownAnalysisWorker_;
    // --- end of screen checks and context questions ---

    // --- requests to the views ---
public:
    // The first-run set-up is to be shown.
    bool showSetup() const { return showSetup_; }
    void setShowSetup(bool show)
    {
        showSetup_ = show;
        emit showSetupChanged();
    }
    // A request to open the work-item editor for a new item, in `newWorkGroup` when given.
    bool createWork() const { return createWork_; }
    void setCreateWork(bool create)
    {
        createWork_ = create;
        emit createWorkChanged();
    }
    const std::optional<WorkGroup>& newWorkGroup() const { return newWorkGroup_; }
    void setNewWorkGroup(std::optional<WorkGroup> group) { newWorkGroup_ = group; }
    // A request to show the reminders page.
    bool showReminders() const { return showReminders_; }
    void setShowReminders(bool show)
    {
        showReminders_ = show;
        emit showRemindersChanged();
    }

signals:
    void showSetupChanged();
    void createWorkChanged();
    void showRemindersChanged();

private:
    bool showSetup_ = false;
    bool createWork_ = false;
    std::optional<WorkGroup> newWorkGroup_;
    bool showReminders_ = false;
    // --- end of requests to the views ---

    // --- reminder drafts ---
public:
    // The draft the composer edits; set when a preparation publishes, cleared when the
    // composer closes.
    const std::optional<ReminderDraft>& reminderDraft() const { return reminderDraft_; }
    void setReminderDraft(std::optional<ReminderDraft> draft)
    {
        if (reminderDraft_ == draft)
            return;
        reminderDraft_ = std::move(draft);
        emit reminderDraftChanged();
    }
    // A "Remind Me" preparation is under way.
    bool preparingReminder() const { return preparingReminder_; }
    void setPreparingReminder(bool preparing)
    {
        if (preparingReminder_ == preparing)
            return;
        preparingReminder_ = preparing;
        emit preparingReminderChanged();
    }
    // The status text of the last reminder save.
    const std::optional<QString>& reminderMessage() const { return reminderMessage_; }
    void setReminderMessage(std::optional<QString> message)
    {
        if (reminderMessage_ == message)
            return;
        reminderMessage_ = std::move(message);
        emit reminderMessageChanged();
    }
    // The id of the current preparation; only that attempt may publish a draft.
    const std::optional<QUuid>& reminderPreparationID() const { return reminderPreparationID_; }
    void setReminderPreparationID(std::optional<QUuid> id) { reminderPreparationID_ = id; }
    // The last sample taken while another application was in front, with its uptime.
    const std::optional<ExternalSample>& lastExternal() const { return lastExternal_; }

signals:
    void reminderDraftChanged();
    void preparingReminderChanged();
    void reminderMessageChanged();

private:
    std::optional<ReminderDraft> reminderDraft_;
    bool preparingReminder_ = false;
    std::optional<QString> reminderMessage_;
    std::optional<QUuid> reminderPreparationID_;
    // --- end of reminder drafts ---


    // --- the desktop's motion setting ---
public:
    // True while the desktop asks for less motion; animations then jump to their end.
    bool reduceMotion() const;

signals:
    void reduceMotionChanged();

signals:
    void dataChanged();
    void failureChanged();
    void focusBlockerErrorChanged();
    void nowChanged();

private:
    void construct();
    // Fills the kept session texts a slice at a time after a load, while the program idles.
    void prepareSessionTexts();
    void publishData(TrackingData data);
    void clearCaches();
    void setFocusBlockerError(std::optional<QString> error);

    TrackerEnvironment environment_;

    // Persisted state and its failure texts.
    TrackingData data_;
    std::optional<QString> failure_;
    std::optional<QString> focusBlockerError_;
    Date now_ = 0;
    bool readFailed_ = false;
    const QString file_;
    SessionTextCache sessionTexts_; // the texts of the sessions last saved

    // Derived-result caches, keyed by a ten-second bucket of the clock.
    struct ReportCache {
        ReportPeriod period;
        double bucket;
        Report report;
    };
    struct HomeCache {
        double bucket;
        HomeMetrics metrics;
    };
    struct HomeGoalCache {
        QUuid goalID;
        double bucket;
        HomeGoalProgress progress;
    };
    std::optional<ReportCache> reportCache_;
    std::optional<HomeCache> homeCache_;
    std::optional<HomeGoalCache> homeGoalCache_;
    struct RecentSessions {
        Date from;
        std::vector<const Session*> sessions;
    };
    std::optional<RecentSessions> recentSessions_; // of `data_`: reset whenever it is replaced

    // Engagement gathered since the last save.
    Engagement pendingEngagement_;
    std::vector<EvidenceSpan> pendingInferred_;
};

// Whether the blocker lease has to be rewritten after `before` became `after`: a session
// started or ended, or the blocker preferences differ (absent against present counts;
// the domains compare in order). Replacing one active session by another does not count.
bool focusBlockerLeaseAffected(const TrackingData& before, const TrackingData& after);

} // namespace plomvex
