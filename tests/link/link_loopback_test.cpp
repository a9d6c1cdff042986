#include "engine/tracker_fixture.h"
#include "link/desktop_link.h"
#include "link/link_endpoint.h"
#include "link/phone_peer_runner.h"
#include "platform/fake/fake_pairing_store.h"
#include "platform/fake/fake_service_advertiser.h"
#include "platform/linux/link/tcp_link_network.h"
#include "support/resident_memory.h"

#include <QFile>
#include <QTcpSocket>

#include <algorithm>
#include <memory>
#include <vector>

namespace plomvex {
namespace {

// The bridge with the real link on its own thread and real sockets, on loopback, with no
// discovery service: the phone is given the address.
class LinkLoopbackTest : public test::TrackerTest {
protected:
    void SetUp() override
    {
        tracker = makeTracker();
        tracker->setNow(clock.now());
        ASSERT_TRUE(tracker->update([](TrackingData& d) { test::addItem(d, "Deck", WorkGroup::quarnel); }));
        store.stored = QByteArray(32, '\x5a');
        LinkPlatform platform {
            [] { return std::make_unique<TcpLinkNetwork>(); },
            [] {
                auto advertiser = std::make_unique<FakeServiceAdvertiser>();
                advertiser->result = ServiceAdvertiser::Result::unavailable;
                return advertiser;
            },
            port,
        };
        bridge = std::make_unique<DesktopLink>(*tracker, std::make_unique<CompanionLink>(platform), store, false);
        QObject::connect(&bridge->link(), &CompanionLink::statusChanged, [this] {
            statuses.push_back(bridge->link().status());
        });
        bridge->startIfPaired();
        ASSERT_TRUE(test::waitUntil([&] { return bridge->link().status() == QString::fromUtf8(kLinkUnavailable); }))
            << "the link's status: " << bridge->link().status().toStdString() << ", port " << port;
    }

    QString run(const char* scenario) { return test::runPhonePeer(port, *store.stored, QString::fromLatin1(scenario)); }

    std::uint16_t port = test::freePort();
    FakePairingStore store;
    std::unique_ptr<Tracker> tracker;
    std::unique_ptr<DesktopLink> bridge;
    QStringList statuses;
};

TEST_F(LinkLoopbackTest, APhoneClocksInAndAStaleRequestIsRefused)
{
    EXPECT_EQ(run("clock-in"), QStringLiteral("ok"));
    ASSERT_TRUE(tracker->data().active);
    EXPECT_EQ(tracker->activeItem()->name, QStringLiteral("Deck"));
}

TEST_F(LinkLoopbackTest, MalformedPeersAreDroppedAndTheNextPhoneStillPairs)
{
    EXPECT_EQ(run("malformed"), QStringLiteral("ok"));
    EXPECT_FALSE(tracker->data().active);
}

TEST_F(LinkLoopbackTest, ASecondConnectionIsClosedAtOnceAndTheFirstStays)
{
    EXPECT_EQ(run("second-connection"), QStringLiteral("ok"));
}

TEST_F(LinkLoopbackTest, StrangersReconnectingInALoopNeverKeepThePhoneOut)
{
    EXPECT_EQ(run("squatters"), QStringLiteral("ok"));
}

TEST_F(LinkLoopbackTest, AFloodFromOneAddressNeverKeepsOutThePhoneFromAnother)
{
    EXPECT_EQ(run("one-host-flood").toStdString(), "ok");
}

TEST_F(LinkLoopbackTest, AFloodFromTwentyAddressesNeverKeepsOutThePhone)
{
    EXPECT_EQ(run("many-host-flood").toStdString(), "ok");
}

TEST_F(LinkLoopbackTest, APhoneStuckInAHeaderIsDroppedAtTheFrameDeadline)
{
    EXPECT_EQ(run("partial-header").toStdString(), "ok");
}

TEST_F(LinkLoopbackTest, ASilentPhoneIsDroppedAtTheDeadline)
{
    EXPECT_EQ(run("silence"), QStringLiteral("ok"));
    // Dropped, the status stays what discovery says (here: none), never "Waiting for iPhone".
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(bridge->link().status(), QString::fromUtf8(kLinkUnavailable));
    EXPECT_FALSE(statuses.contains(QString::fromUtf8(kLinkWaiting)));
}

// A host is counted by its exact address, by the network it picks its addresses in (an
// IPv6 /64, where SLAAC and link-local neighbours share a network but never an address;
// an IPv4 /24) and by the site that network is part of (an IPv6 /48). Saved addresses
// are read into the same form, or into nothing.
TEST(TcpLinkNetworkTest, ASourceIsTheExactAddressItsNetworkAndItsSite)
{
    struct Case {
        const char* name;
        const char* peer;
        const char* address;
        const char* network;
        const char* site;
    };
    const Case cases[] = {
        {"IPv4", "192.168.1.20", "192.168.1.20", "192.168.1.0/24", "192.168.1.0/24"},
        {"IPv4 mapped into IPv6", "::ffff:192.168.1.20", "192.168.1.20", "192.168.1.0/24", "192.168.1.0/24"},
        {"global IPv6", "2001:db8:1:2:a:b:c:d", "2001:db8:1:2:a:b:c:d", "2001:db8:1:2::/64", "2001:db8:1::/48"},
        {"its neighbour", "2001:db8:1:2:ffff::1", "2001:db8:1:2:ffff::1", "2001:db8:1:2::/64", "2001:db8:1::/48"},
        {"link-local with a scope", "fe80::1234%eth0", "fe80::1234", "fe80::/64", "fe80::/48"},
        // Every link-local peer, on whichever interface, is in one network and one site.
        {"link-local on another interface", "fe80::5678%wlan0", "fe80::5678", "fe80::/64", "fe80::/48"},
        {"IPv4 link-local", "169.254.7.9", "169.254.7.9", "169.254.7.0/24", "169.254.7.0/24"},
    };
    TcpLinkNetwork network;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinkNetwork::Source source = TcpLinkNetwork::sourceOf(QHostAddress(QString::fromLatin1(c.peer)));
        EXPECT_EQ(source.address, QString::fromLatin1(c.address));
        EXPECT_EQ(source.network, QString::fromLatin1(c.network));
        EXPECT_EQ(source.site, QString::fromLatin1(c.site));
        EXPECT_EQ(network.canonicalAddress(QString::fromLatin1(c.peer)), QString::fromLatin1(c.address));
    }
    for (const char* text : {"2001:DB8:0:0::1", " 2001:db8::0:1"})
        EXPECT_EQ(network.canonicalAddress(QString::fromLatin1(text)), QStringLiteral("2001:db8::1")) << text;
    for (const char* text : {"", "phone.local", "192.168.1.300"})
        EXPECT_TRUE(network.canonicalAddress(QString::fromLatin1(text)).isEmpty()) << text;
}

// A host that dials again as soon as it is closed keeps the kernel's queue from running
// dry. Taken all in one turn of the loop, its connections would hold up for as long as it
// keeps dialling what waits behind them: the phone's salt, its handshake, its clock.
TEST(TcpLinkNetworkTest, WaitingConnectionsAreTakenAFewPerTurnOfTheLoop)
{
    TcpLinkNetwork network;
    int accepted = 0;
    int sinceTurn = 0;
    int mostInOneTurn = 0;
    network.setEvents({
        [&](LinkNetwork::ConnectionID, const LinkNetwork::Source&) {
            ++accepted;
            mostInOneTurn = std::max(mostInOneTurn, ++sinceTurn);
            // Runs once the loop has turned.
            QMetaObject::invokeMethod(&network, [&] { sinceTurn = 0; }, Qt::QueuedConnection);
        },
        {}, {}, {},
    });
    const std::optional<std::uint16_t> port = network.listen(std::nullopt);
    ASSERT_TRUE(port);
    // All of them wait in the kernel's queue before the loop first runs.
    constexpr int kWaiting = 5 * TcpLinkNetwork::kAcceptsPerTurn;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < kWaiting; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, *port);
        ASSERT_TRUE(clients.back()->waitForConnected(2000));
    }
    ASSERT_TRUE(test::waitUntil([&] { return accepted == kWaiting; }));
    EXPECT_GE(mostInOneTurn, 1);
    EXPECT_LE(mostInOneTurn, TcpLinkNetwork::kAcceptsPerTurn);
}

using test::residentKilobytes;

TEST_F(LinkLoopbackTest, FiftySilentConnectionsAreShedAndMemoryStaysFlat)
{
    EXPECT_EQ(run("clock-in"), QStringLiteral("ok")); // warm up: first allocations of the link
    const long before = residentKilobytes();
    EXPECT_EQ(run("flood"), QStringLiteral("ok"));
    EXPECT_EQ(run("flood"), QStringLiteral("ok"));
    // At most one unfinished frame (2 MB) and a socket buffer per connection are ever held.
    EXPECT_LT(residentKilobytes() - before, 16 * 1024);
}

TEST_F(LinkLoopbackTest, RestartingWithANewCodeDropsThePhoneAndStopListensNoMore)
{
    const QByteArray oldCode = *store.stored;
    statuses.clear();
    bridge->createPairing();
    ASSERT_TRUE(test::waitUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses, (QStringList {kLinkDisconnected, kLinkUnavailable}));
    EXPECT_NE(test::runPhonePeer(port, oldCode, QStringLiteral("clock-in")), QStringLiteral("ok"));
    EXPECT_EQ(run("clock-in"), QStringLiteral("ok"));
    bridge->unpair();
    ASSERT_TRUE(test::waitUntil([&] { return bridge->link().status() == QString::fromUtf8(kLinkDisconnected); }));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(probe.waitForConnected(2000));
}

} // namespace
} // namespace plomvex
