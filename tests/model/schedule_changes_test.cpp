#include "model/block_schedule.h"
#include "model/schedule_changes.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using namespace test;

const Calendar kUtc(QTimeZone::utc());
// Tuesday 10 March 2026 (weekday number 3).
const Date kTuesday = utcDate(2026, 3, 10);

const QString kChooseWork = QStringLiteral("Choose work, at least one day, and an end time after the start.");
const QString kOverlaps = QStringLiteral("This overlaps an existing block on at least one selected day.");

TEST(Schedule, BlocksCollide)
{
    const WorkItem item = makeItem("Essay");
    struct Case {
        const char* name;
        WorkBlock a;
        WorkBlock b;
        bool overlap;
    };
    const Case cases[] = {
        {"touching blocks", makeBlock(item, {2}, 540, 600), makeBlock(item, {2}, 600, 660), false},
        {"one minute over", makeBlock(item, {2}, 540, 601), makeBlock(item, {2}, 600, 660), true},
        {"no shared weekday", makeBlock(item, {2}, 540, 600), makeBlock(item, {3}, 540, 600), false},
        {"one-off Tuesday and a block on weekday 3", makeOneOffBlock(item, kTuesday, 540, 600),
         makeBlock(item, {3}, 570, 630), true},
        {"one-off Tuesday and a block on weekdays 2 and 4", makeOneOffBlock(item, kTuesday, 540, 600),
         makeBlock(item, {2, 4}, 570, 630), false},
        {"repeating block and a one-off on its day", makeBlock(item, {3}, 570, 630),
         makeOneOffBlock(item, kTuesday, 540, 600), true},
        {"one-off and an invalid block never", makeOneOffBlock(item, kTuesday, 540, 600),
         makeBlock(item, {3}, 600, 540), false},
        {"two repeating blocks by weekdays alone", makeBlock(item, {3}, 540, 600), makeBlock(item, {3}, 550, 2000),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocksOverlap(c.a, c.b, kUtc), c.overlap);
    }
}

TEST(Schedule, BlockRefusals)
{
    TrackingData data;
    const WorkItem item = addItem(data, "Essay");
    const WorkBlock stored = makeBlock(item, {2, 3}, 540, 600);
    data.blocks = std::vector<WorkBlock>{stored};
    WorkBlock edited = stored;
    edited.endMinute = 630;
    struct Case {
        const char* name;
        WorkBlock block;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        {"valid", makeBlock(item, {4}, 540, 600), std::nullopt},
        {"end not after start", makeBlock(item, {4}, 600, 600), kChooseWork},
        {"end of 00:00", makeBlock(item, {4}, 600, 0), kChooseWork},
        {"no day", makeBlock(item, {}, 540, 600), kChooseWork},
        {"missing item", makeBlock(makeItem("Gone"), {4}, 540, 600), kChooseWork},
        {"collides with another block", makeBlock(item, {3}, 570, 660), kOverlaps},
        {"one-off day colliding", makeOneOffBlock(item, kTuesday, 570, 660), kOverlaps},
        {"editing itself does not collide", edited, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blockRefusal(data, c.block, kUtc), c.refusal);
    }
}

TEST(Schedule, StoreAndDeleteBlocks)
{
    TrackingData data;
    const WorkItem item = addItem(data, "Essay");
    const WorkItem other = addItem(data, "Other");
    const WorkBlock first = makeBlock(item, {2}, 540, 600);
    const WorkBlock second = makeBlock(item, {3}, 540, 600);
    storeBlock(data, first);
    storeBlock(data, second);
    ASSERT_TRUE(data.blocks);
    EXPECT_EQ(*data.blocks, (std::vector<WorkBlock>{first, second}));

    data.completions = std::vector<BlockCompletion>{{first.id, kTuesday}, {second.id, kTuesday}};
    WorkBlock retimed = first;
    retimed.endMinute = 660;
    storeBlock(data, retimed);
    EXPECT_EQ(*data.blocks, (std::vector<WorkBlock>{retimed, second})) << "replaced in place";
    EXPECT_EQ(data.completions->size(), 2u) << "new times keep the done marks";
    WorkBlock moved = retimed;
    moved.itemID = other.id;
    storeBlock(data, moved);
    EXPECT_EQ(*data.completions, (std::vector<BlockCompletion>{{second.id, kTuesday}}))
        << "another item drops the marks";

    deleteBlock(data, QUuid::createUuid());
    EXPECT_EQ(data.blocks->size(), 2u);
    data.completions->push_back({first.id, kTuesday});
    const QUuid orphan = QUuid::createUuid();
    data.completions->push_back({orphan, kTuesday});
    deleteBlock(data, orphan);
    EXPECT_EQ(data.blocks->size(), 2u) << "an unknown id leaves the blocks";
    EXPECT_EQ(data.completions->size(), 2u) << "but removes its marks";
    deleteBlock(data, first.id);
    deleteBlock(data, second.id);
    EXPECT_EQ(data.blocks, std::vector<WorkBlock>{}) << "an emptied list stays a list";
    EXPECT_EQ(data.completions, std::vector<BlockCompletion>{});

    TrackingData bare;
    deleteBlock(bare, first.id);
    EXPECT_FALSE(bare.blocks);
    EXPECT_FALSE(bare.completions);
}

TEST(Schedule, BlockCompletionMarks)
{
    TrackingData data;
    const QUuid block = QUuid::createUuid();
    applyBlockCompletion(data, false, block, kTuesday, kUtc);
    EXPECT_EQ(data.completions, (std::vector<BlockCompletion>{{block, kTuesday}}));
    data.completions->push_back({block, kTuesday + 5 * kHour});
    data.completions->push_back({block, kTuesday + 30 * kHour});
    applyBlockCompletion(data, true, block, kTuesday + 12 * kHour, kUtc);
    EXPECT_EQ(data.completions, (std::vector<BlockCompletion>{{block, kTuesday + 30 * kHour}}))
        << "every mark of that day goes at once";
    applyBlockCompletion(data, true, block, kTuesday + 30 * kHour, kUtc);
    EXPECT_EQ(data.completions, std::vector<BlockCompletion>{}) << "kept as an empty list";
}

} // namespace
} // namespace plomvex
