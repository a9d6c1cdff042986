#include "platform/linux/system/passwd_account_info.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace plomvex {
namespace {

TEST(PasswdAccountInfoTest, TheFullNameIsTheGecosFieldUpToTheFirstComma)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"Ada Lovelace,Room 1,555-0100,,", "Ada Lovelace"},
        {"Ada Lovelace", "Ada Lovelace"},
        {",Room 1", ""},
        {"", ""},
        {"Zoë Müller,,", QStringLiteral("Zoë Müller")},
    };
    for (const auto& [gecos, name] : cases)
        EXPECT_EQ(PasswdAccountInfo::fullNameFromGecos(gecos), name) << gecos.constData();
}

TEST(PasswdAccountInfoTest, ReadsTheRunningAccount)
{
    passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(PasswdAccountInfo().fullUserName(), PasswdAccountInfo::fullNameFromGecos(entry->pw_gecos));
}

} // namespace
} // namespace plomvex
