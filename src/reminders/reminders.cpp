#include "reminders/reminders.h"

#include "checks/screen/phrase_matching.h"
#include "checks/screen/task_title_suggestion.h"
#include "engine/tracker.h"
#include "model/text.h"
#include "platform/reminder_notifications.h"
#include "reminders/reminder_changes.h"
#include "reminders/suggested_reminder_slot.h"

#include <algorithm>

namespace plomvex {

QString continueTitle(const std::optional<WorkItem>& item)
{
    return item ? QString::fromUtf8(kContinuePrefix) + item->name : QString();
}

Reminders::Reminders(Tracker& tracker, ReminderNotifications* notifications, QObject* parent)
    : QObject(parent), tracker_(&tracker), notifications_(notifications)
{
}

void Reminders::prepareReminder(bool useScreen)
{
    if (!tracker_ || tracker_->preparingReminder() || tracker_->reminderDraft())
        return;
    tracker_->setReminderMessage(std::nullopt);

    // From this program's own menu or panels the app that was in front a moment ago counts.
    std::optional<ActivitySnapshot> snapshot = tracker_->freshFrontSnapshot();
    if (!snapshot || !snapshot->observesForeground)
        snapshot = tracker_->recentOutsideFront(kRecentFrontAppSeconds);
    const std::optional<WorkItem> active = tracker_->activeItem();

    const QUuid preparationID = QUuid::createUuid();
    tracker_->setReminderPreparationID(preparationID);
    tracker_->setPreparingReminder(true);
    draftTask(useScreen, snapshot, preparationID, active);
    if (useScreen)
        armPreparationTimeout(preparationID, active);
}

void Reminders::draftTask(bool useScreen, const std::optional<ActivitySnapshot>& snapshot,
                          const QUuid& preparationID, const std::optional<WorkItem>& active)
{
    if (!useScreen) {
        plainDraft(preparationID, active, std::nullopt);
        return;
    }
    if (!snapshot) {
        plainDraft(preparationID, active, QString::fromUtf8(kNoWorkWindowNote));
        return;
    }
    tracker_->verification().readReminderWindow(
        snapshot->pid, [self = QPointer(this), preparationID, active](Outcome<ReminderWindowText> read) {
            if (!self || !self->tracker_)
                return;
            // Read refused by the session (not a window that failed to read): the composer
            // offers to look at the screen access again.
            if (!read)
                self->plainDraft(preparationID, active, read.error(),
                                 !self->tracker_->screenFrames().screenCaptureAllowed());
            else
                self->screenDraft(preparationID, active, read.value().title, read.value().text);
        });
}

void Reminders::plainDraft(const QUuid& preparationID, const std::optional<WorkItem>& item,
                           const std::optional<QString>& note, bool screenAccessNeeded)
{
    if (tracker_->reminderPreparationID() != preparationID)
        return;
    makeReminderDraft(preparationID, continueTitle(item), item, note, screenAccessNeeded);
}

void Reminders::screenDraft(const QUuid& preparationID, const std::optional<WorkItem>& active,
                            const QString& windowTitle, const QString& text)
{
    if (tracker_->reminderPreparationID() != preparationID)
        return; // the time-out already published
    std::optional<WorkItem> item = active;
    const NormalizedText normalized = normalizeForMatching(windowTitle + QLatin1Char(' ') + text);
    if (const std::optional<QUuid> best = bestContextCandidate(tracker_->contextCandidates(), normalized)) {
        for (const WorkItem& stored : tracker_->data().items) {
            if (stored.id == *best) {
                item = stored;
                break;
            }
        }
    }
    suggestTaskTitle(tracker_->taskTitleModel(), text, windowTitle,
                     [self = QPointer(this), preparationID, item, windowTitle](std::optional<QString> modelTitle) {
                         if (!self || !self->tracker_)
                             return;
                         if (modelTitle)
                             self->makeReminderDraft(preparationID, *modelTitle, item, std::nullopt);
                         else if (!windowTitle.isEmpty())
                             self->makeReminderDraft(preparationID, firstGraphemes(windowTitle, kWindowTitleLimit),
                                                     item, QString::fromUtf8(kWindowTitleNote));
                         else
                             self->makeReminderDraft(preparationID, continueTitle(item), item, std::nullopt);
                     });
}

void Reminders::armPreparationTimeout(const QUuid& preparationID, const std::optional<WorkItem>& active)
{
    tracker_->delayedCalls().after(kReminderPreparationTimeoutSeconds, [self = QPointer(this), preparationID, active] {
        if (self && self->tracker_)
            self->makeReminderDraft(preparationID, continueTitle(active), active,
                                    QString::fromUtf8(kScreenTooSlowNote));
    });
}

void Reminders::makeReminderDraft(const QUuid& preparationID, const QString& title,
                                  const std::optional<WorkItem>& item, const std::optional<QString>& note,
                                  bool screenAccessNeeded)
{
    if (!tracker_ || tracker_->reminderPreparationID() != preparationID)
        return;
    tracker_->setReminderPreparationID(std::nullopt);
    const std::optional<QUuid> workID = item ? std::optional(item->id) : std::nullopt;
    const ReminderSlot slot = suggestReminderSlot(tracker_->data(), workID, tracker_->clock().now(),
                                                  tracker_->calendar());
    tracker_->setPreparingReminder(false);
    tracker_->setReminderDraft(
        ReminderDraft {QUuid::createUuid(), title, workID, slot.date, slot, note, screenAccessNeeded});
}

void Reminders::addReminder(const QString& title, Date date, std::optional<QUuid> workID,
                            std::function<void(bool)> done)
{
    if (!tracker_) {
        done(false);
        return;
    }
    const std::optional<WorkReminder> reminder = validatedReminder(title, date, workID, tracker_->clock().now());
    if (!reminder) {
        done(false);
        return;
    }
    if (!tracker_->update([&reminder](TrackingData& data) { appendReminder(data, *reminder); })) {
        done(false);
        return;
    }
    scheduleReminderNotification(*reminder, [self = QPointer(this), done, id = reminder->id,
                                             due = reminder->date](std::optional<QString> status) {
        if (self && self->tracker_) {
            self->tracker_->setReminderMessage(status.value_or(QString::fromUtf8(kReminderScheduledText)));
            self->messageReminder_ = id;
            if (!status)
                self->endScheduledMessageAt(id, due);
        }
        done(true);
    });
}

void Reminders::scheduleReminderNotification(const WorkReminder& reminder,
                                             std::function<void(std::optional<QString>)> done)
{
    if (!notifications_) {
        done(QString::fromUtf8(kNotificationsOffText));
        return;
    }
    notifications_->requestAuthorization([self = QPointer(this), reminder, done](Outcome<bool> granted) {
        if (!self || !self->tracker_) {
            done(QString::fromUtf8(kSchedulingFailedText));
            return;
        }
        if (!granted) {
            done(QString::fromUtf8(kSchedulingFailedText));
            return;
        }
        if (!granted.value()) {
            done(QString::fromUtf8(kNotificationsOffText));
            return;
        }
        // Measured now, after the permission answer, as the request is built. However
        // little time is left (the suggested time can be a fraction of a second ahead), or
        // if it ran out during the question, the reminder is shown: at its time, or at once.
        const double delay = std::max(0.0, reminder.date - self->tracker_->clock().now());
        const ReminderNotificationRequest request{reminderNotificationIdentifier(reminder.id),
                                                  QString::fromUtf8(kReminderNotificationTitle), reminder.title,
                                                  delay};
        self->notifications_->add(request, [done](Status added) {
            if (!added)
                done(QString::fromUtf8(kSchedulingFailedText));
            else
                done(std::nullopt);
        });
    });
}

void Reminders::endScheduledMessageAt(const QUuid& id, Date due)
{
    DelayedCalls& calls = tracker_->delayedCalls();
    if (messageEnd_)
        calls.cancel(*messageEnd_);
    // Looked at again at least hourly: its time is on the wall clock, which may be set
    // forward meanwhile or run on while the computer sleeps and the timer's clock stands.
    constexpr double kLongestMessageWaitSeconds = 3600;
    const double wait = std::clamp(due - tracker_->clock().now(), 0.0, kLongestMessageWaitSeconds);
    messageEnd_ = calls.schedule(wait, [self = QPointer(this), id, due] {
        if (!self || !self->tracker_)
            return;
        self->messageEnd_.reset();
        if (self->messageReminder_ != id
            || self->tracker_->reminderMessage() != QString::fromUtf8(kReminderScheduledText))
            return;
        // The wall clock was set back meanwhile: still to come.
        if (self->tracker_->clock().now() < due) {
            self->endScheduledMessageAt(id, due);
            return;
        }
        self->messageReminder_.reset();
        self->tracker_->setReminderMessage(std::nullopt);
    });
}

bool Reminders::cancelReminder(const QUuid& id)
{
    if (!tracker_ || !tracker_->update([&id](TrackingData& data) { deleteReminder(data, id); }))
        return false;
    cancelReminderNotification(id);
    // The status of its save speaks of a reminder that is gone.
    if (messageReminder_ == id) {
        messageReminder_.reset();
        tracker_->setReminderMessage(std::nullopt);
    }
    return true;
}

bool Reminders::waitingForNotificationService() const
{
    return notifications_ && notifications_->waitingForService(kWaitingNoticeLeadSeconds);
}

void Reminders::cancelReminderNotification(const QUuid& id)
{
    if (notifications_)
        notifications_->remove(reminderNotificationIdentifier(id));
}

} // namespace plomvex
