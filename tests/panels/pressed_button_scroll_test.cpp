// A pressed button that goes away hands its focus on without scrolling the panel: after
// "Resume work" or "Keep tracking" the top of the panel's body, or of the dashboard's
// page, stays in view.
#include "dashboard/dashboard_window.h"
#include "engine/tracker.h"
#include "panels/check_in_notice.h"
#include "ui/check_in_content.h"
#include "panels/floating_clock.h"
#include "panels/floating_clock_view.h"
#include "panels/pet_work_picker.h"
#include "panels_fixture.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace plomvex {
namespace {

class PressedButtonScrollTest : public test::PanelsTest {};

QAbstractButton* shownButton(QWidget* root, const QString& text)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(root) && button->text() == text)
            return button; // the first made, the highest
    return nullptr;
}

// The scroll area whose content holds `widget`; for a control standing over the body (the
// dashboard's notice over its page), the body's that scrolls.
QScrollArea* scrollAreaAround(QWidget* widget, QWidget* root)
{
    for (QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(outer))
            return area;
    for (QScrollArea* area : root->findChildren<QScrollArea*>())
        if (area->isVisibleTo(root) && area->verticalScrollBar()->maximum() > 0)
            return area;
    return nullptr;
}

TEST_F(PressedButtonScrollTest, TheBodyStaysAtItsTopWhenThePressedButtonGoesAway)
{
    CompanionPresentation expanded;
    expanded.expanded = true;
    const struct {
        const char* name;
        std::function<void()> state;
        std::function<std::unique_ptr<QWidget>(Tracker&)> make;
        QSize size;
        const char* button;
    } cases[] = {
        // Each panel is short enough that its body scrolls, and the control that takes the
        // focus the pressed one held lies below the view: "Switch work" under the notice,
        // the held items' Resume under the paused item's.
        {"floating clock, Resume work", [this] { clockIn(report); pauseNow(*tracker); },
         [&](Tracker& t) { return std::make_unique<FloatingClockView>(t, expanded, FloatingClockView::Actions {}); },
         {332, 140}, "Resume work"},
        {"pet work picker, Resume", [this] {
             clockIn(report);
             pauseNow(*tracker);
             seed([&](TrackingData& d) {
                 d.switchHolds = std::vector<SwitchHold> {{essay.id, 600, clock.now() + 3600, std::nullopt},
                                                          {journal.id, 300, clock.now() + 3600, std::nullopt}};
             });
         },
         [](Tracker& t) { return std::make_unique<PetWorkPicker>(t, PetWorkPicker::Actions {}); }, {300, 400},
         "Resume"},
        // The notice above a page whose first control lies below the window.
        {"dashboard notice, Resume work", [this] { clockIn(report); pauseNow(*tracker); },
         [](Tracker& t) {
             auto window = std::make_unique<DashboardWindow>(t);
             window->setPageView(Dashboard::Page::goals, [](const Dashboard::PageContext& context) -> QWidget* {
                 auto* page = new QWidget(context.parent);
                 auto* column = new QVBoxLayout(page);
                 column->addSpacing(DashboardWindow::kHeight);
                 column->addWidget(new QPushButton(QStringLiteral("Below the window"), page));
                 return page;
             });
             window->setCheckInNotice([](const Dashboard::PageContext& context) -> QWidget* {
                 return new CheckInNotice(context.tracker, false, context.parent);
             });
             window->setReduceMotion(true);
             window->showPage(Dashboard::Page::goals);
             return window;
         },
         {DashboardWindow::kMinimumWidth, DashboardWindow::kMinimumHeight}, "Resume work"},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        tracker->clockOut();
        seed([](TrackingData& d) { d.switchHolds.reset(); });
        one.state();
        std::unique_ptr<QWidget> view = one.make(*tracker);
        view->resize(one.size);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return view->isActiveWindow(); }));
        QApplication::processEvents();
        QAbstractButton* pressed = shownButton(view.get(), QString::fromUtf8(one.button));
        ASSERT_NE(pressed, nullptr);
        QScrollArea* scroll = scrollAreaAround(pressed, view.get());
        ASSERT_NE(scroll, nullptr);
        ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the body is taller than the panel";
        pressed->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pressed->hasFocus());
        // The dashboard's notice goes with the button in it.
        const QPointer<QAbstractButton> gone(pressed);
        pressed->click();
        QApplication::processEvents();
        EXPECT_TRUE(!gone || !gone->isVisible());
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "the top of the body stays in view";
    }
}

} // namespace
} // namespace plomvex
