#include "ui/work_choices.h"

#include "engine/tracker.h"
#include "panels/panels_fixture.h"

namespace plomvex {
namespace {

using test::PanelsTest;

class WorkChoicesTest : public PanelsTest {};

SwitchHold holdOn(const WorkItem& item, Date expiresAt)
{
    SwitchHold hold;
    hold.itemID = item.id;
    hold.expiresAt = expiresAt;
    return hold;
}

TEST_F(WorkChoicesTest, ChoiceListGroupsWorkSchoolPersonalAndMarksRows)
{
    const WorkItem slides = test::makeItem(QStringLiteral("Slides"), WorkGroup::quarnel);
    const WorkItem twin = test::makeItem(QStringLiteral("Slides"), WorkGroup::quarnel);
    const Date now = clock.now();
    seed([&](TrackingData& d) {
        d.items.push_back(slides);
        d.items.push_back(twin);
        d.switchHolds = std::vector<SwitchHold> {holdOn(report, now + 1), holdOn(slides, now), holdOn(essay, now + 60)};
    });
    clockIn(essay); // current and held: the check mark wins
    seed([&](TrackingData& d) { d.switchHolds = std::vector<SwitchHold> {holdOn(report, now + 1), holdOn(slides, now), holdOn(essay, now + 60)}; });

    const std::vector<ChoiceSection> sections = workChoiceSections(tracker->data(), tracker->activeItem(), now, false);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].title, "Work");
    EXPECT_EQ(sections[0].symbol, "briefcase");
    EXPECT_EQ(sections[1].title, "School");
    EXPECT_EQ(sections[2].title, "Personal");
    ASSERT_EQ(sections[0].rows.size(), 3u) << "two items of one name are two rows";
    EXPECT_EQ(sections[0].rows[0].mark, ChoiceRow::Mark::resume);
    EXPECT_EQ(sections[0].rows[1].mark, ChoiceRow::Mark::none) << "a hold ending exactly now marks nothing";
    EXPECT_EQ(sections[1].rows[0].mark, ChoiceRow::Mark::current);
    EXPECT_FALSE(sections[1].rows[0].enabled);
    EXPECT_EQ(sections[2].rows[0].item.id, journal.id);

    const std::vector<ChoiceSection> allowing = workChoiceSections(tracker->data(), tracker->activeItem(), now, true);
    EXPECT_TRUE(allowing[1].rows[0].enabled);
}

TEST_F(WorkChoicesTest, ChoiceListLeavesOutEmptyGroupsAndMarksNothingWhenIdle)
{
    seed([&](TrackingData& d) { d.items = {journal}; });
    const std::vector<ChoiceSection> sections = workChoiceSections(tracker->data(), std::nullopt, clock.now(), false);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].group, WorkGroup::personal);
    EXPECT_TRUE(sections[0].rows[0].enabled);
    seed([&](TrackingData& d) { d.items = {}; });
    EXPECT_TRUE(workChoiceSections(tracker->data(), std::nullopt, clock.now(), false).empty());
}

TEST_F(WorkChoicesTest, SwitchMenuHasEveryGroupAndChecksTheActiveItem)
{
    seed([&](TrackingData& d) { d.items = {essay, journal}; });
    SwitchMenuContent idle = switchMenuContent(tracker->data(), std::nullopt);
    EXPECT_EQ(idle.title, "Choose work");
    ASSERT_EQ(idle.submenus.size(), 3u);
    EXPECT_EQ(idle.submenus[0].title, "Work");
    EXPECT_TRUE(idle.submenus[0].entries.empty()) << "a group without items still has its submenu";
    EXPECT_EQ(idle.submenus[0].newItemTitle, "New Work item…");
    EXPECT_EQ(idle.submenus[1].newItemTitle, "New School item…");
    EXPECT_EQ(idle.submenus[2].entries.front().item.id, journal.id);
    EXPECT_FALSE(idle.submenus[1].entries.front().current);

    clockIn(essay);
    const SwitchMenuContent active = switchMenuContent(tracker->data(), tracker->activeItem());
    EXPECT_EQ(active.title, "Switch work");
    EXPECT_TRUE(active.submenus[1].entries.front().current);
}

TEST_F(WorkChoicesTest, NewItemEntryAsksTheDashboardForTheEditor)
{
    requestNewWork(*tracker, WorkGroup::school);
    EXPECT_EQ(tracker->newWorkGroup(), WorkGroup::school);
    EXPECT_TRUE(tracker->createWork());
}

TEST_F(WorkChoicesTest, QuietMenuShowsWhileActiveOutsidePaperMode)
{
    struct Case {
        std::optional<QuietWork> kind;
        bool active;
        bool paper;
        bool shown;
        const char* title;
        const char* symbol;
    } cases[] = {
        {std::nullopt, false, false, false, "Quiet work", "waveform"},
        {std::nullopt, true, true, false, "Quiet work", "waveform"},
        {std::nullopt, true, false, true, "Quiet work", "waveform"},
        {QuietWork::meeting, true, false, true, "Meeting", "person.2"},
        {QuietWork::voice, true, false, true, "Dictation or voice AI", "waveform"},
        {QuietWork::reading, true, false, true, "Reading or tutorial", "book"},
    };
    for (const Case& c : cases) {
        const QuietMenuContent content = quietMenuContent(c.kind, c.active, c.paper);
        EXPECT_EQ(content.shown, c.shown) << c.title;
        EXPECT_EQ(content.title, QString::fromUtf8(c.title));
        EXPECT_EQ(content.symbol, QString::fromUtf8(c.symbol));
        EXPECT_EQ(content.endEntry, c.kind.has_value()) << "End quiet work only while it is on";
    }
}

TEST_F(WorkChoicesTest, QuietWorkAnswersAPendingCheckInFirst)
{
    clockIn(report);
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 60); });
    chooseQuietWork(*tracker, QuietWork::meeting);
    EXPECT_FALSE(tracker->data().checkIn);
    EXPECT_EQ(tracker->quietWork(), QuietWork::meeting);
    EXPECT_EQ(tracker->quietUntil(), clock.now() + 3600);
    chooseQuietWork(*tracker, std::nullopt);
    EXPECT_FALSE(tracker->quietWork());
    EXPECT_FALSE(tracker->quietUntil());
}

} // namespace
} // namespace plomvex
