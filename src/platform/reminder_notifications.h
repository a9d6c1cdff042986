#pragma once

#include "model/outcome.h"

#include <QObject>
#include <QString>

#include <functional>

namespace plomvex {

// One reminder notification to show once, `delaySeconds` after it is added.
struct ReminderNotificationRequest {
    QString identifier; // the reminder's id, upper-case with hyphens
    QString title;
    QString body;
    double delaySeconds = 0;

    bool operator==(const ReminderNotificationRequest&) const = default;
};

// The desktop's notifications for reminders: permission, one-shot scheduled requests,
// and removing a request or the notification it showed. Main thread; answers come back
// on the main thread.
class ReminderNotifications {
public:
    // Whether notifications may be shown, or why the question could not be asked.
    using Authorization = std::function<void(Outcome<bool> granted)>;
    using Added = std::function<void(Status status)>;

    virtual ~ReminderNotifications() = default;

    virtual void requestAuthorization(Authorization done) = 0;
    virtual void add(const ReminderNotificationRequest& request, Added done) = 0;
    // Removes the pending request and the shown notification with this identifier.
    virtual void remove(const QString& identifier) = 0;
    // Whether a request due within `withinSeconds` (or due already) waits because no
    // notification service is there to show it.
    virtual bool waitingForService(double withinSeconds) const
    {
        (void)withinSeconds;
        return false;
    }
};

} // namespace plomvex
