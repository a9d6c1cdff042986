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
        ScreenChecksTest::SetUp();
        model.available = false;
        tracker = std::make_unique<Tracker>(TrackerEnvironment{
            .clock = clock,
            .dataFile = dataFile,
            .defaultDataFile = defaultFile,
            .writeLease = [](const auto&, const auto&, double) { return Status::success(); },
            .constructionSteps = {},
            .fileSystem = &fileSystem,
            .foregroundApps = &apps,
            .inputEvents = &input,
            .locationProvider = &location,
            .screenCapture = &screen,
            .textRecognizer = &recognizer,
            .windowPicker = &picker,
            .taskTitleModel = &model,
            .screenLog = &log,
            .privacySettings = &privacy,
            .delayedCalls = &delayed,
        });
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
