#include "dashboard/meeting_notes_model.h"

#include "model_signals.h"
#include "support/fixtures.h"

#include <QPersistentModelIndex>
#include <gtest/gtest.h>

#include <memory>

namespace plomvex {
namespace {

using test::makeItem;
using test::ModelSignals;

const Calendar kUtc(QTimeZone::utc());
constexpr Date kT = 800000000;

class MeetingNotesModelTest : public ::testing::Test {
public: // for the cases' edits

    void SetUp() override
    {
        data.items = {job};
        std::vector<MeetingNote> notes;
        for (int i = 0; i < 6; ++i) // stored oldest first: shown the other way round
            notes.push_back(note(QStringLiteral("Note %1").arg(i), kT + i * 60, i % 2 ? std::optional(job.id) : std::nullopt));
        data.meetingNotes = notes;
        model = std::make_unique<MeetingNotesModel>([this]() -> const TrackingData& { return data; }, kUtc);
    }

    static MeetingNote note(const QString& title, Date updatedAt, std::optional<QUuid> item = {})
    {
        MeetingNote n;
        n.id = QUuid::createUuid();
        n.createdAt = updatedAt;
        n.updatedAt = updatedAt;
        n.title = title;
        n.workItemID = item;
        return n;
    }

    MeetingNote& stored(const QString& title)
    {
        for (MeetingNote& n : *data.meetingNotes)
            if (n.title == title)
                return n;
        throw std::runtime_error("no such note");
    }

    // The model's rows against the plain content of the same record.
    void expectSameAsContent()
    {
        const MeetingNotesContent content = meetingNotesContent(data, kUtc);
        ASSERT_EQ(model->rowCount(), int(content.cards.size()));
        for (int i = 0; i < model->rowCount(); ++i) {
            EXPECT_EQ(model->card(i), content.cards[std::size_t(i)]) << i;
            EXPECT_EQ(model->previewLines(i), meetingNotePreviewLines(content.cards[std::size_t(i)].note.body)) << i;
        }
    }

    WorkItem job = makeItem(QStringLiteral("Job"), WorkGroup::quarnel);
    TrackingData data;
    std::unique_ptr<MeetingNotesModel> model;
};

TEST_F(MeetingNotesModelTest, RowsAreWorkedOutOnlyWhenAsked)
{
    EXPECT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->rowsWorkedOut(), 0);
    EXPECT_EQ(model->data(model->index(0), Qt::DisplayRole).toString(), QStringLiteral("Note 5"));
    EXPECT_EQ(model->data(model->index(0), Qt::AccessibleTextRole).toString(),
              QStringLiteral("Note 5, ") + model->card(0).detail);
    EXPECT_EQ(model->rowsWorkedOut(), 1);
    expectSameAsContent();
}

TEST_F(MeetingNotesModelTest, ChangesThatLeaveTheNotesAloneTellNothing)
{
    ModelSignals told(model.get());
    data.homeDisplayName = QStringLiteral("Ana");
    data.active = test::makeSession(job, kT, std::nullopt);
    model->update();
    data.items.push_back(makeItem(QStringLiteral("Other")));
    model->update();
    EXPECT_TRUE(told.quiet());
}

TEST_F(MeetingNotesModelTest, EachEditIsToldForItsRowsOnly)
{
    struct Case {
        const char* name;
        std::function<void(MeetingNotesModelTest&)> edit;
        std::vector<std::pair<int, int>> moved, changed, inserted, removed;
        bool heightChanged = false;
    };
    const Case cases[] = {
        {"a title edited in place", [](auto& t) { t.stored(QStringLiteral("Note 3")).title = QStringLiteral("Retro"); },
         {}, {{2, 2}}, {}, {}},
        {"a body gaining lines changes the card's height",
         [](auto& t) { t.stored(QStringLiteral("Note 4")).body = QStringLiteral("a\nb"); }, {}, {{1, 1}}, {}, {}, true},
        {"a saved note goes to the top", [](auto& t) {
             MeetingNote& n = t.stored(QStringLiteral("Note 1"));
             n.title = QStringLiteral("Saved");
             n.updatedAt = kT + 3600;
         },
         {{4, 0}}, {{0, 0}}, {}, {}},
        {"a new note comes in at the top",
         [](auto& t) { t.data.meetingNotes->push_back(note(QStringLiteral("New"), kT + 3600)); }, {}, {}, {{0, 0}}, {}},
        {"a deleted note goes", [](auto& t) { std::erase_if(*t.data.meetingNotes, [](const MeetingNote& n) {
             return n.title == QStringLiteral("Note 2");
         }); },
         {}, {}, {}, {{3, 3}}},
        {"neighbours go in one step",
         [](auto& t) { t.data.meetingNotes->erase(t.data.meetingNotes->begin(), t.data.meetingNotes->begin() + 3); },
         {}, {}, {}, {{3, 5}}},
        {"renaming an item changes the notes that name it",
         [](auto& t) { t.data.items[0].name = QStringLiteral("Job two"); }, {}, {{0, 0}, {2, 2}, {4, 4}}, {}, {}},
        {"an absent list is an empty one", [](auto& t) { t.data.meetingNotes.reset(); }, {}, {}, {}, {{0, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (int i = 0; i < model->rowCount(); ++i)
            model->card(i); // shown before the change
        ModelSignals told(model.get());
        c.edit(*this);
        model->update();
        EXPECT_EQ(told.resets, 0);
        EXPECT_EQ(told.layouts, 0);
        EXPECT_EQ(told.moved, c.moved);
        EXPECT_EQ(told.changed, c.changed);
        EXPECT_EQ(told.inserted, c.inserted);
        EXPECT_EQ(told.removed, c.removed);
        for (const QList<int>& roles : told.roles)
            EXPECT_EQ(roles.contains(MeetingNotesModel::PreviewLinesRole), c.heightChanged);
        expectSameAsContent();
    }
}

TEST_F(MeetingNotesModelTest, AListSortedAnewKeepsEveryRowItsIdentity)
{
    // Forty notes whose save times were turned round, as by a data file written elsewhere:
    // more moves than are told one by one, laid out again in one step.
    std::vector<MeetingNote> notes;
    for (int i = 0; i < 40; ++i)
        notes.push_back(note(QStringLiteral("N%1").arg(i), kT + i));
    data.meetingNotes = notes;
    model->update();
    const QPersistentModelIndex first = model->index(0);
    const QPersistentModelIndex middle = model->index(17);
    const QUuid firstID = model->note(0).id;
    const QUuid middleID = model->note(17).id;

    ModelSignals told(model.get());
    for (MeetingNote& n : *data.meetingNotes)
        n.updatedAt = 2 * kT - n.updatedAt;
    model->update();
    EXPECT_EQ(told.resets, 0);
    expectSameAsContent();
    EXPECT_EQ(model->note(first.row()).id, firstID);
    EXPECT_EQ(model->note(middle.row()).id, middleID);
    EXPECT_EQ(first.row(), 39);
}

TEST_F(MeetingNotesModelTest, ARepeatedIDIsTakenAnew)
{
    ModelSignals told(model.get());
    data.meetingNotes->push_back(data.meetingNotes->front());
    model->update();
    EXPECT_EQ(told.resets, 1);
    expectSameAsContent();
}

} // namespace
} // namespace plomvex
