#include "dashboard/work_item_editor_content.h"
#include "ui/work_items_content.h"

#include "dashboard/work_items_tracker_fixture.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::makeItem;

TEST(WorkItemsContent, AnEmptyGroupShowsItsLabelAndNoRows)
{
    const WorkItemsPageContent content = workItemsPageContent(TrackingData {}, WorkGroup::personal, std::nullopt);
    EXPECT_TRUE(content.showsEmpty);
    EXPECT_EQ(content.emptyTitle, QStringLiteral("No Personal items yet"));
    EXPECT_TRUE(content.rows.empty());
    ASSERT_EQ(content.tabs.size(), 3u);
    EXPECT_EQ(content.tabs[0].label, QStringLiteral("Work"));
    EXPECT_EQ(content.tabs[1].label, QStringLiteral("School"));
    EXPECT_EQ(content.tabs[2].label, QStringLiteral("Personal"));
    EXPECT_TRUE(content.tabs[2].selected);
    EXPECT_FALSE(content.tabs[0].selected);
}

TEST(WorkItemsContent, ListsTheGroupInStoredOrderWithActionsAndDividers)
{
    TrackingData data;
    const WorkItem loose = makeItem(QStringLiteral("Loose"));
    WorkItem reading = makeItem(QStringLiteral("Reading"), WorkGroup::personal);
    reading.contextTerms = QStringLiteral("");
    WorkItem garden = makeItem(QStringLiteral("Garden"), WorkGroup::personal);
    garden.contextTerms = QStringLiteral("seeds, soil");
    data.items = {loose, makeItem(QStringLiteral("Job"), WorkGroup::quarnel), reading, garden};

    const WorkItemsPageContent idle = workItemsPageContent(data, WorkGroup::personal, std::nullopt);
    ASSERT_EQ(idle.rows.size(), 3u);
    EXPECT_EQ(idle.rows[0].name, QStringLiteral("Loose"));
    EXPECT_EQ(idle.rows[2].name, QStringLiteral("Garden"));
    EXPECT_FALSE(idle.rows[1].phrases.has_value());
    EXPECT_EQ(idle.rows[2].phrases, QStringLiteral("seeds, soil"));
    for (const WorkItemRow& row : idle.rows)
        EXPECT_EQ(row.actionText, QStringLiteral("Start"));
    EXPECT_TRUE(idle.rows[0].hasDivider);
    EXPECT_TRUE(idle.rows[1].hasDivider);
    EXPECT_FALSE(idle.rows[2].hasDivider);

    const WorkItemsPageContent busy = workItemsPageContent(data, WorkGroup::personal, reading);
    EXPECT_EQ(busy.rows[0].actionText, QStringLiteral("Switch"));
    EXPECT_EQ(busy.rows[1].action, WorkItemAction::current);
    EXPECT_EQ(busy.rows[1].actionText, QStringLiteral("Current"));
}

TEST(WorkEditorContent, TextsFollowTheDraftAndTheClock)
{
    WorkEditorDraft fresh;
    fresh.draftGroup = WorkGroup::school;
    fresh.draft = QStringLiteral("   ");
    WorkEditorContent content = workEditorContent(fresh, false, std::nullopt);
    EXPECT_EQ(content.title, QStringLiteral("New work item"));
    EXPECT_EQ(content.namePlaceholder, QStringLiteral("Subject"));
    EXPECT_EQ(content.mainButton, QStringLiteral("Add"));
    EXPECT_EQ(content.startButton, QStringLiteral("Add & start"));
    EXPECT_FALSE(content.buttonsEnabled);

    fresh.draft = QStringLiteral("Math");
    EXPECT_EQ(workEditorContent(fresh, true, std::nullopt).startButton, QStringLiteral("Add & switch"));
    EXPECT_TRUE(workEditorContent(fresh, true, std::nullopt).buttonsEnabled);

    WorkEditorDraft edit;
    edit.editing = makeItem(QStringLiteral("Job"), WorkGroup::quarnel);
    edit.draft = QStringLiteral("Job");
    edit.draftGroup = WorkGroup::quarnel;
    content = workEditorContent(edit, false, QStringLiteral("oops"));
    EXPECT_EQ(content.title, QStringLiteral("Edit work item"));
    EXPECT_EQ(content.namePlaceholder, QStringLiteral("Work name"));
    EXPECT_EQ(content.mainButton, QStringLiteral("Save"));
    EXPECT_FALSE(content.startButton.has_value());
    EXPECT_EQ(content.failure, QStringLiteral("oops"));
}

class WorkItemSave : public test::RecordPagesTest {
protected:
    WorkEditorDraft newDraft(const QString& name, WorkGroup group, const QString& terms = {})
    {
        WorkEditorDraft draft;
        draft.draft = name;
        draft.draftGroup = group;
        draft.contextTerms = terms;
        return draft;
    }
};

TEST_F(WorkItemSave, NamesAreTrimmedCheckedAndRefusedWithTheirMessages)
{
    addItem(QStringLiteral("Résumé"), WorkGroup::school);
    struct Case {
        const char* name;
        QString draft;
        WorkGroup group;
        std::optional<QString> failure;
    };
    const std::vector<Case> cases {
        {"only spaces", QStringLiteral("   "), WorkGroup::school, QStringLiteral("Enter a work name with 1 to 80 characters.")},
        {"81 characters", QString(81, QLatin1Char('a')), WorkGroup::school,
         QStringLiteral("Enter a work name with 1 to 80 characters.")},
        {"case and accents", QStringLiteral("RESUME"), WorkGroup::school,
         QStringLiteral("A work item already has that name.")},
        {"other group", QStringLiteral("resume"), WorkGroup::quarnel, std::nullopt},
        {"80 characters after trimming", QStringLiteral("  ") + QString(80, QLatin1Char('b')) + QStringLiteral("\n"),
         WorkGroup::school, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::size_t before = tracker().data().items.size();
        const bool saved = saveWorkItem(tracker(), newDraft(c.draft, c.group), false);
        EXPECT_EQ(saved, !c.failure.has_value()) << c.name;
        EXPECT_EQ(tracker().failure(), c.failure) << c.name;
        EXPECT_EQ(tracker().data().items.size(), before + (saved ? 1 : 0)) << c.name;
        tracker().clearFailure();
    }
    EXPECT_EQ(tracker().data().items.back().name, QString(80, QLatin1Char('b')));
}

TEST_F(WorkItemSave, PhrasesAreTrimmedCutAndAlwaysStored)
{
    ASSERT_TRUE(saveWorkItem(tracker(), newDraft(QStringLiteral("Long"), WorkGroup::quarnel,
                                                 QStringLiteral(" ") + QString(600, QLatin1Char('p'))),
                             false));
    EXPECT_EQ(tracker().data().items.back().contextTerms, QString(500, QLatin1Char('p')));
    ASSERT_TRUE(saveWorkItem(tracker(), newDraft(QStringLiteral("Bare"), WorkGroup::quarnel), false));
    EXPECT_EQ(tracker().data().items.back().contextTerms, QString());
    EXPECT_EQ(tracker().data().items.back().group, WorkGroup::quarnel);
}

TEST_F(WorkItemSave, AddAndStartClocksInAndAddAndSwitchClosesTheRunningSession)
{
    Date recorded = 0;
    const auto record = [&](Date date) { recorded = date; };
    ASSERT_TRUE(saveWorkItem(tracker(), newDraft(QStringLiteral("First"), WorkGroup::quarnel), true, record));
    ASSERT_TRUE(tracker().data().active.has_value());
    EXPECT_EQ(tracker().activeItem()->name, QStringLiteral("First"));
    EXPECT_EQ(tracker().data().active->start, kNow);
    EXPECT_EQ(recorded, kNow);

    clock.advance(600);
    ASSERT_TRUE(saveWorkItem(tracker(), newDraft(QStringLiteral("Second"), WorkGroup::school), true, record));
    EXPECT_EQ(tracker().activeItem()->name, QStringLiteral("Second"));
    ASSERT_EQ(tracker().data().completed.size(), 1u);
    EXPECT_EQ(tracker().data().completed[0].endReason, EndReason::switched);
    EXPECT_EQ(tracker().data().completed[0].end, kNow + 600);
    EXPECT_EQ(tracker().now(), kNow + 600);
}

TEST_F(WorkItemSave, EditsRenameInPlaceExcludeTheItemAndSkipAGoneItem)
{
    const WorkItem job = addItem(QStringLiteral("Job"), std::nullopt, QStringLiteral("old"));
    WorkEditorDraft edit;
    edit.editing = job;
    edit.draft = QStringLiteral(" JOB ");
    edit.draftGroup = WorkGroup::personal;
    edit.contextTerms = QStringLiteral("new ");
    ASSERT_TRUE(saveWorkItem(tracker(), edit, false));
    const WorkItem& stored = tracker().data().items.at(0);
    EXPECT_EQ(stored.id, job.id);
    EXPECT_EQ(stored.name, QStringLiteral("JOB"));
    EXPECT_EQ(stored.group, WorkGroup::personal);
    EXPECT_EQ(stored.contextTerms, QStringLiteral("new"));

    edit.editing = makeItem(QStringLiteral("Gone"));
    edit.draft = QStringLiteral("Gone");
    tracker().setFailure(QStringLiteral("earlier"));
    EXPECT_FALSE(saveWorkItem(tracker(), edit, false));
    EXPECT_EQ(tracker().failure(), QStringLiteral("earlier"));
}

TEST_F(WorkItemSave, ARefusedUpdateKeepsTheSaveMessage)
{
    tracker();
    fileSystem.failAt = test::FailingFileSystem::Step::replace;
    EXPECT_FALSE(saveWorkItem(tracker(), newDraft(QStringLiteral("New"), WorkGroup::quarnel), false));
    ASSERT_TRUE(tracker().failure().has_value());
    EXPECT_TRUE(tracker().failure()->startsWith(QString::fromUtf8(kSaveFailurePrefix)));
    EXPECT_TRUE(tracker().data().items.empty());
}

} // namespace
} // namespace plomvex
