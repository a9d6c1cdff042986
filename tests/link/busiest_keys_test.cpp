#include "link/busiest_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace plomvex {
namespace {

// Every key `busiest` may give, over many picks.
std::set<QString> busiestOf(const BusiestKeys& keys, const QString& besides = {})
{
    std::set<QString> seen;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::optional<QString> key = keys.busiest([i](std::size_t n) { return i % n; }, besides);
        if (key)
            seen.insert(*key);
    }
    return seen;
}

// The busiest key follows every change by one, up and down, among equals any of them;
// a newcomer's own key holding just the newcomer is never given.
TEST(BusiestKeysTest, TheBusiestFollowsEachChange)
{
    BusiestKeys keys;
    EXPECT_TRUE(busiestOf(keys).empty());
    for (const char* key : {"a", "b", "b", "c", "c"})
        keys.add(QString::fromLatin1(key));
    EXPECT_EQ(busiestOf(keys), (std::set<QString> {"b", "c"}));
    keys.remove(QStringLiteral("c"));
    EXPECT_EQ(busiestOf(keys), (std::set<QString> {"b"}));
    EXPECT_EQ(keys.count(QStringLiteral("c")), 1u);
    keys.remove(QStringLiteral("b"));
    EXPECT_EQ(busiestOf(keys), (std::set<QString> {"a", "b", "c"}));
    EXPECT_EQ(busiestOf(keys, QStringLiteral("a")), (std::set<QString> {"b", "c"}));
    keys.remove(QStringLiteral("b"));
    keys.remove(QStringLiteral("c"));
    EXPECT_EQ(keys.keys(), 1u);
    EXPECT_TRUE(busiestOf(keys, QStringLiteral("a")).empty());
    keys.remove(QStringLiteral("a"));
    keys.remove(QStringLiteral("a")); // no longer there: nothing happens
    EXPECT_TRUE(keys.empty());

    // One key far ahead, climbing and falling, with others at one.
    for (int i = 0; i < 1000; ++i)
        keys.add(QStringLiteral("flood"));
    keys.add(QStringLiteral("phone"));
    for (int i = 0; i < 998; ++i) {
        keys.add(QStringLiteral("flood"));
        keys.remove(QStringLiteral("flood"));
        keys.remove(QStringLiteral("flood"));
        ASSERT_EQ(busiestOf(keys), (std::set<QString> {"flood"})) << i;
    }
    keys.remove(QStringLiteral("flood"));
    EXPECT_EQ(busiestOf(keys), (std::set<QString> {"flood", "phone"}));
    keys.remove(QStringLiteral("flood"));
    EXPECT_EQ(busiestOf(keys), (std::set<QString> {"phone"}));
}

} // namespace
} // namespace plomvex
