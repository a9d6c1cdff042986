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

// Glass drawn faint where a compositor blends it, solid where the panel is cut.
class GlassCard : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 40, solidGlassOn(this) ? 255 : 90));
        p.drawRect(QRectF(rect()).adjusted(10, 10, -10, -10));
    }
};

// A small opaque part drawn over its whole rectangle.
class Badge : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

// Where a compositor blends a panel, the panel takes the pointer only where a cut would
// show, its faint glass included: clicks beside the drawing reach the window below. The
// shape follows a part shown or hidden, and a panel above the others is left out of the
// window manager's frames, under which compositors draw a shadow box, unless it takes the
// keyboard. A panel that ignores the mouse takes it nowhere, its frame included.
TEST(PanelWindowTest, ABlendedPanelTakesThePointerOnlyWhereItDraws)
{
    FakePanelWindows windows;
    windows.compositor = true;
    PanelWindow panel({QStringLiteral("PLOMVEX test panel"), {200, 100}}, &windows);
    auto* content = new GlassCard;
    auto* badge = new Badge;
    badge->setParent(content);
    badge->setGeometry(192, 0, 8, 8);
    badge->hide();
    panel.setContent(content);
    panel.orderFront();
    const auto shape = [&] { return windows.inputShapes.value(panel.winId()); };
    ASSERT_TRUE(test::waitUntil([&] { return !shape().isEmpty(); }));
    EXPECT_TRUE(panel.mask().isEmpty()) << "never cut";
    EXPECT_TRUE(panel.windowFlags() & Qt::X11BypassWindowManagerHint);
    struct Case {
        const char* name;
        QPoint at;
        bool takes;
    };
    const Case bare[] = {
        {"the faint glass", {100, 50}, true},
        {"a corner", {3, 3}, false},
        {"beside the glass", {195, 50}, false},
        {"where the badge shows", {195, 5}, false},
    };
    for (const Case& c : bare)
        EXPECT_EQ(shape().contains(c.at), c.takes) << c.name;
    badge->show();
    EXPECT_TRUE(test::waitUntil([&] { return shape().contains(QPoint(195, 5)); })) << "the badge, once shown";
    badge->hide();
    EXPECT_TRUE(test::waitUntil([&] { return !shape().contains(QPoint(195, 5)); })) << "and not once hidden";
    EXPECT_TRUE(shape().contains(QPoint(100, 50)));

    windows.setCompositor(false);
    QApplication::processEvents();
    EXPECT_FALSE(panel.windowFlags() & Qt::X11BypassWindowManagerHint) << "a cut panel is framed as before";

    PanelWindow ignoring({QStringLiteral("PLOMVEX test clock"), {200, 100}}, &windows);
    ignoring.setWindowFlag(Qt::WindowTransparentForInput, true);
    ignoring.setContent(new GlassCard);
    windows.setCompositor(true);
    ignoring.orderFront();
    ASSERT_TRUE(test::waitUntil([&] { return windows.inputShapes.contains(ignoring.winId()); }));
    EXPECT_TRUE(windows.inputShapes.value(ignoring.winId()).intersected(ignoring.rect()).isEmpty());

    // The window manager gives the keyboard only to the windows it frames.
    PanelLook typedInto {QStringLiteral("PLOMVEX test typed"), {200, 100}};
    typedInto.takesKeyboard = true;
    PanelWindow typed(typedInto, &windows);
    EXPECT_FALSE(typed.windowFlags() & Qt::X11BypassWindowManagerHint) << "a panel typed into stays framed";
}

} // namespace
} // namespace plomvex
