#pragma once

#include "engine/activity_snapshot.h"
#include "engine/reminder_draft.h"
#include "model/tracking_data.h"
#include "model/linux_wording.h"
#include "platform/delayed_calls.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace plomvex {

class ReminderNotifications;
class Tracker;

// Notes and status texts of drafts and saves.
inline constexpr const char* kNoWorkWindowNote = "Open a work window to use a screen check, or enter a title here.";
inline constexpr const char* kWindowTitleNote = "Suggested from the window title. You can edit it before saving.";
inline constexpr const char* kScreenTooSlowNote = "Screen analysis took too long. Enter or edit the task here.";
inline constexpr const char* kContinuePrefix = "Continue ";
inline constexpr const char* kReminderScheduledText = "Reminder scheduled.";
inline constexpr const char* kSchedulingFailedText = wording::kSchedulingFailed.shown;
inline constexpr const char* kNotificationsOffText = wording::kNotificationsOff.shown;
inline constexpr const char* kReminderNotificationTitle = "PLOMVEX reminder";
inline constexpr const char* kWaitingForServiceText =
    "Waiting for a notification service: the reminder shows as soon as one runs.";
// A reminder this close to its time already counts as waiting for a missing service.
inline constexpr double kWaitingNoticeLeadSeconds = 5 * 60;

// A screen-based preparation publishes a plain draft after this long at the latest.
inline constexpr double kReminderPreparationTimeoutSeconds = 15;
// From this application's own menu, the app that was in front this recently is read.
inline constexpr double kRecentFrontAppSeconds = 12.0;
// A window title used as the reminder title keeps this many characters.
inline constexpr qsizetype kWindowTitleLimit = 90;

// "Continue " and the item's name, or empty without an item.
QString continueTitle(const std::optional<WorkItem>& item);

// "Remind Me", saving and cancelling reminders: the operations on the Tracker's draft
// state and reminder records, and the notifications they schedule. Main thread only.
class Reminders final : public QObject {
    Q_OBJECT
public:
    // `notifications` may be missing: saves then read as notifications not allowed.
    Reminders(Tracker& tracker, ReminderNotifications* notifications, QObject* parent = nullptr);

    // Starts preparing a draft unless one is being prepared or shown; titled from the
    // front work window when `useScreen`. Returns at once.
    void prepareReminder(bool useScreen);
    // Publishes a draft when `preparationID` is still the current attempt.
    void makeReminderDraft(const QUuid& preparationID, const QString& title, const std::optional<WorkItem>& item,
                           const std::optional<QString>& note, bool screenAccessNeeded = false);

    // Stores the reminder and asks for its notification; `done` gets true when it was
    // stored (whatever became of the notification), false when refused or not saved.
    void addReminder(const QString& title, Date date, std::optional<QUuid> workID, std::function<void(bool)> done);
    // Requests the reminder's notification; `done` gets none when it was scheduled,
    // otherwise the status text.
    void scheduleReminderNotification(const WorkReminder& reminder,
                                      std::function<void(std::optional<QString>)> done);
    // Removes the reminder and then its pending or shown notification; false (and the
    // notification left alone) when the removal could not be saved.
    bool cancelReminder(const QUuid& id);
    // A due or soon-due reminder waits because no notification service runs.
    bool waitingForNotificationService() const;
    void cancelReminderNotification(const QUuid& id);

private:
    void draftTask(bool useScreen, const std::optional<ActivitySnapshot>& snapshot, const QUuid& preparationID,
                   const std::optional<WorkItem>& active);
    void plainDraft(const QUuid& preparationID, const std::optional<WorkItem>& item,
                    const std::optional<QString>& note, bool screenAccessNeeded = false);
    void screenDraft(const QUuid& preparationID, const std::optional<WorkItem>& active, const QString& windowTitle,
                     const QString& text);
    void armPreparationTimeout(const QUuid& preparationID, const std::optional<WorkItem>& active);
    // "Reminder scheduled." speaks of a reminder still to come: it goes at its time.
    void endScheduledMessageAt(const QUuid& id, Date due);

    QPointer<Tracker> tracker_;
    ReminderNotifications* notifications_;
    // The reminder whose save put its status in the Tracker's reminder message.
    std::optional<QUuid> messageReminder_;
    std::optional<DelayedCalls::CallID> messageEnd_;
};

} // namespace plomvex
