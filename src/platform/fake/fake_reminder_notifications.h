#pragma once

#include "platform/reminder_notifications.h"

#include <QList>
#include <QStringList>

#include <utility>

namespace plomvex {

// Scripted notifications: the permission answer and the add result are set by the
// test; answers come at once unless `holdAnswers`, then on `answer()`. Every request
// and removal is recorded.
class FakeReminderNotifications final : public ReminderNotifications {
public:
    Outcome<bool> authorization = true;
    Status addResult = Status::success();
    bool holdAnswers = false;
    QList<ReminderNotificationRequest> added;
    QStringList removed;

    void requestAuthorization(Authorization done) override
    {
        run([this, done = std::move(done)] { done(authorization); });
    }
    void add(const ReminderNotificationRequest& request, Added done) override
    {
        run([this, request, done = std::move(done)] {
            if (addResult)
                added.append(request);
            done(addResult);
        });
    }
    void remove(const QString& identifier) override { removed.append(identifier); }
    bool waitingForService(double) const override { return noService; }
    bool noService = false;

    int heldAnswers() const { return int(held_.size()); }
    // Runs the held answers (and any they lead to) in order.
    void answer()
    {
        while (!held_.isEmpty())
            held_.takeFirst()();
    }

private:
    void run(std::function<void()> call)
    {
        if (holdAnswers)
            held_.append(std::move(call));
        else
            call();
    }

    QList<std::function<void()>> held_;
};

} // namespace plomvex
