#include "platform/linux/x11/x11_panel_windows.h"
#include "platform/x11_test_support.h"

#include <QRegion>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace plomvex {
namespace {

using test::xdotool;

// Reads in quick succession (the gliding pet's steps) take the answer to a query sent with
// the read before, so they may be one read behind; a read after a pause is never answered
// from a query sent before it, however a move flushed that query out.
TEST(X11PanelWindowsTest, APointerReadAfterAPauseIsWhereThePointerIsNow)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    X11PanelWindows windows;
    const auto pause = [] { QThread::msleep(3 * X11PanelWindows::kReadAheadMs); };
    const QPoint first(100, 120);
    const QPoint second(300, 340);
    ASSERT_TRUE(xdotool({"mousemove", "100", "120"}));
    pause();
    EXPECT_EQ(windows.pointerPosition(), first);
    EXPECT_EQ(windows.pointerPosition(), first) << "the first of a quick run waits for its answer";
    // A move sends the query made ahead; the window is long gone (its error is dropped).
    EXPECT_TRUE(windows.moveWindow(1, QPoint(5, 5)));
    ASSERT_TRUE(xdotool({"mousemove", "300", "340"}));
    const std::optional<QPoint> quick = windows.pointerPosition();
    EXPECT_TRUE(quick == first || quick == second) << "at most one read behind";

    // The same again, with a pause before the read.
    EXPECT_EQ(windows.pointerPosition(), second);
    EXPECT_TRUE(windows.moveWindow(1, QPoint(5, 5)));
    ASSERT_TRUE(xdotool({"mousemove", "100", "120"}));
    pause();
    EXPECT_EQ(windows.pointerPosition(), first);
    EXPECT_EQ(windows.pointerPosition(), first);
}

// A compositing manager is heard of as it starts and as it ends, however it ends: it lets
// go of its selection, its window goes, or its connection closes (a crash, a kill).
TEST(X11PanelWindowsTest, HearsACompositorStartAndEndHoweverItEnds)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    X11PanelWindows windows;
    ASSERT_FALSE(windows.compositing()) << "no compositor runs on the test display";
    int changes = 0;
    QObject::connect(&windows, &PanelWindows::compositingChanged, [&] { ++changes; });

    enum class End { release, windowGone, connectionClosed };
    const struct {
        const char* name;
        End end;
    } cases[] = {
        {"it lets go of the selection", End::release},
        {"its window is destroyed", End::windowGone},
        {"its connection closes", End::connectionClosed},
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::Display* compositor = XOpenDisplay(nullptr);
        ASSERT_NE(compositor, nullptr);
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(compositor));
        const Atom selection = XInternAtom(compositor, name.constData(), False);
        const ::Window owner = XCreateSimpleWindow(compositor, DefaultRootWindow(compositor), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(compositor, selection, owner, CurrentTime);
        XSync(compositor, False);
        EXPECT_TRUE(test::waitUntil([&] { return windows.compositing(); }));
        EXPECT_EQ(changes, ++expected) << "told once, as it starts";

        switch (c.end) {
        case End::release:
            XSetSelectionOwner(compositor, selection, 0, CurrentTime);
            break;
        case End::windowGone:
            XDestroyWindow(compositor, owner);
            break;
        case End::connectionClosed:
            XCloseDisplay(compositor);
            compositor = nullptr;
            break;
        }
        if (compositor)
            XSync(compositor, False);
        EXPECT_TRUE(test::waitUntil([&] { return !windows.compositing(); }));
        EXPECT_EQ(changes, ++expected) << "told once, as it ends";
        if (compositor)
            XCloseDisplay(compositor);
        // Nothing more comes of the closing connection.
        QThread::msleep(50);
        QCoreApplication::processEvents();
        EXPECT_EQ(changes, expected);
    }
}

// The input shape of a framed panel is given to its window manager's frame too, when the
// frame is made. The notice of a frame may come while another panel is being shaped, whose
// request reads it off the connection before the program's loop would see it.
TEST(X11PanelWindowsTest, APanelFramedWhileAnotherIsShapedHasItsFrameShaped)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    X11PanelWindows windows;
    // The window manager's part, played here: a frame, and the panel put into it.
    ::Display* manager = XOpenDisplay(nullptr);
    ASSERT_NE(manager, nullptr);
    const ::Window root = DefaultRootWindow(manager);
    const ::Window frame = XCreateSimpleWindow(manager, root, 40, 40, 120, 100, 0, 0, 0);
    const ::Window first = XCreateSimpleWindow(manager, root, 0, 0, 100, 80, 0, 0, 0);
    const ::Window second = XCreateSimpleWindow(manager, root, 0, 0, 100, 80, 0, 0, 0);
    XSync(manager, False);
    const QRegion drawn(10, 12, 30, 20);
    ASSERT_TRUE(windows.setInputShape(first, drawn));
    XReparentWindow(manager, first, frame, 6, 4);
    XSync(manager, False);
    QThread::msleep(100); // the notice is on the program's connection, not yet read
    ASSERT_TRUE(windows.setInputShape(second, drawn));
    const auto frameInput = [&] {
        int count = 0;
        int ordering = 0;
        QRegion region;
        if (XRectangle* rectangles = XShapeGetRectangles(manager, frame, ShapeInput, &count, &ordering)) {
            for (int i = 0; i < count; ++i)
                region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
            XFree(rectangles);
        }
        return region;
    };
    EXPECT_TRUE(test::waitUntil([&] { return frameInput() == drawn.translated(6, 4); }, 2000))
        << "the frame takes the pointer outside the panel's drawing";
    XDestroyWindow(manager, frame);
    XDestroyWindow(manager, second);
    XCloseDisplay(manager);
}

} // namespace
} // namespace plomvex
