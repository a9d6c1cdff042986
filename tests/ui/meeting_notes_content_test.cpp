#include "ui/meeting_notes_content.h"
#include "ui/session_log_texts.h"

#include "dashboard/work_items_tracker_fixture.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::makeItem;

const Calendar kUtc(QTimeZone::utc());

MeetingNote note(const QString& title, Date updatedAt, std::optional<QUuid> item = {})
{
    MeetingNote n;
    n.id = QUuid::createUuid();
    n.createdAt = updatedAt;
    n.updatedAt = updatedAt;
    n.title = title;
    n.workItemID = item;
    return n;
}

TEST(MeetingNotesContent, EmptyOrAbsentNotesShowTheEmptyCard)
{
    TrackingData data;
    EXPECT_TRUE(meetingNotesContent(data, kUtc).showsEmpty);
    data.meetingNotes = std::vector<MeetingNote> {};
    EXPECT_TRUE(meetingNotesContent(data, kUtc).showsEmpty);
}

TEST(MeetingNotesContent, LatestSavedFirstAndEqualTimesKeepStoredOrder)
{
    TrackingData data;
    const WorkItem job = makeItem(QStringLiteral("Job"), WorkGroup::quarnel);
    data.items = {job};
    MeetingNote withBody = note(QStringLiteral("A"), 100, job.id);
    withBody.body = QStringLiteral("points");
    data.meetingNotes = {withBody, note(QStringLiteral("B"), 300), note(QStringLiteral("C"), 100, QUuid::createUuid())};

    const MeetingNotesContent content = meetingNotesContent(data, kUtc);
    ASSERT_EQ(content.cards.size(), 3u);
    EXPECT_EQ(content.cards[0].title, QStringLiteral("B"));
    EXPECT_EQ(content.cards[1].title, QStringLiteral("A"));
    EXPECT_EQ(content.cards[2].title, QStringLiteral("C"));
    EXPECT_EQ(content.cards[1].detail, abbreviatedDateTimeText(100, kUtc) + QStringLiteral(" · Job"));
    EXPECT_EQ(content.cards[1].body, QStringLiteral("points"));
    // A removed item or none: only the date line.
    EXPECT_EQ(content.cards[2].detail, abbreviatedDateTimeText(100, kUtc));
    EXPECT_EQ(content.cards[0].detail, abbreviatedDateTimeText(300, kUtc));
    EXPECT_FALSE(content.cards[0].body.has_value());
}

TEST(MeetingNotesContent, NewNotesPreselectTheActiveItem)
{
    const WorkItem job = makeItem(QStringLiteral("Job"));
    const MeetingNote withItem = newMeetingNote(500, job);
    EXPECT_EQ(withItem.workItemID, job.id);
    EXPECT_EQ(withItem.createdAt, 500);
    EXPECT_EQ(withItem.updatedAt, 500);
    EXPECT_TRUE(withItem.title.isEmpty());
    EXPECT_FALSE(newMeetingNote(500, std::nullopt).workItemID.has_value());
}

TEST(MeetingNotesContent, ChangeStepsReplaceInPlaceAppendAndKeepAnEmptyList)
{
    TrackingData data;
    deleteMeetingNote(data, QUuid::createUuid());
    EXPECT_FALSE(data.meetingNotes.has_value());

    MeetingNote first = note(QStringLiteral("First"), 1);
    const MeetingNote second = note(QStringLiteral("Second"), 2);
    upsertMeetingNote(data, first);
    upsertMeetingNote(data, second);
    first.title = QStringLiteral("First again");
    upsertMeetingNote(data, first);
    ASSERT_EQ(data.meetingNotes->size(), 2u);
    EXPECT_EQ((*data.meetingNotes)[0].title, QStringLiteral("First again"));

    deleteMeetingNote(data, first.id);
    deleteMeetingNote(data, second.id);
    ASSERT_TRUE(data.meetingNotes.has_value());
    EXPECT_TRUE(data.meetingNotes->empty());
}

TEST(MeetingNotesContent, PickerOffersNoneThenEveryItem)
{
    TrackingData data;
    data.items = {makeItem(QStringLiteral("Loose")), makeItem(QStringLiteral("Math"), WorkGroup::school)};
    const auto options = workItemPickerOptions(data, workItemOptionLabel);
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].label, QStringLiteral("None"));
    EXPECT_FALSE(options[0].id.has_value());
    EXPECT_EQ(options[1].label, QStringLiteral("Personal · Loose"));
    EXPECT_EQ(options[2].label, QStringLiteral("School · Math"));
    EXPECT_EQ(options[2].id, data.items[1].id);
}

using MeetingNoteSave = test::RecordPagesTest;

TEST_F(MeetingNoteSave, TitleIsTrimmedAndCutBodyKeptAndSavedAgainInPlace)
{
    MeetingNote draft = newMeetingNote(kNow, std::nullopt);
    draft.title = QStringLiteral("\n  ") + QString(130, QLatin1Char('t')) + QStringLiteral("  ");
    draft.body = QStringLiteral("  body as typed \n");
    clock.advance(30);
    ASSERT_TRUE(saveMeetingNote(tracker(), draft));
    ASSERT_EQ(tracker().data().meetingNotes->size(), 1u);
    MeetingNote stored = tracker().data().meetingNotes->at(0);
    EXPECT_EQ(stored.title, QString(120, QLatin1Char('t')));
    EXPECT_EQ(stored.body, draft.body);
    EXPECT_EQ(stored.createdAt, kNow);
    EXPECT_EQ(stored.updatedAt, kNow + 30);

    clock.advance(30);
    stored.title = QStringLiteral("Renamed");
    ASSERT_TRUE(saveMeetingNote(tracker(), stored));
    ASSERT_EQ(tracker().data().meetingNotes->size(), 1u);
    EXPECT_EQ(tracker().data().meetingNotes->at(0).title, QStringLiteral("Renamed"));
    EXPECT_EQ(tracker().data().meetingNotes->at(0).createdAt, kNow);
}

TEST_F(MeetingNoteSave, EmptyTitleRefusesSilentlyAndARefusedUpdateReportsIt)
{
    MeetingNote draft = newMeetingNote(kNow, std::nullopt);
    draft.title = QStringLiteral(" \n ");
    EXPECT_FALSE(saveMeetingNote(tracker(), draft));
    EXPECT_FALSE(tracker().failure().has_value());
    EXPECT_FALSE(tracker().data().meetingNotes.has_value());

    draft.title = QStringLiteral("Title");
    fileSystem.failAt = test::FailingFileSystem::Step::writeAll;
    EXPECT_FALSE(saveMeetingNote(tracker(), draft));
    EXPECT_TRUE(tracker().failure().has_value());
    EXPECT_FALSE(tracker().data().meetingNotes.has_value());
}

} // namespace
} // namespace plomvex
