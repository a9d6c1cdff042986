#include "engine/tracker.h"
#include "panels/check_in_panel.h"
#include "panels/desktop_clock.h"
#include "panels/floating_clock.h"
#include "panels/floating_clock_view.h"
#include "panels/floating_settings_view.h"
#include "panels/status_clock.h"
#include "panels/task_prompt.h"
#include "dashboard/page_render_fixture.h"
#include "panels_fixture.h"

#include <QApplication>
#include <QLineEdit>

namespace plomvex {
namespace {

// Writes the panels' pictures for looking at them, only when PLOMVEX_RENDER_DIR names a folder.
class RenderPanelsTest : public test::PanelsTestOn<test::PageRenderTest> {
protected:
    void save(QWidget& widget, const QSize& size, const QString& name)
    {
        widget.resize(size);
        widget.show();
        QApplication::processEvents();
        PageRenderTest::save(widget, name);
        widget.hide();
    }
};

TEST_F(RenderPanelsTest, StatusClockStates)
{
    StatusClockView view(*tracker, {});
    save(view, {352, 430}, QStringLiteral("status-clock-idle"));
    clockIn(report);
    clock.advance(3723);
    tracker->setNow(clock.now());
    view.selectCurrentGroup();
    save(view, {352, 430}, QStringLiteral("status-clock-running"));
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 42); });
    view.refresh();
    save(view, {352, 430}, QStringLiteral("status-clock-on-hold"));
    seed([&](TrackingData& d) { d.checkIn.reset(); });
    tracker->takeBreak();
    view.chooseGroup(WorkGroup::school);
    view.beginNaming();
    view.nameField()->setText(QStringLiteral("Lab notes"));
    save(view, {352, 430}, QStringLiteral("status-clock-on-break-naming"));
}

TEST_F(RenderPanelsTest, CheckInPanel)
{
    clockIn(essay);
    WorkCheckIn pending = test::checkIn(clock.now(), clock.now() + 12.2);
    pending.phoneLikely = true;
    seed([&](TrackingData& d) { d.checkIn = pending; });
    CenteredCheckIn content(*tracker);
    save(content, {428, 174}, QStringLiteral("check-in-panel"));
}

TEST_F(RenderPanelsTest, TaskPromptStages)
{
    clockIn(report);
    tracker->askAboutScreenContent(essay.id, tracker->data().active->id, QStringLiteral("firefox"),
                                   QStringLiteral("Firefox"));
    TaskPromptView view(*tracker, {});
    save(view, {356, 143}, QStringLiteral("task-prompt-confirm"));
    view.setStage(PromptStage::circle);
    save(view, {550, 281}, QStringLiteral("task-prompt-circle"));
    view.setStage(PromptStage::allWork);
    save(view, {384, 372}, QStringLiteral("task-prompt-all-work"));
}

} // namespace
} // namespace plomvex

namespace plomvex {
namespace {

TEST_F(RenderPanelsTest, FloatingClockAndDesktopClock)
{
    CompanionPresentation presentation;
    FloatingClockView view(*tracker, presentation, {});
    clockIn(report);
    clock.advance(3723);
    tracker->setNow(clock.now());
    view.refresh();
    save(view, {248, 62}, QStringLiteral("floating-clock-glass"));
    FloatingPreferences compact;
    compact.style = FloatingStyle::timerOnly;
    tracker->updateFloatingPreferences(compact);
    view.refresh();
    save(view, {177, 48}, QStringLiteral("floating-clock-compact"));
    compact.style = FloatingStyle::timer;
    tracker->updateFloatingPreferences(compact);
    presentation.expanded = true;
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 42); });
    view.refresh();
    save(view, {332, 382}, QStringLiteral("floating-clock-expanded-check-in"));

    FloatingSettingsView settings(*tracker, false);
    save(settings, {520, 560}, QStringLiteral("floating-settings"));

    DesktopClockFace face;
    face.setTimeSource([] { return QDateTime(QDate(2026, 3, 4), QTime(9, 41)); });
    face.setQuote(DesktopQuote::table()[9], true);
    save(face, {344, 205}, QStringLiteral("desktop-clock-quote"));
}

} // namespace
} // namespace plomvex
