#include "ui/copied_feedback.h"

#include "platform/fake/manual_clock.h"
#include "platform/fake/manual_delayed_calls.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace plomvex {
namespace {

// A copy button says "Copied" for two seconds on the program's delayed calls, then its
// title again; a second copy starts the two seconds again, a reset ends them at once, and
// a button that goes leaves no call waiting.
TEST(CopiedFeedback, SaysCopiedForAMomentOnTheDelayedCallsThenItsTitle)
{
    ManualClock clock {0, 0};
    ManualDelayedCalls calls(clock);
    auto button = std::make_unique<QPushButton>();
    auto* feedback = new CopiedFeedback(button.get(), QStringLiteral("Copy"), &calls);
    EXPECT_EQ(button->text(), QStringLiteral("Copy"));

    feedback->copied();
    EXPECT_EQ(button->text(), QStringLiteral("Copied"));
    EXPECT_TRUE(feedback->showsCopied());
    clock.advance(1.5);
    calls.runDue();
    feedback->copied(); // again, before it reverted
    EXPECT_EQ(calls.pending(), 1);
    clock.advance(1.5);
    calls.runDue();
    EXPECT_EQ(button->text(), QStringLiteral("Copied")) << "two seconds from the second copy";
    clock.advance(kCopiedShownSeconds);
    calls.runDue();
    EXPECT_EQ(button->text(), QStringLiteral("Copy"));
    EXPECT_FALSE(feedback->showsCopied());

    feedback->copied();
    feedback->reset();
    EXPECT_EQ(button->text(), QStringLiteral("Copy"));
    EXPECT_EQ(calls.pending(), 0);

    feedback->copied();
    button.reset();
    EXPECT_EQ(calls.pending(), 0) << "nothing left to run on a button that went";
}

} // namespace
} // namespace plomvex
