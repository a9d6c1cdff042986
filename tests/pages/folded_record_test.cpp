#include "pages/planning_widgets.h"

#include "engine/tracker_fixture.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

// The planning pages count the running session with what the last seconds of sampling
// found but the Tracker has not saved yet (it saves engagement every 20 s).
class FoldedRecordTest : public test::TrackerTest {
protected:
    static constexpr std::int32_t kEditorPID = 4242;
    std::unique_ptr<Tracker> tracker;

    void SetUp() override
    {
        apps.setFront(ApplicationInfo{"Kate", kEditorPID, "org.kde.kate", true, false});
        apps.setRunning({ApplicationInfo{"Kate", kEditorPID, "org.kde.kate", true, false}});
        tracker = makeTracker();
        const WorkItem deck = test::item(QStringLiteral("Quarterly deck"));
        ASSERT_TRUE(tracker->update([&](TrackingData& data) {
            data.items.push_back(deck);
            data.active = test::session(deck, clock.now());
        }));
        tracker->resetObservation();
    }

    // The user types, and the evaluation samples 2 s later, as the tick does.
    void typeAndSample()
    {
        input.addToCounter(0, InputEventType::keyDown, 3);
        clock.advance(2);
        input.setAge(InputEventType::keyDown, 2);
        tracker->setNow(clock.now());
        tracker->evaluate(clock.now(), false);
    }
};

TEST_F(FoldedRecordTest, ThePagesCountWhatSamplingFoundBeforeItIsSaved)
{
    for (int i = 0; i < 4; ++i)
        typeAndSample();
    const Engagement& pending = tracker->pendingEngagement();
    ASSERT_GT(pending.observed, 0);
    ASSERT_TRUE(pending.input);
    const Engagement saved = tracker->data().active->engagement.value_or(Engagement{});

    const FoldedRecord record(*tracker);
    ASSERT_TRUE(record.data().active);
    const Engagement folded = record.data().active->engagement.value_or(Engagement{});
    EXPECT_EQ(folded.observed, saved.observed + pending.observed);
    EXPECT_EQ(folded.engaged, saved.engaged + pending.engaged);
    ASSERT_TRUE(folded.input);
    EXPECT_EQ(folded.input->typing, (saved.input ? saved.input->typing : 0) + pending.input->typing);
    // The Tracker's own record is left as it was.
    EXPECT_EQ(tracker->data().active->engagement.value_or(Engagement{}), saved);
}

TEST_F(FoldedRecordTest, WithNothingPendingThePagesReadTheRecordItself)
{
    const FoldedRecord record(*tracker);
    EXPECT_EQ(&record.data(), &tracker->data());
}

} // namespace
} // namespace plomvex
