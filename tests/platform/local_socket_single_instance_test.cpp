#include "platform/linux/local_socket_single_instance.h"
#include "support/temp_dir.h"
#include "x11_test_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(LocalSocketSingleInstanceTest, TheSecondClaimAsksTheFirstToShow)
{
    test::TempDir runtime;
    const QString key = LocalSocketSingleInstance::keyForDataFile(QStringLiteral("/home/a/tracking.json"));
    LocalSocketSingleInstance first(key, runtime.path());
    int shown = 0;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });
    ASSERT_TRUE(first.claim());
    // Only the user may connect.
    const QFileInfo socket(runtime.file(QStringLiteral("plomvex-%1.socket").arg(key)));
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    LocalSocketSingleInstance second(key, runtime.path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(second.askRunningCopyToShow());
    EXPECT_TRUE(test::waitUntil([&] { return shown == 1; }));

    // Another data file is another copy.
    LocalSocketSingleInstance other(LocalSocketSingleInstance::keyForDataFile(QStringLiteral("/b.json")), runtime.path());
    EXPECT_TRUE(other.claim());
}

TEST(LocalSocketSingleInstanceTest, OnlyTheShowRequestIsHeard)
{
    test::TempDir runtime;
    LocalSocketSingleInstance first(QStringLiteral("k"), runtime.path());
    int shown = 0;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });
    ASSERT_TRUE(first.claim());
    QProcess client;
    client.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
        QStringLiteral("import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); "
                       "s.sendall(b'quit\\n'); s.close()"),
        runtime.file(QStringLiteral("plomvex-k.socket"))});
    ASSERT_TRUE(test::waitUntil([&] { return client.state() == QProcess::NotRunning; }));
    EXPECT_EQ(client.exitCode(), 0);
    test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(shown, 0);
}

TEST(LocalSocketSingleInstanceTest, AClaimLeftByAnEndedCopyIsTakenOver)
{
    test::TempDir runtime;
    {
        LocalSocketSingleInstance ended(QStringLiteral("k"), runtime.path());
        ASSERT_TRUE(ended.claim());
    }
    LocalSocketSingleInstance next(QStringLiteral("k"), runtime.path());
    EXPECT_TRUE(next.claim());
}

} // namespace
} // namespace plomvex
