#include "platform/linux/x11/x11_window_picker.h"

// gtest and Qt before Xlib, whose macros clash with their names.
#include <gtest/gtest.h>

#include "platform/screen/x11_test_window.h"


#include <optional>
#include <unistd.h>

namespace plomvex {
namespace {

using test::TestWindow;
using test::xdotool;

constexpr long kOtherProcess = 515151;

class X11WindowPickerTest : public test::X11DisplayTest {
protected:
    std::optional<WindowPickResult> startPick()
    {
        picker_.pickWindow([this](WindowPickResult result) { result_ = std::move(result); });
        // Let the grab settle before the pointer moves.
        test::waitUntil([] { return false; }, 100);
        return result_;
    }

    X11WindowPicker picker_{qint32(getpid())};
    std::optional<WindowPickResult> result_;
};

TEST_F(X11WindowPickerTest, AClickChoosesTheWindowUnderThePointer)
{
    TestWindow other(display_.get(), {.x = 200, .y = 200, .width = 400, .height = 300, .title = "Lab report",
                                      .pid = kOtherProcess});
    ASSERT_FALSE(startPick());
    ASSERT_TRUE(xdotool({"mousemove", "300", "300", "click", "1"}));
    ASSERT_TRUE(test::waitUntil([&] { return result_.has_value(); }));

    ASSERT_TRUE(result_->window);
    EXPECT_EQ(result_->window->windowID, quint32(other.id()));
    EXPECT_EQ(result_->window->title, QStringLiteral("Lab report"));
    ASSERT_TRUE(result_->window->owningApplication);
    EXPECT_EQ(result_->window->owningApplication->processID, kOtherProcess);
    EXPECT_FALSE(picker_.isPicking());
}

TEST_F(X11WindowPickerTest, OwnWindowsAreIgnoredAndEscapeCancels)
{
    TestWindow own(display_.get(), {.x = 200, .y = 200, .width = 400, .height = 300, .pid = long(getpid())});
    ASSERT_FALSE(startPick());
    ASSERT_TRUE(xdotool({"mousemove", "300", "300", "click", "1"}));
    test::waitUntil([&] { return result_.has_value(); }, 300);
    EXPECT_FALSE(result_) << "a click on this program's window chooses nothing";
    EXPECT_TRUE(picker_.isPicking());

    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(test::waitUntil([&] { return result_.has_value(); }));
    EXPECT_TRUE(result_->cancelled);
    EXPECT_FALSE(result_->window);
}

TEST_F(X11WindowPickerTest, AStoppedPickDeliversNothingAndFreesThePointer)
{
    TestWindow other(display_.get(), {.x = 200, .y = 200, .width = 400, .height = 300, .pid = kOtherProcess});
    ASSERT_FALSE(startPick());
    picker_.stop();
    ASSERT_TRUE(xdotool({"mousemove", "300", "300", "click", "1"}));
    test::waitUntil([&] { return result_.has_value(); }, 300);
    EXPECT_FALSE(result_);

    // Another client can grab the pointer again.
    const int grab = XGrabPointer(display_.get(), DefaultRootWindow(display_.get()), False, ButtonPressMask,
                                  GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    EXPECT_EQ(grab, GrabSuccess);
    XUngrabPointer(display_.get(), CurrentTime);
    XSync(display_.get(), False);
}

} // namespace
} // namespace plomvex
