#include "panels/panel_window.h"

#include "ui/render_coalescer.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

// Content that renders through a coalescer, as the pages and activity rows in panels do.
class CountingView : public QWidget {
public:
    void change() { rendering_.schedule(); }
    int renders = 0;

private:
    RenderCoalescer rendering_{this, [this] { ++renders; }};
};

// Panels are made at launch and most are never opened: what is inside does no work for
// the ticks until the panel comes on screen, then catches up once.
TEST(PanelWindowTest, ContentOfAPanelNeverOpenedWaitsForItToOpen)
{
    PanelWindow panel({QStringLiteral("PLOMVEX test panel"), {200, 100}}, nullptr);
    auto* view = new CountingView;
    panel.setContent(view);
    for (int tick = 0; tick < 3; ++tick) {
        view->change();
        QApplication::processEvents();
    }
    EXPECT_EQ(view->renders, 0);

    panel.orderFront();
    QApplication::processEvents();
    EXPECT_EQ(view->renders, 1);
    view->change();
    QApplication::processEvents();
    EXPECT_EQ(view->renders, 2) << "open, it follows every change";
}

} // namespace
} // namespace plomvex
