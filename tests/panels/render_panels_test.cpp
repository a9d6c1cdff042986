#include "engine/tracker.h"
#include "panels/check_in_panel.h"
#include "panels/status_clock.h"
#include "panels/task_prompt.h"
#include "panels_fixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

namespace plomvex {
namespace {

// Writes the panels' pictures for looking at them, only when PLOMVEX_RENDER_DIR names a folder.
class RenderPanelsTest : public test::PanelsTest {
protected:
    void SetUp() override
    {
        const QByteArray folder = qgetenv("PLOMVEX_RENDER_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "PLOMVEX_RENDER_DIR not set";
        folder_ = QDir(QString::fromLocal8Bit(folder));
        QDir().mkpath(folder_.path());
        QApplication::setStyle(QStringLiteral("Fusion"));
        PanelsTest::SetUp();
    }

    // The widget at `size` over a desktop-like backdrop, as `<name>.png`.
    void save(QWidget& widget, const QSize& size, const QString& name)
    {
        widget.resize(size);
        widget.show();
        QApplication::processEvents();
        QImage image(size + QSize(40, 40), QImage::Format_ARGB32);
        image.fill(QColor(70, 90, 110));
        QPainter painter(&image);
        widget.render(&painter, QPoint(20, 20), QRegion(), QWidget::DrawChildren);
        painter.end();
        EXPECT_TRUE(image.save(folder_.filePath(name + QStringLiteral(".png"))));
        widget.hide();
    }

private:
    QDir folder_;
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
