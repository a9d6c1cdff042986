#include "platform/linux/x11/x11_global_hot_key.h"
#include "platform/x11_test_support.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::waitUntil;
using test::xdotool;

TEST(X11GlobalHotKeyTest, ControlAltSuperWReachesTheProgramUntilUnregistered)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    X11GlobalHotKey hotKey;
    int presses = 0;
    QObject::connect(&hotKey, &GlobalHotKey::pressed, [&] { ++presses; });
    ASSERT_TRUE(hotKey.registerHotKey());

    ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+w"}));
    EXPECT_TRUE(waitUntil([&] { return presses == 1; }));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+w"})); // not ours
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(presses, 1);

    // A second client cannot take the key while we hold it.
    X11GlobalHotKey rival;
    EXPECT_FALSE(rival.registerHotKey());
    EXPECT_FALSE(rival.registered());

    hotKey.unregisterHotKey();
    EXPECT_TRUE(rival.registerHotKey());
    rival.unregisterHotKey();
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+w"}));
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(presses, 1);
}

} // namespace
} // namespace plomvex
