#include "model/shared_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace plomvex {
namespace {

std::vector<std::string> contents(const SharedList<std::string>& list)
{
    return {list.begin(), list.end()};
}

TEST(SharedList, CopiesShareElementsUntilOneIsWritten)
{
    const SharedList<std::string> original {"a", "b", "c"};
    SharedList<std::string> copy = original;
    EXPECT_EQ(&std::as_const(copy)[0], &original[0]); // a copy holds the same elements

    copy[1] += "!";
    copy.back() = "z";
    copy.push_back("d");
    EXPECT_EQ(contents(original), (std::vector<std::string> {"a", "b", "c"}));
    EXPECT_EQ(contents(copy), (std::vector<std::string> {"a", "b!", "z", "d"}));
    EXPECT_EQ(&std::as_const(copy)[0], &original[0]); // the untouched element is still shared
    EXPECT_NE(&std::as_const(copy)[1], &original[1]);

    // An element held by one list only is written in place.
    std::string* own = &copy[1];
    copy[1] += "?";
    EXPECT_EQ(own, &std::as_const(copy)[1]);
    EXPECT_EQ(copy[1], "b!?");
}

TEST(SharedList, ComparesByValueAndReadsLikeAVector)
{
    const SharedList<std::string> list {"a", "b", "c"};
    EXPECT_EQ(list, SharedList<std::string>(std::vector<std::string> {"a", "b", "c"}));
    EXPECT_NE(list, (SharedList<std::string> {"a", "b"}));
    EXPECT_NE(list, (SharedList<std::string> {"a", "x", "c"}));
    EXPECT_EQ((std::vector<std::string>(list.rbegin(), list.rend())), (std::vector<std::string> {"c", "b", "a"}));
    EXPECT_EQ(std::find(list.begin(), list.end(), "b") - list.begin(), 1);

    SharedList<std::string> shorter = list;
    shorter.erase(shorter.begin() + 1);
    EXPECT_EQ(contents(shorter), (std::vector<std::string> {"a", "c"}));
    EXPECT_EQ(list.size(), 3u);
}

} // namespace
} // namespace plomvex
