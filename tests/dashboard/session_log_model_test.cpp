#include "dashboard/session_log_model.h"
#include "dashboard/session_log_page.h"
#include "engine/tracker_fixture.h"
#include "model_signals.h"

#include "support/fixtures.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::kHour;
using test::makeItem;
using test::makeSession;
using test::ModelSignals;

const Calendar kUtc(QTimeZone::utc());
constexpr Date kT = 800000000;

class SessionLogModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.items = {essay};
        for (int i = 0; i < 4; ++i)
            data.completed.push_back(makeSession(essay, kT - (10 - 2 * i) * kHour, kT - (9 - 2 * i) * kHour));
        data.active = makeSession(essay, kT - kHour, std::nullopt);
        model = std::make_unique<SessionLogModel>([this]() -> const TrackingData& { return data; },
                                                  [this] { return now; }, kUtc);
    }

    // The model's rows against the plain content of the same record.
    void expectSameAsContent()
    {
        const SessionLogContent content = sessionLogContent(data, now, kUtc);
        ASSERT_EQ(model->rowCount(), int(content.rows.size()));
        for (int i = 0; i < model->rowCount(); ++i) {
            const SessionLogRow& row = model->row(i);
            EXPECT_EQ(row.sessionID, content.rows[i].sessionID) << i;
            EXPECT_EQ(row.name, content.rows[i].name) << i;
            EXPECT_EQ(row.detail, content.rows[i].detail) << i;
            EXPECT_EQ(row.duration, content.rows[i].duration) << i;
            EXPECT_EQ(row.evidenceLines, content.rows[i].evidenceLines) << i;
            EXPECT_EQ(row.hasDivider, content.rows[i].hasDivider) << i;
            EXPECT_EQ(model->lineCount(i), int(content.rows[i].evidenceLines.size())) << i;
        }
    }

    WorkItem essay = makeItem(QStringLiteral("Essay"), WorkGroup::school);
    TrackingData data;
    Date now = kT;
    std::unique_ptr<SessionLogModel> model;
};

TEST_F(SessionLogModelTest, ClockingReportsRowChangesNeverAReset)
{
    expectSameAsContent();
    ModelSignals told(model.get());

    // Clocking out: the running row goes, its closed session comes in at the top.
    Session closed = *data.active;
    closed.end = kT;
    data.completed.push_back(closed);
    data.active.reset();
    model->update();
    EXPECT_EQ(told.removed, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(told.inserted, (std::vector<std::pair<int, int>>{{0, 0}}));
    expectSameAsContent();

    // Clocking in again: one row in at the top.
    data.active = makeSession(essay, kT + 60, std::nullopt);
    now = kT + 120;
    model->update();
    EXPECT_EQ(told.inserted, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
    expectSameAsContent();

    // Renaming the item changes every row's name, in place.
    data.items[0].name = QStringLiteral("Thesis");
    model->update();
    expectSameAsContent();
    EXPECT_EQ(model->row(3).name, QStringLiteral("Thesis"));

    EXPECT_EQ(told.resets, 0);
}

TEST_F(SessionLogModelTest, TheClockChangesOnlyTheRunningRow)
{
    model->row(0);
    model->row(1);
    ModelSignals told(model.get());
    now = kT + 65;
    model->updateRunning();
    EXPECT_EQ(told.changed, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(model->row(0).duration, QStringLiteral("01:01:05"));
    expectSameAsContent();

    // Nothing running: nothing to tell.
    data.active.reset();
    model->update();
    told.changed.clear();
    model->updateRunning();
    EXPECT_TRUE(told.changed.empty());
}

// A running row whose evidence grows from one line to two (time past the last check-in
// is unverified) tells its view the line count changed, so the row takes its new height.
TEST_F(SessionLogModelTest, ARunningRowThatGainsAnEvidenceLineReportsItsNewHeight)
{
    data.active = makeSession(essay, kT - kHour, std::nullopt, {test::confirmedSpan(kT - kHour, kT)});
    model->update();
    ASSERT_EQ(model->lineCount(0), 1) << "all of it confirmed";
    ModelSignals told(model.get());
    now = kT + 60; // a quiet minute runs on with no confirmation
    model->updateRunning();
    ASSERT_EQ(told.changed, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_TRUE(told.roles.back().contains(SessionLogModel::LineCountRole));
    EXPECT_EQ(model->lineCount(0), 2);
    expectSameAsContent();

    // Another minute changes the durations only: the height stays.
    told.clear();
    now = kT + 120;
    model->updateRunning();
    ASSERT_EQ(told.changed.size(), 1u);
    EXPECT_FALSE(told.roles.back().contains(SessionLogModel::LineCountRole));
}

TEST_F(SessionLogModelTest, AReplacedHistoryResetsTheModel)
{
    ModelSignals told(model.get());
    data.completed.erase(data.completed.begin());
    model->update();
    EXPECT_EQ(told.resets, 1);
    expectSameAsContent();

    data.completed.clear();
    data.active.reset();
    model->update();
    EXPECT_EQ(model->rowCount(), 0);
    expectSameAsContent();
}

class SessionLogPageTest : public test::TrackerTest {};

TEST_F(SessionLogPageTest, ALongHistoryWorksOutOnlyTheRowsInSight)
{
    std::unique_ptr<Tracker> tracker = makeTracker();
    const WorkItem item = makeItem(QStringLiteral("Essay"), WorkGroup::school);
    ASSERT_TRUE(tracker->update([&](TrackingData& data) {
        data.items = {item};
        for (int i = 0; i < 3000; ++i)
            data.completed.push_back(makeSession(item, kStart - (i + 2) * kHour, kStart - (i + 1) * kHour - 60));
    }));
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* page = new SessionLogPage(*tracker);
    area.setWidget(page);
    area.resize(900, 600);
    area.show();
    QApplication::processEvents();

    SessionLogModel* model = page->model();
    ASSERT_EQ(model->rowCount(), 3000);
    // The list scrolls in its own viewport, within the page area's height.
    EXPECT_LE(page->list()->height(), 600);
    EXPECT_GT(page->list()->verticalScrollBar()->maximum(), 3000 * 30 - 600);
    EXPECT_EQ(area.verticalScrollBar()->maximum(), 0) << "the page area does not scroll the rows";
    EXPECT_GT(model->rowsWorkedOut(), 0);
    EXPECT_LT(model->rowsWorkedOut(), 40);

    // Clocking in adds one row; the clock then touches only that row.
    ModelSignals told(model);
    tracker->startWork(item.id, clock.now(), false);
    QApplication::processEvents();
    EXPECT_EQ(model->rowCount(), 3001);
    EXPECT_TRUE(model->row(0).running);
    clock.advance(30);
    tracker->setNow(clock.now());
    QApplication::processEvents();
    EXPECT_EQ(model->row(0).duration, QStringLiteral("00:00:30"));
    EXPECT_LT(model->rowsWorkedOut(), 40);
    EXPECT_EQ(told.resets, 0);
}

} // namespace
} // namespace plomvex
