#include "pages/schedule_page.h"

#include "dashboard/work_items_tracker_fixture.h"
#include "engine/tracker.h"
#include "support/key_typing.h"
#include "support/wait_until.h"
#include "ui/dashboard_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>

namespace plomvex {
namespace {

class SchedulePageTest : public test::RecordPagesTest {
protected:
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // A block around the current moment on every day of the week.
    WorkBlock storeCurrentBlock(const WorkItem& item)
    {
        const Calendar calendar = tracker().calendar();
        const QTime time = calendar.localTime(clock.now());
        const std::int64_t minute = time.hour() * 60 + time.minute();
        WorkBlock block = test::makeBlock(item, {1, 2, 3, 4, 5, 6, 7}, std::max<std::int64_t>(0, minute - 30),
                                          std::min<std::int64_t>(1440, minute + 30));
        seed([&](TrackingData& data) { data.blocks = std::vector<WorkBlock> {block}; });
        return block;
    }
};

// "24" typed into the day of "View day", the clock ticking between the keys, gives the
// 24th: the render the "2" causes leaves the field as typed instead of ending the section.
TEST_F(SchedulePageTest, ADayTypedIntoViewDayIsTheDayTyped)
{
    SchedulePage page(tracker());
    page.show();
    page.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return page.isActiveWindow(); }));
    auto* field = page.findChild<QDateEdit*>(QStringLiteral("viewDay"));
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(field->hasFocus());
    field->setSelectedSection(QDateTimeEdit::DaySection);
    test::typeKeys(QStringLiteral("24"), [&] {
        clock.advance(1);
        tracker().setNow(clock.now());
        settle();
    });
    const Calendar calendar = tracker().calendar();
    QDate expected = calendar.localDate(kNow);
    expected.setDate(expected.year(), expected.month(), 24);
    EXPECT_EQ(field->date(), expected);
    EXPECT_EQ(page.selectedDay(), calendar.startOfDay(expected));
}

TEST_F(SchedulePageTest, BlockAddedInTheEditorIsStoredAndGetsACardAndARow)
{
    const WorkItem deck = addItem(QStringLiteral("Quarterly deck"), WorkGroup::quarnel);
    SchedulePage page(tracker());
    page.show();
    EXPECT_TRUE(page.noBlocks()->isVisibleTo(&page));
    EXPECT_FALSE(page.allBlocks()->isVisibleTo(&page));

    tracker().setFailure(QStringLiteral("left over"));
    page.openEditor(std::nullopt);
    EXPECT_FALSE(tracker().failure());
    auto* editor = page.editorSheet()->findChild<BlockEditor*>();
    ASSERT_NE(editor, nullptr);
    BlockEditorDraft draft = editor->draft();
    EXPECT_EQ(draft.itemID, deck.id);
    draft.startMinute = 600;
    draft.endMinute = 600;
    editor->setDraft(draft);
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(tracker().failure(), QStringLiteral("Choose work, at least one day, and an end time after the start."));
    draft.endMinute = 660;
    editor->setDraft(draft);
    editor->findChild<QPushButton*>(QStringLiteral("saveBlock"))->click();
    settle();
    EXPECT_EQ(page.editorSheet(), nullptr);
    EXPECT_FALSE(tracker().failure());
    ASSERT_TRUE(tracker().data().blocks);
    ASSERT_EQ(tracker().data().blocks->size(), 1u);
    const WorkBlock stored = tracker().data().blocks->front();
    EXPECT_EQ(stored.specificDay, tracker().calendar().startOfDay(page.selectedDay()));
    EXPECT_EQ(page.cards().size(), 1u);
    EXPECT_EQ(page.rows().size(), 1u);
    EXPECT_FALSE(page.noBlocks()->isVisibleTo(&page));

    // A colliding block is refused inside the sheet.
    page.openEditor(std::nullopt);
    editor = page.editorSheet()->findChild<BlockEditor*>();
    draft = editor->draft();
    draft.startMinute = 630;
    draft.endMinute = 700;
    editor->setDraft(draft);
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(tracker().failure(), QStringLiteral("This overlaps an existing block on at least one selected day."));
    qobject_cast<QDialog*>(page.editorSheet())->reject();
    settle();
    EXPECT_FALSE(tracker().failure());
    EXPECT_EQ(tracker().data().blocks->size(), 1u);
}

TEST_F(SchedulePageTest, TheCardUpdatesInPlaceAndMarksDone)
{
    const WorkItem deck = addItem(QStringLiteral("Quarterly deck"), WorkGroup::quarnel);
    const WorkBlock block = storeCurrentBlock(deck);
    SchedulePage page(tracker());
    page.show();
    settle();
    ASSERT_EQ(page.cards().size(), 1u);
    BlockCard* card = page.cards().at(block.id);
    EXPECT_TRUE(card->content().scheduledNow);
    auto* clockIn = card->findChild<QPushButton*>(QStringLiteral("clockIn"));
    EXPECT_TRUE(clockIn->isVisibleTo(&page));
    clockIn->click();
    settle();
    EXPECT_EQ(tracker().activeItem()->id, deck.id);
    EXPECT_FALSE(clockIn->isVisibleTo(&page));

    clock.advance(10 * 60);
    tracker().setNow(clock.now());
    settle();
    EXPECT_EQ(page.cards().at(block.id), card);
    EXPECT_TRUE(card->content().caption.startsWith(QStringLiteral("10m tracked of ")));

    card->findChild<QPushButton*>(QStringLiteral("markDone"))->click();
    settle();
    ASSERT_TRUE(tracker().data().completions);
    EXPECT_EQ(tracker().data().completions->size(), 1u);
    EXPECT_EQ(card->content().doneButton, QString::fromUtf8(kUndoDoneLabel));
    card->findChild<QPushButton*>(QStringLiteral("markDone"))->click();
    settle();
    EXPECT_TRUE(tracker().data().completions->empty());
}

TEST_F(SchedulePageTest, APendingCheckInHoldsTheDaysRunningTimeAtItsCutoff)
{
    const WorkItem deck = addItem(QStringLiteral("Quarterly deck"), WorkGroup::quarnel);
    storeCurrentBlock(deck);
    tracker().startWorkNow(deck.id);
    const Date started = clock.now();
    SchedulePage page(tracker());
    page.show();
    settle();
    clock.advance(20 * 60);
    seed([&](TrackingData& data) { data.checkIn = WorkCheckIn{started + 10 * 60, clock.now() + 300}; });
    tracker().setNow(clock.now());
    settle();
    const auto& rows = page.results()->rows();
    const auto today = std::find_if(rows.begin(), rows.end(), [](DayResultButton* row) { return row->row().selected; });
    ASSERT_NE(today, rows.end());
    EXPECT_TRUE((*today)->row().total.startsWith(QStringLiteral("10m"))) << (*today)->row().total.toStdString();
}

TEST_F(SchedulePageTest, DayRowsSelectTheirDayAndRemovalDropsTheBlockWithItsMarks)
{
    const WorkItem deck = addItem(QStringLiteral("Quarterly deck"), WorkGroup::quarnel);
    const WorkBlock block = storeCurrentBlock(deck);
    seed([&](TrackingData& data) {
        data.completions = std::vector<BlockCompletion> {{block.id, tracker().calendar().startOfDay(clock.now())}};
    });
    SchedulePage page(tracker());
    page.show();
    settle();
    ASSERT_EQ(page.results()->rows().size(), 7u);
    DayResultButton* other = nullptr;
    for (DayResultButton* row : page.results()->rows()) {
        if (!row->row().selected)
            other = row;
    }
    ASSERT_NE(other, nullptr);
    other->click();
    settle();
    EXPECT_EQ(page.selectedDay(), other->row().dayStart);
    EXPECT_TRUE(other->row().selected);

    page.askRemoval(block);
    qobject_cast<QDialog*>(page.removalDialog())->findChild<QPushButton*>(QStringLiteral("destructiveAction"))->click();
    settle();
    EXPECT_TRUE(tracker().data().blocks->empty());
    EXPECT_TRUE(tracker().data().completions->empty());
    EXPECT_TRUE(page.rows().empty());
    EXPECT_FALSE(page.allBlocks()->isVisibleTo(&page));
}

} // namespace
} // namespace plomvex

namespace plomvex {
namespace {

// A day row's work entries on a line: each time whole and a gap clear of its name, every
// name cut by the one rule to what the times leave and never past the line, a short name
// whole beside long ones, and the names as every row reads them.
TEST(WorkEntriesLineTest, EachNameIsFittedBesideItsTimeWithAGap)
{
    const QFont font = pixelFont(12);
    const QFontMetricsF metrics(font);
    const QString ellipsis(QChar(0x2026));
    const QString longName = QStringLiteral("Comparative literature seminar essay on modern European novels");
    struct Case {
        const char* name;
        std::vector<DayWorkEntry> entries;
        double width;
        std::vector<bool> whole; // per entry: the name shows whole
    };
    const Case cases[] = {
        {"all fit", {{"Work item 12", "1h 27m"}, {"Reading", "40m"}}, 600, {true, true}},
        {"one long name", {{longName, "1h 27m"}}, 220, {false}},
        {"a short name beside a long one", {{"Mail", "5m"}, {longName, "1h 0m"}, {longName, "2h 3m"}}, 360,
         {true, false, false}},
        {"a tab and two spaces", {{"Lab\treport  two", "12m"}}, 600, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PlacedWorkEntry> placed = placeWorkEntries(c.entries, font, c.width);
        ASSERT_EQ(placed.size(), c.entries.size());
        for (std::size_t index = 0; index < placed.size(); ++index) {
            const PlacedWorkEntry& entry = placed[index];
            EXPECT_GE(entry.timeBox.left() - entry.nameBox.right(), kWorkNameToTimeGap - 0.01) << "a gap before the time";
            EXPECT_NEAR(entry.timeBox.width(), metrics.horizontalAdvance(c.entries[index].time), 0.01) << "the time whole";
            EXPECT_LE(entry.timeBox.right(), c.width + 0.01) << "inside the line";
            EXPECT_EQ(entry.name.endsWith(ellipsis), !c.whole[index]) << entry.name.toStdString();
            if (c.whole[index])
                EXPECT_EQ(entry.name, c.entries[index].name.simplified());
            if (index > 0)
                EXPECT_GT(entry.nameBox.left(), placed[index - 1].timeBox.right()) << "after the previous time";
        }
    }
}

} // namespace
} // namespace plomvex
