#include "platform/linux/system/local_socket_single_instance.h"
#include "support/temp_dir.h"
#include "platform/x11_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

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

// Given up before the process ends (a quit that skips its teardown): nothing of the
// claim stays in the runtime folder, and the next copy takes it.
TEST(LocalSocketSingleInstanceTest, AClaimGivenUpLeavesNothingBehindAndTheNextCopyTakesIt)
{
    test::TempDir runtime;
    LocalSocketSingleInstance ending(QStringLiteral("k"), runtime.path());
    ASSERT_TRUE(ending.claim());
    ASSERT_FALSE(QDir(runtime.path()).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
    ending.release();
    EXPECT_TRUE(QDir(runtime.path()).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        << qPrintable(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                          .join(QStringLiteral(", ")));
    EXPECT_FALSE(ending.holdsLock());
    LocalSocketSingleInstance next(QStringLiteral("k"), runtime.path());
    EXPECT_TRUE(next.claim());
    EXPECT_TRUE(next.holdsLock());
    ending.release(); // again, and at its end: the next copy's claim stays
    EXPECT_TRUE(QFileInfo::exists(runtime.file(QStringLiteral("plomvex-k.socket"))));
}

// A client socket connected without blocking (the event loop runs while the listener's
// queue is full), or -1.
int connectTo(const QString& socketPath)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
        ::close(fd);
        if (errno != EAGAIN)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return -1;
}

bool closedByPeer(int fd)
{
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

TEST(LocalSocketSingleInstanceTest, StuckClientsNeverHoldUpTheEventLoop)
{
    test::TempDir runtime;
    LocalSocketSingleInstance first(QStringLiteral("k"), runtime.path());
    int shown = 0;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });
    ASSERT_TRUE(first.claim());

    QElapsedTimer elapsed;
    elapsed.start();
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    // More clients than are heard at once, each sending the start of a request and then
    // nothing, while the event loop goes on turning at its pace.
    std::vector<int> stuck;
    for (int i = 0; i < LocalSocketSingleInstance::kMaxClients + 4; ++i) {
        stuck.push_back(connectTo(runtime.file(QStringLiteral("plomvex-k.socket"))));
        ASSERT_GE(stuck.back(), 0);
        ASSERT_EQ(::write(stuck.back(), "s", 1), 1);
        QCoreApplication::processEvents();
    }
    // Those past the cap are turned away at once, long before any deadline runs out.
    ASSERT_TRUE(test::waitUntil([&] { return std::count_if(stuck.begin(), stuck.end(), closedByPeer) >= 4; }));
    EXPECT_LT(elapsed.elapsed(), LocalSocketSingleInstance::kClientDeadlineMs) << "clients past the cap were kept";
    ASSERT_TRUE(test::waitUntil([&] { return ticks >= 10; }));
    // Ten ticks take 200 ms; a client waited on would take seconds.
    EXPECT_LT(elapsed.elapsed(), 1500) << "a client held up the event loop";

    // Every stuck client is let go by its deadline; a real request is heard after them.
    EXPECT_TRUE(test::waitUntil([&] { return std::all_of(stuck.begin(), stuck.end(), closedByPeer); }));
    LocalSocketSingleInstance second(QStringLiteral("k"), runtime.path());
    EXPECT_TRUE(second.askRunningCopyToShow());
    EXPECT_TRUE(test::waitUntil([&] { return shown == 1; }));
    for (int fd : stuck)
        ::close(fd);
}

TEST(LocalSocketSingleInstanceTest, ALockPathThatIsNoFileIsAFailureNamingIt)
{
    test::TempDir runtime;
    const QString lockPath = runtime.file(QStringLiteral("plomvex-k.lock"));
    ASSERT_TRUE(QDir().mkdir(lockPath));
    LocalSocketSingleInstance instance(QStringLiteral("k"), runtime.path());
    EXPECT_FALSE(instance.claim());
    EXPECT_FALSE(instance.holdsLock());
    EXPECT_TRUE(instance.claimFailure().contains(lockPath)) << qPrintable(instance.claimFailure());

    // Once it is gone the claim goes through.
    ASSERT_TRUE(QDir().rmdir(lockPath));
    EXPECT_TRUE(instance.claim());
    EXPECT_TRUE(instance.holdsLock());
    EXPECT_TRUE(instance.claimFailure().isEmpty());
}

} // namespace
} // namespace plomvex
