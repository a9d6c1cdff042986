#pragma once

#include "engine/screen_checks_fixture.h"
#include "platform/fake/fake_reminder_notifications.h"
#include "platform/fake/fake_task_title_model.h"
#include "reminders/reminders.h"

#include <memory>

namespace plomvex::test {

// A Tracker with scripted screen, model and notifications, and the reminder operations on it.
class RemindersTest : public ScreenChecksTest {
protected:
    FakeTaskTitleModel model;
    FakeReminderNotifications notifications;
    std::unique_ptr<Reminders> reminders;

    void SetUp() override
    {
        model.available = false;
        taskTitleModel = &model;
        ScreenChecksTest::SetUp();
        reminders = std::make_unique<Reminders>(*tracker, &notifications);
    }

    void TearDown() override
    {
        reminders.reset();
        ScreenChecksTest::TearDown();
    }

    // Answers every capture until the draft is out (recognition answers arrive queued).
    bool finishScreenRead()
    {
        return waitUntil([&] {
            screen.finishCaptures();
            return tracker->reminderDraft().has_value();
        });
    }
};

} // namespace plomvex::test
