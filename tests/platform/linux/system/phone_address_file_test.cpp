#include "platform/linux/system/phone_address_file.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plomvex {
namespace {

TEST(PhoneAddressFileTest, SavedAddressesComeBackFromAnOwnerOnlyFileBesideTheDataFile)
{
    test::TempDir dir;
    const QString path = PhoneAddressFile::fileFor(dir.file("tracking.json"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(dir.file("tracking.json")).absolutePath());
    PhoneAddressFile file(path);
    EXPECT_TRUE(file.load().isEmpty());

    const QStringList addresses {QStringLiteral("192.168.1.20"), QStringLiteral("2001:db8:1::77")};
    file.save(addresses);
    EXPECT_EQ(PhoneAddressFile(path).load(), addresses);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Forgotten: the file goes.
    file.save({});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(file.load().isEmpty());
}

// What is not a list of addresses as the link names them is taken for none, entry by
// entry, and never more than the few kept.
TEST(PhoneAddressFileTest, WhatIsNotAListOfAddressesIsTakenForNone)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList loaded;
    };
    const Case cases[] = {
        {"not JSON", "192.168.1.20", {}},
        {"an object", R"({"addresses":["192.168.1.20"]})", {}},
        {"names and numbers among addresses", R"(["phone.local", 7, "10.0.0.1", "10.0.0.1", "2001:DB8::1"])",
         {"10.0.0.1"}},
        {"more than kept", R"(["10.0.0.1","10.0.0.2","10.0.0.3","10.0.0.4","10.0.0.5"])",
         {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}},
        {"too long to be ours", QByteArray(5000, ' ') + R"(["10.0.0.1"])", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString path = dir.file("phone-addresses.json");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        EXPECT_EQ(PhoneAddressFile(path).load(), c.loaded);
    }
}

} // namespace
} // namespace plomvex
