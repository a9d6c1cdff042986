#include "link/companion_link.h"
#include "link/link_endpoint.h"
#include "link/phone_peer_runner.h"
#include "platform/linux/dbus/avahi_service_advertiser.h"
#include "platform/linux/link/tcp_link_network.h"
#include "platform/threads/owned_pool.h"
#include "platform/private_avahi.h"

#include <QElapsedTimer>

#include <cstdio>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::waitUntil;

// Real sockets, advertised through the test's own avahi-daemon over a bus connection of
// the given name.
LinkPlatform advertisedThrough(test::PrivateAvahi& avahi, const QString& connectionName, std::uint16_t port)
{
    const QString address = avahi.address();
    return LinkPlatform {
        [] { return std::make_unique<TcpLinkNetwork>(); },
        [address, connectionName] {
            return std::make_unique<AvahiServiceAdvertiser>(QDBusConnection::connectToBus(address, connectionName));
        },
        port,
    };
}

// The link on its own thread with real sockets, advertised through the real avahi-daemon
// (in a namespace of the test's own): the daemon is restarted under it, as an upgrade does.
TEST(AvahiLinkTest, ARestartedDaemonFindsTheServiceAgainAndTheStatusFollows)
{
    test::PrivateAvahi avahi;
    if (const QString why = avahi.prepare(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    ASSERT_TRUE(avahi.startDaemon());

    const std::uint16_t port = test::freePort();
    const LinkPlatform platform = advertisedThrough(avahi, QStringLiteral("avahi-link-test"), port);
    CompanionLink link(platform);
    const auto status = [&] { return link.status(); };
    link.start(QByteArray(32, '\x11'));
    ASSERT_TRUE(waitUntil([&] { return status() == QString::fromUtf8(kLinkWaiting); })) << qPrintable(status());
    ASSERT_TRUE(waitUntil([&] { return avahi.browse(QString::fromLatin1(kLinkServiceType)) == int(port); }));

    // Stopped: nothing to browse for, and the page says so.
    ASSERT_TRUE(avahi.stopDaemon());
    ASSERT_TRUE(waitUntil([&] { return status() == QString::fromUtf8(kLinkUnavailable); })) << qPrintable(status());

    // Back: found again within five seconds of the daemon's return.
    ASSERT_TRUE(avahi.startDaemon());
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(waitUntil([&] { return avahi.browse(QString::fromLatin1(kLinkServiceType)) == int(port); }, 5000));
    EXPECT_LT(since.elapsed(), 5000);
    ASSERT_TRUE(waitUntil([&] { return status() == QString::fromUtf8(kLinkWaiting); })) << qPrintable(status());
    link.stop();
    ASSERT_TRUE(waitUntil([&] { return status() == QString::fromUtf8(kLinkDisconnected); }));
    QDBusConnection::disconnectFromBus(QStringLiteral("avahi-link-test"));
}

// A daemon that hangs holds the link's thread in its teardown (Avahi's Free): the quit
// tells the thread first and leaves it at its bound rather than waiting on the daemon.
TEST(AvahiLinkTest, AHungDaemonHoldsTheQuitNoLongerThanItsBound)
{
    test::PrivateAvahi avahi;
    if (const QString why = avahi.prepare(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    ASSERT_TRUE(avahi.startDaemon());
    const std::uint16_t port = test::freePort();
    const LinkPlatform platform = advertisedThrough(avahi, QStringLiteral("avahi-quit-test"), port);
    {
        CompanionLink link(platform);
        link.start(QByteArray(32, '\x11'));
        ASSERT_TRUE(waitUntil([&] { return avahi.browse(QString::fromLatin1(kLinkServiceType)) == int(port); }));

        ASSERT_TRUE(avahi.pauseDaemon(true));
        QElapsedTimer quitting;
        quitting.start();
        EXPECT_FALSE(stopAllWork(QDeadlineTimer(300)));
        EXPECT_LT(quitting.elapsed(), 1000);
        std::printf("stop of all work with the daemon hung: %lld ms\n", static_cast<long long>(quitting.elapsed()));
        ASSERT_TRUE(avahi.pauseDaemon(false));
        EXPECT_TRUE(stopAllWork(QDeadlineTimer(10000))); // answered now: the teardown ends
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("avahi-quit-test"));
    reopenWorkAfterStop();
}

// The daemon, running, hangs as the link starts (every call to it runs out) and then recovers
// without leaving the bus, so no change of owner or state says it is back: the link is
// tried again and found, and the page's status follows.
TEST(AvahiLinkTest, ADaemonHungAtLaunchThatRecoversHasTheLinkAdvertisedAgain)
{
    test::PrivateAvahi avahi;
    if (const QString why = avahi.prepare(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    ASSERT_TRUE(avahi.startDaemon());
    // Running first (past its own start, whose end the daemon would announce).
    ASSERT_TRUE(waitUntil([&] {
        const QDBusMessage state = avahi.connection().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Avahi"), QStringLiteral("/"), QStringLiteral("org.freedesktop.Avahi.Server"),
            QStringLiteral("GetState")));
        return state.arguments().value(0).toInt() == AvahiServiceAdvertiser::kServerRunning;
    }, 10000));
    ASSERT_TRUE(avahi.pauseDaemon(true));
    const std::uint16_t port = test::freePort();
    const LinkPlatform platform = advertisedThrough(avahi, QStringLiteral("avahi-hung-test"), port);
    CompanionLink link(platform);
    link.start(QByteArray(32, '\x13'));
    ASSERT_TRUE(waitUntil([&] { return link.status() == QString::fromUtf8(kLinkUnavailable); }, 15000))
        << qPrintable(link.status());

    ASSERT_TRUE(avahi.pauseDaemon(false));
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(waitUntil([&] { return avahi.browse(QString::fromLatin1(kLinkServiceType)) == int(port); }, 20000));
    std::printf("found %lld ms after the daemon recovered\n", static_cast<long long>(since.elapsed()));
    EXPECT_TRUE(waitUntil([&] { return link.status() == QString::fromUtf8(kLinkWaiting); })) << qPrintable(link.status());
    link.stop();
    ASSERT_TRUE(waitUntil([&] { return link.status() == QString::fromUtf8(kLinkDisconnected); }));
    QDBusConnection::disconnectFromBus(QStringLiteral("avahi-hung-test"));
}

// Another program already publishes the link's type under this machine's name: the link
// is found under the alternative name Avahi offers, within five seconds.
TEST(AvahiLinkTest, ASecondPublisherOfTheNameLeavesTheLinkFoundUnderTheAlternativeName)
{
    test::PrivateAvahi avahi;
    if (const QString why = avahi.prepare(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    ASSERT_TRUE(avahi.startDaemon());
    const QString type = QString::fromLatin1(kLinkServiceType);
    ASSERT_TRUE(avahi.startPublisher(QStringLiteral("plomvextest"), type, 4321));

    const std::uint16_t port = test::freePort();
    const QString address = avahi.address();
    LinkPlatform platform {
        [] { return std::make_unique<TcpLinkNetwork>(); },
        [address] {
            return std::make_unique<AvahiServiceAdvertiser>(
                QDBusConnection::connectToBus(address, QStringLiteral("avahi-clash-test")));
        },
        port,
    };
    CompanionLink link(platform);
    QElapsedTimer since;
    since.start();
    link.start(QByteArray(32, '\x12'));
    const auto ours = [&] {
        for (const auto& [name, found] : avahi.browseAll(type))
            if (found == int(port))
                return name;
        return QString();
    };
    ASSERT_TRUE(waitUntil([&] { return !ours().isEmpty(); }, 5000));
    EXPECT_LT(since.elapsed(), 5000);
    EXPECT_EQ(ours(), QStringLiteral("plomvextest #2"));
    EXPECT_TRUE(waitUntil([&] { return link.status() == QString::fromUtf8(kLinkWaiting); })) << qPrintable(link.status());
    link.stop();
    ASSERT_TRUE(waitUntil([&] { return link.status() == QString::fromUtf8(kLinkDisconnected); }));
    QDBusConnection::disconnectFromBus(QStringLiteral("avahi-clash-test"));
}

} // namespace
} // namespace plomvex
