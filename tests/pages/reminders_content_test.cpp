#include "pages/reminders_content.h"
#include "reminders/suggested_reminder_slot.h"
#include "support/fixtures.h"

#include <functional>
#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::kHour;
using test::kMinute;

const Calendar kBerlin(QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates));

Date monday(int hour, int minute = 0)
{
    return test::localDate(kBerlin, 2026, 3, 2, hour, minute);
}

ReminderDraft draftAt(Date date, Date suggested)
{
    ReminderDraft draft;
    draft.id = QUuid::createUuid();
    draft.title = QStringLiteral("Essay");
    draft.date = date;
    draft.suggestion = ReminderSlot{suggested, QStringLiteral("A free slot in your schedule.")};
    return draft;
}

TEST(ReminderComposerContent, SaveIsOfferedForATitleAndAFutureTimeWhileNotSaving)
{
    const Date now = monday(10);
    struct Case {
        const char* name;
        QString title;
        Date date;
        bool saving;
        ComposerButtons expected;
    };
    const Case cases[] = {
        {"ready", QStringLiteral("Essay"), now + 60, false, {true, true, false}},
        {"empty title", QString(), now + 60, false, {true, false, false}},
        {"blanks and newlines", QStringLiteral(" \n\t "), now + 60, false, {true, false, false}},
        {"the time is now", QStringLiteral("Essay"), now, false, {true, false, false}},
        {"the time has passed", QStringLiteral("Essay"), now - 1, false, {true, false, false}},
        {"saving disables both", QStringLiteral("Essay"), now + 60, true, {false, false, true}},
    };
    for (const Case& c : cases) {
        ReminderDraft draft = draftAt(c.date, c.date);
        draft.title = c.title;
        const ComposerButtons buttons = composerButtons(draft, c.saving, now);
        EXPECT_EQ(buttons.cancelEnabled, c.expected.cancelEnabled) << c.name;
        EXPECT_EQ(buttons.saveEnabled, c.expected.saveEnabled) << c.name;
        EXPECT_EQ(buttons.busy, c.expected.busy) << c.name;
    }
}

TEST(ReminderComposerContent, FocusAndTheSettingsButtonFollowTheDraft)
{
    ReminderDraft draft = draftAt(monday(11), monday(11));
    draft.title.clear();
    EXPECT_TRUE(composerTitleTakesFocus(draft));
    draft.title = QStringLiteral("  ");
    EXPECT_FALSE(composerTitleTakesFocus(draft)); // blanks do not take focus

    EXPECT_FALSE(composerShowsSettingsButton(draft));
    draft.note = QStringLiteral("Suggested from the window title. You can edit it before saving.");
    EXPECT_FALSE(composerShowsSettingsButton(draft));
    draft.note = QStringLiteral("Allow PLOMVEX in Screen & System Audio Recording to read a work window.");
    EXPECT_FALSE(composerShowsSettingsButton(draft)) << "decided by the draft, not by the note's words";
    draft.screenAccessNeeded = true;
    EXPECT_TRUE(composerShowsSettingsButton(draft));
}

TEST(ReminderComposerContent, PickingWorkMovesOnlyATimeThatWasStillTheSuggestion)
{
    TrackingData data;
    const WorkItem essay = test::addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    for (int day = 1; day <= 3; ++day) {
        const Date start = kBerlin.addingDays(monday(16), -day).value();
        test::addSession(data, essay, start, start + kHour);
    }
    const Date now = monday(9, 20);

    ReminderDraft following = draftAt(monday(10), monday(10));
    chooseReminderWork(following, essay.id, data, now, kBerlin);
    EXPECT_EQ(following.workID, essay.id);
    EXPECT_EQ(following.date, monday(16));
    EXPECT_EQ(following.suggestion, suggestReminderSlot(data, essay.id, now, kBerlin));

    ReminderDraft byHand = draftAt(monday(10), monday(10));
    remindInThirtyMinutes(byHand, now);
    EXPECT_EQ(byHand.date, now + 30 * kMinute);
    chooseReminderWork(byHand, essay.id, data, now, kBerlin);
    EXPECT_EQ(byHand.date, now + 30 * kMinute);
    EXPECT_EQ(byHand.suggestion.date, monday(16));

    // "None" drops the work and goes back to the plain grid.
    chooseReminderWork(following, std::nullopt, data, now, kBerlin);
    EXPECT_EQ(following.workID, std::nullopt);
    EXPECT_EQ(following.date, monday(10));
}

TEST(ReminderComposerContent, SuggestedTimeIsNeverLessThanAMinuteAhead)
{
    const Date now = monday(10);
    struct Case {
        const char* name;
        Date suggested;
        Date expected;
    };
    const Case cases[] = {
        {"ahead", now + 3600, now + 3600},
        {"exactly a minute ahead", now + 60, now + 60},
        {"less than a minute ahead", now + 59, now + 60},
        {"in the past", now - 600, now + 60},
    };
    for (const Case& c : cases) {
        ReminderDraft draft = draftAt(now + 1800, c.suggested);
        remindAtSuggestedTime(draft, now);
        EXPECT_EQ(draft.date, c.expected) << c.name;
    }
}

TEST(ReminderComposerContent, ChosenTimesAreWholeMinutes)
{
    const Date minute = monday(10);
    struct Case {
        const char* name;
        std::function<void(ReminderDraft&, Date)> choose;
        Date now;
        Date expected;
    };
    const Case cases[] = {
        {"in 30 minutes, seconds into the minute", remindInThirtyMinutes, minute + 35.5, minute + 30 * kMinute},
        {"in 30 minutes, on the minute", remindInThirtyMinutes, minute, minute + 30 * kMinute},
        {"suggested time passed, seconds into the minute", remindAtSuggestedTime, minute + 59.9, minute + kMinute},
    };
    for (const Case& c : cases) {
        ReminderDraft draft = draftAt(minute + 1800, minute - 600);
        c.choose(draft, c.now);
        EXPECT_EQ(draft.date, c.expected) << c.name;
        EXPECT_GT(draft.date, c.now) << c.name;
    }
}

TEST(ReminderComposerContent, TimesAreShownToTheMinuteInEveryLocale)
{
    const struct {
        QLocale locale;
        QString format;
    } cases[] = {
        {QLocale::c(), QStringLiteral("d MMM yyyy HH:mm")}, // its short time has seconds
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("M/d/yy h:mm AP")},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("dd/MM/yyyy HH:mm")},
    };
    for (const auto& each : cases)
        EXPECT_EQ(reminderDateTimeFormat(each.locale), each.format) << each.locale.name().toStdString();
}

TEST(RemindersPageContent, RowsAreSortedStablyAndFollowNowAndTheActiveItem)
{
    TrackingData data;
    const WorkItem essay = test::addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    const WorkItem deletedItem = test::makeItem(QStringLiteral("Gone"));
    const Date now = monday(12);
    const auto reminder = [](const char* title, Date date, std::optional<QUuid> workID) {
        return WorkReminder{QUuid::createUuid(), QString::fromUtf8(title), date, workID};
    };
    data.reminders = std::vector<WorkReminder>{
        reminder("later", now + kHour, essay.id),
        reminder("first of two at noon", now, std::nullopt),
        reminder("second of two at noon", now, deletedItem.id),
        reminder("earlier", now - kHour, essay.id),
    };

    std::vector<ReminderRow> rows = reminderRows(data, std::nullopt, now, kBerlin);
    ASSERT_EQ(rows.size(), 4u);
    QStringList titles;
    for (const ReminderRow& row : rows)
        titles << row.title;
    EXPECT_EQ(titles, (QStringList{"earlier", "first of two at noon", "second of two at noon", "later"}));
    // Due at or before now: "Done"; otherwise "Cancel reminder".
    EXPECT_TRUE(rows[1].due);
    EXPECT_EQ(rows[1].removeLabel, QStringLiteral("Done"));
    EXPECT_FALSE(rows[3].due);
    EXPECT_EQ(rows[3].removeLabel, QStringLiteral("Cancel reminder"));
    // "Start work" only for a stored item that is not clocked in.
    EXPECT_TRUE(rows[0].startWork);
    EXPECT_EQ(rows[0].workID, essay.id);
    EXPECT_FALSE(rows[1].startWork);
    EXPECT_FALSE(rows[2].startWork);
    // The abbreviated date with the short time, as the other record pages write it.
    EXPECT_EQ(rows[3].dateText, QStringLiteral("Mar 2, 2026, 1:00 PM"));

    rows = reminderRows(data, essay.id, now, kBerlin);
    EXPECT_FALSE(rows[0].startWork);
    EXPECT_FALSE(rows[3].startWork);

    // The due state follows the given now, not the wall clock.
    rows = reminderRows(data, std::nullopt, now + kHour, kBerlin);
    EXPECT_TRUE(rows[3].due);

    data.reminders.reset();
    EXPECT_TRUE(reminderRows(data, std::nullopt, now, kBerlin).empty());
}

TEST(RemindersPageContent, TheNextRowToTurnDueIsTheEarliestStillAhead)
{
    TrackingData data;
    const Date now = monday(12);
    EXPECT_EQ(nextReminderDue(data, now), std::nullopt);
    data.reminders = std::vector<WorkReminder>{
        {QUuid::createUuid(), QStringLiteral("later"), now + kHour, std::nullopt},
        {QUuid::createUuid(), QStringLiteral("due"), now, std::nullopt},
        {QUuid::createUuid(), QStringLiteral("soon"), now + 0.5, std::nullopt},
    };
    EXPECT_EQ(nextReminderDue(data, now), now + 0.5);
    EXPECT_EQ(nextReminderDue(data, now + 0.5), now + kHour);
    EXPECT_EQ(nextReminderDue(data, now + kHour), std::nullopt);
}

} // namespace
} // namespace plomvex
