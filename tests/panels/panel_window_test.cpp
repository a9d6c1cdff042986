#include "panels/panel_window.h"

#include "platform/fake/fake_panel_windows.h"
#include "support/pointer_clicks.h"
#include "support/wait_until.h"
#include "ui/control_style.h"
#include "ui/render_coalescer.h"
#include "ui/style_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleFactory>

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

// A button that paints its own ring in a margin round its face, as the switch ring's
// choices do.
class RingedButton : public QAbstractButton {
public:
    explicit RingedButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(80, 40);
        setFocusPolicy(Qt::StrongFocus);
        ControlStyle::setPaintsOwnFocusRing(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect().adjusted(6, 6, -6, -6), Qt::darkGray);
        if (ControlStyle::showsFocusRing(this))
            p.fillRect(QRect(0, 0, width(), 3), Qt::blue);
    }
};

// Without a compositor a panel shows only what it painted: the ring painted when Tab
// reaches a control is cut in, and cut out again once a click ends the keyboard's use.
TEST(PanelWindowTest, ACutPanelCutsTheFocusRingInWhileItShows)
{
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(new ControlStyle);
    {
        PanelWindow panel({QStringLiteral("PLOMVEX test panel"), {200, 100}}, nullptr);
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        auto* first = new RingedButton(content);
        auto* second = new RingedButton(content);
        row->addWidget(first);
        row->addWidget(second);
        panel.setContent(content);
        panel.orderFront();
        panel.activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return panel.isActiveWindow(); }));
        QApplication::processEvents();
        const auto ring = [&](QWidget* button) { return button->mapTo(&panel, QPoint(button->width() / 2, 1)); };
        ASSERT_FALSE(panel.mask().isEmpty());
        EXPECT_FALSE(panel.mask().contains(ring(first)));
        EXPECT_FALSE(panel.mask().contains(ring(second)));

        for (RingedButton* reached : {second, first}) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &panel, &tab);
            QApplication::processEvents();
            ASSERT_TRUE(reached->hasFocus());
            EXPECT_TRUE(panel.mask().contains(ring(reached))) << "the ring is cut in";
            EXPECT_FALSE(panel.mask().contains(ring(reached == first ? second : first))) << "where it was, cut out";
        }

        test::pressAndRelease(&panel, QPointF(1, 1));
        QApplication::processEvents();
        EXPECT_TRUE(first->hasFocus());
        EXPECT_FALSE(panel.mask().contains(ring(first))) << "and out with the keyboard's use";
    }
    QApplication::setStyle(QStyleFactory::create(previous));
}

// Content that paints one card inset from the panel's edge.
class CardView : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::darkGray);
        p.drawRoundedRect(QRectF(rect()).adjusted(10, 10, -10, -10), 12, 12);
    }
};

// A compositing manager that starts while a panel shows blends the panel from then on:
// nothing is cut and its glass is translucent again; once the manager stops, the panel is
// cut to what it paints again. It comes back on screen after each change.
TEST(PanelWindowTest, AShownPanelFollowsTheCompositorBothWays)
{
    FakePanelWindows windows;
    windows.compositor = false;
    PanelWindow panel({QStringLiteral("PLOMVEX test panel"), {200, 100}}, &windows);
    auto* content = new CardView;
    panel.setContent(content);
    panel.orderFront();
    QApplication::processEvents();
    const auto expectCut = [&] {
        EXPECT_FALSE(panel.translucent());
        EXPECT_FALSE(panel.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(solidGlassOn(content));
        EXPECT_EQ(PanelWindow::cutPanelOf(content), &panel);
        EXPECT_TRUE(panel.mask().contains(QPoint(100, 50))) << "the card is in the cut";
        EXPECT_FALSE(panel.mask().contains(QPoint(3, 3))) << "the bare margin is not";
    };
    expectCut();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        windows.setCompositor(true);
        EXPECT_TRUE(test::waitUntil([&] { return panel.isVisible(); }));
        EXPECT_TRUE(panel.translucent());
        EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_FALSE(solidGlassOn(content));
        EXPECT_EQ(PanelWindow::cutPanelOf(content), nullptr);
        EXPECT_TRUE(panel.mask().isEmpty()) << "a blended panel is never cut";
        panel.resize(220, 110);
        QApplication::processEvents();
        EXPECT_TRUE(panel.mask().isEmpty()) << "nor cut as it changes size";

        windows.setCompositor(false);
        QApplication::processEvents();
        EXPECT_TRUE(panel.isVisible());
        expectCut();
        panel.resize(200, 100);
        QApplication::processEvents();
    }
}

} // namespace
} // namespace plomvex
