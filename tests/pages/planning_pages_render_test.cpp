// Renders the planning pages and their sheets to PNGs at the window's size, for looking
// at them. Writes only when PLOMVEX_RENDER_DIR names a folder.
#include "dashboard/page_render_fixture.h"
#include "dashboard/record_pages.h"
#include "pages/goals_page.h"
#include "pages/planning_pages.h"
#include "pages/schedule_page.h"

#include <QApplication>

namespace plomvex {
namespace {

using Dashboard::Page;

class PlanningPagesRender : public test::PageRenderTest {};

// Lets queued updates and the layouts they start finish before a picture is taken.
void settle()
{
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
}

void addFixture(Tracker& tracker, Date now)
{
    const Calendar calendar = tracker.calendar();
    const WorkItem essay {QUuid::createUuid(), "History essay", WorkGroup::school, std::nullopt};
    const WorkItem deck {QUuid::createUuid(), "Quarterly deck", WorkGroup::quarnel, std::nullopt};
    const WorkItem review {QUuid::createUuid(), "Code review", WorkGroup::quarnel, std::nullopt};
    const Date today = calendar.startOfDay(now);
    tracker.update([&](TrackingData& data) {
        data.onboarded = true;
        data.items = {essay, deck, review};
        const WorkItem* order[] = {&essay, &deck, &review};
        for (int day = 9; day >= 1; --day) {
            Session session = test::session(*order[day % 3], today - day * 86400 + 9 * 3600);
            session.end = session.start + (day * 20 + 50) * 60;
            session.endReason = EndReason::stopped;
            session.evidenceSpans = std::vector<EvidenceSpan> {
                {EvidenceLevel::confirmed, session.start, session.start + 1800},
                {EvidenceLevel::inferred, session.start + 2400, session.start + 3000},
            };
            data.completed.push_back(session);
        }
        data.weeklyGoals = std::vector<WeeklyGoal> {
            {QUuid::createUuid(), {WorkGroup::quarnel, std::nullopt}, 12, GoalBasis::counted, QString(),
             EmailRule {QStringLiteral("coach@example.com"), 60}},
            {QUuid::createUuid(), {std::nullopt, essay.id}, 4.5, GoalBasis::supported, QStringLiteral("Treaty"), {}},
        };
        const QTime time = calendar.localTime(now);
        const std::int64_t minute = time.hour() * 60 + time.minute();
        WorkBlock current = test::makeBlock(deck, {1, 2, 3, 4, 5, 6, 7}, std::max<std::int64_t>(0, minute - 40),
                                            std::min<std::int64_t>(1440, minute + 50));
        WorkBlock later = test::makeBlock(essay, {2, 3, 4, 5, 6}, std::min<std::int64_t>(1380, minute + 60),
                                          std::min<std::int64_t>(1440, minute + 120));
        WorkBlock once = test::makeOneOffBlock(review, today + 86400, 8 * 60, 9 * 60);
        data.blocks = std::vector<WorkBlock> {current, later, once};
        data.completions = std::vector<BlockCompletion> {{later.id, today}};
    });
    tracker.startWork(deck.id, now - 25 * 60, false);
}

TEST_F(PlanningPagesRender, GoalsScheduleAndTheirSheets)
{
    std::unique_ptr<Tracker> tracker = makeTracker();
    addFixture(*tracker, clock.now());
    tracker->setNow(clock.now());
    DashboardWindow window(*tracker);
    installRecordPages(window);
    installPlanningPages(window);
    savePages(window, {Page::goals, Page::schedule}, QStringLiteral("planning-"));

    window.showPage(Page::goals);
    settle();
    auto* goals = window.findChild<GoalsPage*>();
    ASSERT_NE(goals, nullptr);
    goals->setWeekOffset(-1);
    settle();
    save(window, QStringLiteral("planning-goals-last-week"));
    const WeeklyGoal first = tracker->data().weeklyGoals->front();
    goals->openEditor(first);
    settle();
    save(*goals->editorSheet(), QStringLiteral("planning-goal-editor"));
    qobject_cast<QDialog*>(goals->editorSheet())->reject();
    goals->openPreview(first);
    settle();
    save(*goals->previewSheet(), QStringLiteral("planning-email-preview"));
    qobject_cast<QDialog*>(goals->previewSheet())->reject();
    settle();

    window.showPage(Page::schedule);
    settle();
    auto* schedule = window.findChild<SchedulePage*>();
    ASSERT_NE(schedule, nullptr);
    schedule->openEditor(tracker->data().blocks->front());
    settle();
    save(*schedule->editorSheet(), QStringLiteral("planning-block-editor"));
    qobject_cast<QDialog*>(schedule->editorSheet())->reject();
    settle();
    save(window, QStringLiteral("planning-schedule-settled"));
    save(*schedule, QStringLiteral("planning-schedule-whole"));

    tracker->setShowSetup(true);
    settle();
    ASSERT_NE(window.setupSheet(), nullptr);
    save(*window.setupSheet(), QStringLiteral("planning-setup"));
}

} // namespace
} // namespace plomvex
