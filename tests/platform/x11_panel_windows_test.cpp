#include "platform/linux/x11_panel_windows.h"
#include "x11_test_support.h"

#include <QThread>

#include <gtest/gtest.h>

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

} // namespace
} // namespace plomvex
