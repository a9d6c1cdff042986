// The keyed rows model under the three lists that follow the Tracker: the same changes
// of order and content are told the same way by each, as the fewest inserts, removes,
// moves and changes, and an index kept by a view stays on its row.
#include "dashboard/meeting_notes_model.h"
#include "dashboard/work_items_model.h"
#include "dashboard/model_signals.h"
#include "pages/reminders_view.h"

#include <QPersistentModelIndex>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace plomvex {
namespace {

using test::ModelSignals;
using Rows = std::vector<std::pair<int, int>>;

// A row as the cases write it: its key (a small number) and the text it shows.
struct Spec {
    int key;
    QString text;
};

QUuid keyID(int key)
{
    return QUuid(uint(key + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// One of the lists, fed with rows written as specs; `keyAt` reads back the key of a row.
struct Subject {
    const char* name;
    QAbstractItemModel* model;
    std::function<void(const std::vector<Spec>&)> show;
    std::function<int(int row)> keyAt;
};

struct Lists {
    Lists()
    {
        notes = std::make_unique<MeetingNotesModel>([this]() -> const TrackingData& { return data; },
                                                    Calendar(QTimeZone::utc()));
    }

    int keyOf(const QUuid& id) const { return int(id.data1) - 1; }

    std::vector<Subject> subjects()
    {
        return {
            {"reminders", &reminders,
             [this](const std::vector<Spec>& specs) {
                 std::vector<ReminderRow> rows;
                 for (const Spec& spec : specs) {
                     ReminderRow row;
                     row.id = keyID(spec.key);
                     row.title = spec.text;
                     rows.push_back(row);
                 }
                 reminders.setRows(rows);
             },
             [this](int row) { return keyOf(reminders.row(row).id); }},
            {"work items", &items,
             [this](const std::vector<Spec>& specs) {
                 std::vector<WorkItemRow> rows;
                 for (const Spec& spec : specs) {
                     WorkItemRow row;
                     row.item.id = keyID(spec.key);
                     row.name = spec.text;
                     rows.push_back(row);
                 }
                 items.setRows(rows);
             },
             [this](int row) { return keyOf(items.row(row).item.id); }},
            {"meeting notes",
             notes.get(),
             [this](const std::vector<Spec>& specs) {
                 // Saved at the same time, the notes are shown in their stored order.
                 std::vector<MeetingNote> stored;
                 for (const Spec& spec : specs) {
                     MeetingNote note;
                     note.id = keyID(spec.key);
                     note.title = spec.text;
                     note.updatedAt = note.createdAt = 1000000;
                     stored.push_back(note);
                 }
                 data.meetingNotes = stored;
                 notes->update();
             },
             [this](int row) { return keyOf(notes->note(row).id); }},
        };
    }

    TrackingData data;
    RemindersModel reminders;
    WorkItemsModel items;
    std::unique_ptr<MeetingNotesModel> notes;
};

std::vector<Spec> specs(std::initializer_list<int> keys)
{
    std::vector<Spec> made;
    for (int key : keys)
        made.push_back({key, QStringLiteral("Row %1").arg(key)});
    return made;
}

std::vector<Spec> edited(std::vector<Spec> rows, std::initializer_list<int> keys)
{
    for (Spec& spec : rows)
        if (std::find(keys.begin(), keys.end(), spec.key) != keys.end())
            spec.text += QStringLiteral(" (edited)");
    return rows;
}

TEST(KeyedRowsModel, EachListTellsAChangeAsTheFewestStepsNeverAsAReset)
{
    const std::vector<Spec> start = specs({0, 1, 2, 3, 4, 5});
    struct Case {
        const char* name;
        std::vector<Spec> after;
        Rows removed, moved, inserted, changed;
        int resets = 0;
    };
    const Case cases[] = {
        {"nothing changed", start},
        {"one row edited", edited(start, {3}), {}, {}, {}, {{3, 3}}},
        {"neighbours edited are told together", edited(start, {1, 2, 4}), {}, {}, {}, {{1, 2}, {4, 4}}},
        {"neighbours removed go in one step", specs({0, 3, 4, 5}), {{1, 2}}},
        {"rows removed apart go one by one", specs({1, 2, 4}), {{5, 5}, {3, 3}, {0, 0}}},
        {"neighbours inserted come in one step", specs({0, 6, 7, 1, 2, 3, 4, 5}), {}, {}, {{1, 2}}},
        {"a row appended", specs({0, 1, 2, 3, 4, 5, 6}), {}, {}, {{6, 6}}},
        {"the last row goes to the top", specs({5, 0, 1, 2, 3, 4}), {}, {{5, 0}}},
        {"the first row goes to the end", specs({1, 2, 3, 4, 5, 0}), {}, {{0, 6}}},
        {"reversed, all but one move", specs({5, 4, 3, 2, 1, 0}), {}, {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}}},
        {"a row moved and edited", edited(specs({3, 0, 1, 2, 4, 5}), {3}), {}, {{3, 0}}, {}, {{0, 0}}},
        {"all at once", edited(specs({4, 0, 9, 2, 3}), {2}), {{5, 5}, {1, 1}}, {{3, 0}}, {{2, 2}}, {{3, 3}}},
        {"everything replaced", specs({7, 8}), {{0, 5}}, {}, {{0, 1}}},
        {"a key written twice is taken anew", specs({0, 1, 1, 2}), {}, {}, {}, {}, 1},
    };
    Lists lists;
    for (const Subject& subject : lists.subjects()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(subject.name) + ": " + c.name);
            subject.show(start);
            ModelSignals told(subject.model);
            subject.show(c.after);
            EXPECT_EQ(told.resets, c.resets);
            EXPECT_EQ(told.layouts, 0);
            if (c.resets == 0) {
                EXPECT_EQ(told.removed, c.removed);
                EXPECT_EQ(told.moved, c.moved);
                EXPECT_EQ(told.inserted, c.inserted);
                EXPECT_EQ(told.changed, c.changed);
            }
            ASSERT_EQ(subject.model->rowCount(), int(c.after.size()));
            for (int row = 0; row < subject.model->rowCount(); ++row) {
                EXPECT_EQ(subject.keyAt(row), c.after[std::size_t(row)].key) << row;
                EXPECT_EQ(subject.model->index(row, 0).data(Qt::DisplayRole).toString(), c.after[std::size_t(row)].text)
                    << row;
            }
        }
    }
}

TEST(KeyedRowsModel, AnIndexAViewKeepsStaysOnItsRowThroughMovesInsertsAndRemoves)
{
    Lists lists;
    for (const Subject& subject : lists.subjects()) {
        SCOPED_TRACE(subject.name);
        subject.show(specs({0, 1, 2, 3, 4, 5}));
        const QPersistentModelIndex onTwo(subject.model->index(2, 0));
        const QPersistentModelIndex onFive(subject.model->index(5, 0));
        const QPersistentModelIndex onOne(subject.model->index(1, 0));
        subject.show(edited(specs({5, 7, 3, 2, 0, 4}), {2}));
        ASSERT_TRUE(onTwo.isValid());
        ASSERT_TRUE(onFive.isValid());
        EXPECT_EQ(subject.keyAt(onTwo.row()), 2);
        EXPECT_EQ(subject.keyAt(onFive.row()), 5);
        EXPECT_FALSE(onOne.isValid()) << "a removed row's index ends with it";
    }
}

} // namespace
} // namespace plomvex
