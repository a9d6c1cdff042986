#include "link/endpoint_on_fakes.h"
#include "link/link_endpoint.h"
#include "link/phone_side.h"
#include "platform/fake/fake_link_network.h"
#include "platform/fake/fake_service_advertiser.h"
#include "platform/fake/manual_clock.h"
#include "platform/fake/manual_delayed_calls.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

namespace plomvex {
namespace {

using test::PhoneSide;
using Connection = LinkNetwork::ConnectionID;

const QByteArray kSecret(32, '\x07');

LinkKey key(const QByteArray& bytes)
{
    return *LinkKey::fromBytes(bytes);
}

// The desktop side on a scripted network and a manual clock; the statuses it publishes
// and the messages it delivers are recorded in order.
class LinkEndpointTest : public ::testing::Test {
protected:
    LinkEndpointTest()
    {
        endpoint.publish = [this](const QString& status, bool connected) {
            statuses.push_back(status);
            connectedFlags.push_back(connected);
        };
        endpoint.deliver = [this](const CompanionMessage& message) { delivered.push_back(message); };
    }

    // A phone with the right secret that has read the salt.
    Connection connectPhone(PhoneSide& phone, const QString& source = {})
    {
        const Connection id = network.connect(source);
        QByteArray stream = network.takeWritten(id);
        const std::vector<QByteArray> frames = PhoneSide::bodies(stream);
        EXPECT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames.at(0).size(), 32);
        phone.takeSalt(frames.at(0));
        return id;
    }

    Connection pairedPhone(PhoneSide& phone)
    {
        const Connection id = connectPhone(phone);
        network.feed(id, phone.sealed(message::Handshake {}));
        return id;
    }

    std::vector<std::optional<CompanionMessage>> readMessages(Connection id, PhoneSide& phone)
    {
        QByteArray stream = network.takeWritten(id);
        return phone.open(PhoneSide::bodies(stream));
    }

    // Connections open on the network, handshaking or the phone's.
    std::size_t openConnections() const
    {
        return std::size_t(std::count_if(network.peers.begin(), network.peers.end(),
                                         [](const FakeLinkNetwork::Peer& peer) { return peer.open; }));
    }

    ManualClock clock {0, 100};
    ManualDelayedCalls delayed {clock};
    FakeLinkNetwork network;
    FakeServiceAdvertiser advertiser;
    std::mt19937 shuffle {7}; // the endpoint's random picks, the same every run
    LinkEndpoint endpoint {{network, advertiser, delayed, std::nullopt, randomBytes32,
                            [this] { return clock.uptime(); },
                            [this](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(shuffle); }}};
    QStringList statuses;
    std::vector<bool> connectedFlags;
    std::vector<CompanionMessage> delivered;
};

TEST_F(LinkEndpointTest, StatusFollowsListeningAndAdvertising)
{
    struct Case {
        const char* name;
        bool failListen;
        ServiceAdvertiser::Result advertised;
        const char* status;
        bool listening;
    };
    const Case cases[] = {
        {"advertised", false, ServiceAdvertiser::Result::advertised, kLinkWaiting, true},
        {"discovery denied", false, ServiceAdvertiser::Result::denied, kLinkAccessDenied, true},
        {"no discovery service", false, ServiceAdvertiser::Result::unavailable, kLinkUnavailable, true},
        {"no listener", true, ServiceAdvertiser::Result::advertised, kLinkCouldNotOpen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        statuses.clear();
        network.failListen = c.failListen;
        advertiser.result = c.advertised;
        endpoint.begin(key(kSecret));
        EXPECT_EQ(statuses, (QStringList {kLinkDisconnected, QString::fromUtf8(c.status)}));
        EXPECT_EQ(network.listeningPort.has_value(), c.listening);
        // Without discovery a phone given the address can still connect.
        if (c.listening) {
            PhoneSide phone {kSecret};
            pairedPhone(phone);
            EXPECT_TRUE(endpoint.authenticated());
        }
        endpoint.reset();
        EXPECT_EQ(statuses.back(), kLinkDisconnected);
        EXPECT_FALSE(network.listeningPort);
    }
    EXPECT_EQ(advertiser.advertisedType, kLinkServiceType);
}

TEST_F(LinkEndpointTest, StatusFollowsTheAdvertisementAsTheDiscoveryServiceGoesAndComesBack)
{
    endpoint.begin(key(kSecret));
    ASSERT_EQ(statuses.back(), kLinkWaiting);

    // The discovery service stops: the page no longer claims a phone could find us.
    advertiser.change(ServiceAdvertiser::Result::unavailable);
    EXPECT_EQ(statuses.back(), kLinkUnavailable);
    // A phone given the address still connects; it keeps "Connected" whatever discovery does.
    PhoneSide phone {kSecret};
    const Connection id = pairedPhone(phone);
    ASSERT_EQ(statuses.back(), kLinkConnected);
    advertiser.change(ServiceAdvertiser::Result::denied);
    EXPECT_EQ(statuses.back(), kLinkConnected);
    // Dropped while advertising is refused: the status says so, not "Waiting for iPhone".
    network.feed(id, QByteArray("\0\0\0\0", 4));
    EXPECT_FALSE(endpoint.connection());
    EXPECT_EQ(statuses.back(), kLinkAccessDenied);
    EXPECT_FALSE(connectedFlags.back());

    // The service returns and advertises again.
    advertiser.change(ServiceAdvertiser::Result::advertised);
    EXPECT_EQ(statuses.back(), kLinkWaiting);
    PhoneSide second {kSecret};
    const Connection again = pairedPhone(second);
    network.feed(again, QByteArray("\0\0\0\0", 4));
    EXPECT_EQ(statuses.back(), kLinkWaiting);

    // Stopped, a late word from the advertiser changes nothing.
    endpoint.reset();
    const qsizetype published = statuses.size();
    advertiser.change(ServiceAdvertiser::Result::unavailable);
    EXPECT_EQ(statuses.size(), published);
    EXPECT_EQ(statuses.back(), kLinkDisconnected);
}

TEST_F(LinkEndpointTest, HandshakeAuthenticatesAndSealsEachDirectionWithItsOwnCounter)
{
    endpoint.begin(key(kSecret));
    PhoneSide phone {kSecret};
    const Connection id = connectPhone(phone);
    EXPECT_FALSE(endpoint.authenticated());
    endpoint.send(message::Result {QUuid::createUuid(), true}); // before the handshake: discarded
    EXPECT_EQ(endpoint.sentCount(), 0u);

    network.feed(id, phone.sealed(message::Handshake {}));
    EXPECT_TRUE(endpoint.authenticated());
    EXPECT_EQ(statuses.back(), kLinkConnected);
    EXPECT_TRUE(connectedFlags.back());
    const auto answer = readMessages(id, phone);
    ASSERT_EQ(answer.size(), 1u);
    ASSERT_TRUE(answer[0]);
    EXPECT_TRUE(std::holds_alternative<message::Handshake>(*answer[0]));

    const QUuid request = QUuid::createUuid();
    network.feed(id, phone.sealed(message::Action {request, PhoneClockAction::stop, QStringLiteral("r")}));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(std::get<message::Action>(delivered[0]).id, request);

    endpoint.send(message::Result {request, true});
    endpoint.send(message::Result {request, false});
    const auto replies = readMessages(id, phone);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(replies[0] && replies[1]);
    EXPECT_EQ(endpoint.sentCount(), 3u);
    EXPECT_EQ(endpoint.receivedCount(), 2u);
}

// Every protocol fault drops the whole connection; the desktop waits for the next phone.
TEST_F(LinkEndpointTest, FaultsDropTheConnection)
{
    struct Case {
        const char* name;
        std::function<QByteArray(PhoneSide&)> bytes; // sent after the salt was read
        bool authenticateFirst;
    };
    const Case cases[] = {
        {"zero length", [](PhoneSide&) { return PhoneSide::header(0); }, false},
        {"over 2,000,000 bytes", [](PhoneSide&) { return PhoneSide::header(2'000'001); }, false},
        {"27-byte body", [](PhoneSide&) { return PhoneSide::frame(QByteArray(27, 'x')); }, false},
        {"28-byte box of nothing",
         [](PhoneSide& p) { return PhoneSide::frame(*sealBox(p.sealKey, {}, counterData(1))); }, false},
        {"a clock before the handshake",
         [](PhoneSide& p) { return p.sealed(message::Clock {PhoneClock {}}); }, false},
        {"handshake with counter 2",
         [](PhoneSide& p) {
             return PhoneSide::frame(*sealBox(p.sealKey, encodeCompanionMessage(message::Handshake {}).value(),
                                              counterData(2)));
         },
         false},
        {"not JSON",
         [](PhoneSide& p) { return PhoneSide::frame(*sealBox(p.sealKey, "{{", counterData(1))); }, false},
        {"sealed with the other direction's key",
         [](PhoneSide& p) {
             return PhoneSide::frame(*sealBox(p.openKey, encodeCompanionMessage(message::Handshake {}).value(),
                                              counterData(1)));
         },
         false},
        {"a second handshake", [](PhoneSide& p) { return p.sealed(message::Handshake {}); }, true},
        {"a replayed frame",
         [](PhoneSide& p) {
             const QByteArray body = p.sealedBody(message::Result {QUuid::createUuid(), true});
             return PhoneSide::frame(body) + PhoneSide::frame(body);
         },
         true},
    };
    endpoint.begin(key(kSecret));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneSide phone {kSecret};
        const Connection id = c.authenticateFirst ? pairedPhone(phone) : connectPhone(phone);
        EXPECT_EQ(endpoint.authenticated(), c.authenticateFirst);
        network.feed(id, c.bytes(phone));
        EXPECT_FALSE(network.isOpen(id));
        EXPECT_FALSE(endpoint.connection());
        EXPECT_EQ(statuses.back(), kLinkWaiting);
        EXPECT_FALSE(connectedFlags.back());
    }
    // The replayed frame's first copy was delivered, the copy was not.
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(LinkEndpointTest, AWrongSecretNeverAuthenticates)
{
    endpoint.begin(key(kSecret));
    PhoneSide stranger {QByteArray(32, '\x08')};
    const Connection id = connectPhone(stranger);
    network.feed(id, stranger.sealed(message::Handshake {}));
    EXPECT_FALSE(network.isOpen(id));
    EXPECT_EQ(statuses.back(), kLinkWaiting);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), QString::fromUtf8(kLinkConnected)), 0);
}

TEST_F(LinkEndpointTest, AFrameArrivingInPiecesIsReadWhole)
{
    endpoint.begin(key(kSecret));
    PhoneSide phone {kSecret};
    const Connection id = connectPhone(phone);
    const QByteArray frame = phone.sealed(message::Handshake {});
    for (qsizetype i = 0; i < frame.size(); ++i)
        network.feed(id, frame.mid(i, 1));
    EXPECT_TRUE(endpoint.authenticated());
}

TEST_F(LinkEndpointTest, HandshakeDeadlineDropsASilentPhoneButNotAnAuthenticatedOne)
{
    endpoint.begin(key(kSecret));
    PhoneSide silent {kSecret};
    const Connection first = connectPhone(silent);
    clock.advance(kHandshakeDeadlineSeconds - 0.1);
    delayed.runDue();
    EXPECT_TRUE(network.isOpen(first));
    clock.advance(0.1);
    delayed.runDue();
    EXPECT_FALSE(network.isOpen(first));
    EXPECT_EQ(statuses.back(), kLinkWaiting);

    PhoneSide phone {kSecret};
    const Connection second = pairedPhone(phone);
    clock.advance(60);
    delayed.runDue();
    EXPECT_TRUE(network.isOpen(second));
    EXPECT_TRUE(endpoint.authenticated());
}

// Only a phone that proves the pairing holds the one place: strangers in the handshake
// never keep it out, and once it is in every newcomer is refused.
TEST_F(LinkEndpointTest, OnlyAnAuthenticatedPhoneHoldsThePlace)
{
    endpoint.begin(key(kSecret));
    PhoneSide squatter1 {QByteArray(32, '\x01')}, squatter2 {QByteArray(32, '\x02')}, squatter3 {kSecret};
    const Connection squatters[] = {connectPhone(squatter1), connectPhone(squatter2), connectPhone(squatter3)};
    PhoneSide phone {kSecret};
    const Connection first = connectPhone(phone); // got its salt beside them
    EXPECT_EQ(endpoint.handshaking(), 4u);
    EXPECT_FALSE(endpoint.authenticated());
    network.feed(first, phone.sealed(message::Handshake {}));
    EXPECT_TRUE(endpoint.authenticated());
    EXPECT_EQ(endpoint.connection(), first);
    EXPECT_EQ(statuses.back(), kLinkConnected);
    // The others are let go, even one that holds the code but had not answered yet.
    for (const Connection squatter : squatters)
        EXPECT_FALSE(network.isOpen(squatter));
    EXPECT_EQ(endpoint.handshaking(), 0u);

    const Connection late = network.connect();
    EXPECT_FALSE(network.isOpen(late));
    EXPECT_TRUE(network.takeWritten(late).isEmpty()); // not even a salt
    EXPECT_TRUE(network.isOpen(first));
    EXPECT_EQ(statuses.back(), kLinkConnected);

    // Once the phone leaves, the next one is taken at once.
    network.hangUp(first);
    EXPECT_EQ(statuses.back(), kLinkWaiting);
    PhoneSide next {kSecret};
    pairedPhone(next);
    EXPECT_TRUE(endpoint.authenticated());
}

// An endpoint with few shared places, on a network of its own, for the rules of who gives
// way when they are full.
struct FewPlaces : test::EndpointOnFakes {
    static constexpr std::size_t kPlaces = 6;

    FewPlaces() : EndpointOnFakes(7, kPlaces) { endpoint.begin(key(kSecret)); }

    Connection connect(const LinkNetwork::Source& source)
    {
        return network.connect(source.address, source.network, source.site);
    }
};

// Where a test host connects from: an address of a network of a site.
LinkNetwork::Source at(const char* site, const char* network, const char* address)
{
    return {QString::fromLatin1(address), QString::fromLatin1(network), QString::fromLatin1(site)};
}

// With every place taken a newcomer is still taken, however young the handshakes are, and
// one handshake of the busiest source goes: the site holding the most, within it its
// network holding the most, within that its address holding the most, the newcomer
// counted with its own and never the one to go. Among equals chance decides.
TEST(LinkEndpointPlacesTest, WhenThePlacesAreFullTheBusiestSourceGivesWay)
{
    struct Case {
        const char* name;
        std::vector<LinkNetwork::Source> holders; // FewPlaces::kPlaces of them
        LinkNetwork::Source newcomer;
        std::set<std::size_t> mayGo; // holders one of which goes, each some of the time
    };
    const auto s = [](const char* site, const char* network, const char* address) { return at(site, network, address); };
    const Case cases[] = {
        {"the busiest site, whatever its networks",
         {s("A", "A1", "a1"), s("A", "A2", "a2"), s("A", "A3", "a3"), s("B", "B1", "b1"), s("B", "B1", "b2"),
          s("C", "C1", "c1")},
         s("D", "D1", "d1"), {0, 1, 2}},
        {"within the busiest site, its busiest network",
         {s("A", "A1", "a1"), s("A", "A1", "a2"), s("A", "A2", "a3"), s("B", "B1", "b1"), s("B", "B2", "b2"),
          s("C", "C1", "c1")},
         s("D", "D1", "d1"), {0, 1}},
        {"within the busiest network, its busiest address",
         {s("A", "A1", "a1"), s("A", "A1", "a1"), s("A", "A1", "a2"), s("B", "B1", "b1"), s("B", "B1", "b2"),
          s("C", "C1", "c1")},
         s("D", "D1", "d1"), {0, 1}},
        {"every source alike: any of them, never the newcomer",
         {s("A", "A1", "a1"), s("B", "B1", "b1"), s("C", "C1", "c1"), s("D", "D1", "d1"), s("E", "E1", "e1"),
          s("F", "F1", "f1")},
         s("G", "G1", "g1"), {0, 1, 2, 3, 4, 5}},
        {"the newcomer's site counts it: its own handshake goes",
         {s("A", "A1", "a1"), s("B", "B1", "b1"), s("C", "C1", "c1"), s("D", "D1", "d1"), s("E", "E1", "e1"),
          s("F", "F1", "f1")},
         s("A", "A2", "a9"), {0}},
        {"the newcomer's address counts it: the other handshake of its address goes",
         {s("A", "A1", "a1"), s("A", "A1", "a2"), s("B", "B1", "b1"), s("B", "B1", "b2"), s("C", "C1", "c1"),
          s("C", "C1", "c2")},
         s("A", "A1", "a2"), {1}},
        {"the newcomer alone in its network: another network of its site",
         {s("A", "A1", "a1"), s("A", "A2", "a2"), s("B", "B1", "b1"), s("C", "C1", "c1"), s("D", "D1", "d1"),
          s("E", "E1", "e1")},
         s("A", "A3", "a3"), {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.holders.size(), FewPlaces::kPlaces);
        FewPlaces world;
        std::map<std::size_t, int> gone;
        for (int round = 0; round < 60; ++round) {
            world.endpoint.begin(key(kSecret));
            std::vector<Connection> held;
            for (const LinkNetwork::Source& holder : c.holders)
                held.push_back(world.connect(holder));
            const Connection newcomer = world.connect(c.newcomer);
            ASSERT_TRUE(world.network.isOpen(newcomer));
            EXPECT_EQ(world.endpoint.handshaking(), FewPlaces::kPlaces);
            for (std::size_t i = 0; i < held.size(); ++i)
                if (!world.network.isOpen(held[i])) {
                    EXPECT_TRUE(c.mayGo.contains(i)) << "holder " << i << " went";
                    ++gone[i];
                }
        }
        for (const std::size_t i : c.mayGo)
            EXPECT_GT(gone[i], 0) << "holder " << i << " never went";
    }
}

// A flood from one host pushes out its own handshakes only, before or after the phone's:
// the phone's handshake from another host stays, and the flood, which never speaks,
// holds no key at all.
TEST(LinkEndpointPlacesTest, AFloodFromOneHostPushesOutItsOwnHandshakes)
{
    FewPlaces world;
    const LinkNetwork::Source flooder = at("192.0.2.0/24", "192.0.2.0/24", "192.0.2.66");
    const auto flood = [&](int count) {
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(world.network.isOpen(world.connect(flooder)));
    };
    flood(20);
    PhoneSide phone {kSecret};
    const Connection id = world.network.connect(QStringLiteral("198.51.100.7"));
    QByteArray salt = world.network.takeWritten(id);
    phone.takeSalt(PhoneSide::bodies(salt).at(0));
    flood(200);
    EXPECT_TRUE(world.network.isOpen(id));
    EXPECT_EQ(world.endpoint.handshaking(), FewPlaces::kPlaces);
    EXPECT_EQ(world.endpoint.keysHeld(), 1);
    world.network.feed(id, phone.sealed(message::Handshake {}));
    EXPECT_TRUE(world.endpoint.authenticated());
    EXPECT_EQ(world.endpoint.connection(), id);
}

// The open-file limit decides how many places there are: all of them when it leaves room
// for the rest of the program, else what is left after the program's own reserve, and
// never so few that a flood of one host keeps the phone out with a single connection.
TEST(LinkEndpointPlacesTest, TheOpenFileLimitDecidesThePlaces)
{
    struct Case {
        const char* name;
        std::size_t openFiles;
        std::size_t places;
    };
    const Case cases[] = {
        {"what the link asks for", kOpenFilesWanted, kMaxHandshakingConnections},
        {"far more", 1'000'000, kMaxHandshakingConnections},
        {"one short of all past the reserve", kMaxHandshakingConnections + kOpenFilesForTheProgram - 1,
         kMaxHandshakingConnections - 1},
        {"a hard limit of 1,024", 1024, 1024 - kOpenFilesForTheProgram},
        {"the fewest past the reserve", kOpenFilesForTheProgram + kFewestHandshakingConnections,
         kFewestHandshakingConnections},
        {"a hard limit of 128", 128, kFewestHandshakingConnections},
        {"a hard limit of 96", 96, kFewestHandshakingConnections},
        {"none", 0, kFewestHandshakingConnections},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handshakePlacesWithin(c.openFiles), c.places) << c.name;
}

// The places are counted when the link starts listening, from the open-file limit the
// network has then (it raises the limit as it starts): never more than that leaves.
TEST(LinkEndpointPlacesTest, ThePlacesFitTheOpenFileLimitWhenListening)
{
    constexpr std::size_t kPlaces = 20;
    test::EndpointOnFakes world(7);
    world.network.openFiles = kOpenFilesForTheProgram + kPlaces;
    world.endpoint.begin(key(kSecret));
    for (std::size_t i = 0; i < kPlaces + 5; ++i)
        world.network.connect();
    EXPECT_EQ(world.endpoint.handshaking(), kPlaces);
}

// The paired phone gets in whatever other hosts do: its last address has a place of its
// own, and from a new address it is one of many in a random choice, so a few tries do.
TEST_F(LinkEndpointTest, ThePhoneGetsInUnderAFlood)
{
    struct Address {
        QString address;
        QString network;
    };
    const auto ipv4 = [](const QString& a) { return Address {a, a}; };
    const auto inNetwork = [](int host) {
        return Address {QStringLiteral("2001:db8:1::%1").arg(host, 0, 16), QStringLiteral("2001:db8:1::/64")};
    };
    std::vector<Address> twentySources;
    for (int i = 1; i <= 20; ++i)
        twentySources.push_back(ipv4(QStringLiteral("10.9.0.%1").arg(i)));
    std::vector<Address> freshSources; // each connects once a round: never refused for failing
    for (int i = 1; i <= 60; ++i)
        freshSources.push_back(ipv4(QStringLiteral("10.8.%1.%2").arg(i / 200).arg(i % 200 + 1)));
    std::vector<Address> ownNetwork;
    for (int i = 1; i <= 40; ++i)
        ownNetwork.push_back(inNetwork(0x1000 + i));
    struct Case {
        const char* name;
        std::optional<Address> lastAddress; // where the phone last proved the pairing
        Address phone;                      // where it connects from now
        std::vector<Address> flood;         // each connects once a round, in turn
        int rounds;                         // while the phone handshakes
        int tries;                          // the phone is in within these
    };
    const Case cases[] = {
        {"20 distinct sources flooding while the phone handshakes", std::nullopt, ipv4(QStringLiteral("10.1.0.7")),
         twentySources, 10, 3},
        {"20 distinct sources flooding, the phone at its last address", ipv4(QStringLiteral("10.1.0.7")),
         ipv4(QStringLiteral("10.1.0.7")), twentySources, 3, 1},
        {"fresh addresses flooding, the phone at its last address", ipv4(QStringLiteral("10.1.0.7")),
         ipv4(QStringLiteral("10.1.0.7")), freshSources, 3, 1},
        {"a flood from the phone's own /64, the phone at its last address", inNetwork(0x77), inNetwork(0x77),
         ownNetwork, 3, 1},
        {"a flood from the phone's own /64, the phone at a new address", inNetwork(0x77), inNetwork(0x78),
         ownNetwork, 3, 3},
        {"the phone's last address flooded by a neighbour", ipv4(QStringLiteral("192.168.1.20")),
         ipv4(QStringLiteral("192.168.1.21")), {ipv4(QStringLiteral("192.168.1.20"))}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endpoint.begin(key(kSecret));
        if (c.lastAddress) {
            PhoneSide before {kSecret};
            const Connection id = network.connect(c.lastAddress->address, c.lastAddress->network);
            QByteArray salt = network.takeWritten(id);
            before.takeSalt(PhoneSide::bodies(salt).at(0));
            network.feed(id, before.sealed(message::Handshake {}));
            ASSERT_TRUE(endpoint.authenticated());
            network.hangUp(id);
        }
        int tries = 0;
        while (!endpoint.authenticated() && tries < c.tries) {
            ++tries;
            PhoneSide phone {kSecret};
            const Connection id = network.connect(c.phone.address, c.phone.network);
            ASSERT_TRUE(network.isOpen(id));
            QByteArray salt = network.takeWritten(id);
            phone.takeSalt(PhoneSide::bodies(salt).at(0));
            for (int round = 0; round < c.rounds; ++round)
                for (const Address& from : c.flood)
                    network.connect(from.address, from.network);
            EXPECT_LE(endpoint.handshaking(), kMaxHandshakingConnections + 1);
            if (network.isOpen(id))
                network.feed(id, phone.sealed(message::Handshake {}));
        }
        EXPECT_TRUE(endpoint.authenticated()) << "after " << tries << " tries";
        endpoint.reset();
    }
}

// The phone is never held back by its own tries: an address whose handshakes failed again
// and again (faults, deadlines, a wrong code) is taken at once the next time, and its
// handshake is no likelier to go than a stranger's.
TEST_F(LinkEndpointTest, AnAddressThatFailedAgainAndAgainIsTakenAsBefore)
{
    endpoint.begin(key(kSecret));
    const QString address = QStringLiteral("10.1.0.8");
    for (int i = 0; i < 100; ++i) {
        const Connection id = network.connect(address);
        ASSERT_TRUE(network.isOpen(id)) << i;
        switch (i % 3) {
        case 0:
            network.feed(id, PhoneSide::header(0));
            break;
        case 1: {
            PhoneSide stranger {QByteArray(32, '\x02')};
            QByteArray salt = network.takeWritten(id);
            stranger.takeSalt(PhoneSide::bodies(salt).at(0));
            network.feed(id, stranger.sealed(message::Handshake {}));
            break;
        }
        default:
            clock.advance(kHandshakeDeadlineSeconds);
            delayed.runDue();
        }
        EXPECT_FALSE(network.isOpen(id)) << i;
    }
    PhoneSide phone {kSecret};
    const Connection id = connectPhone(phone, address);
    ASSERT_TRUE(network.isOpen(id));
    network.feed(id, phone.sealed(message::Handshake {}));
    EXPECT_TRUE(endpoint.authenticated());
}

// Each saved address has a place of its own: the newest connection from it holds it, the
// one there before moves to the shared places, and nothing from elsewhere takes it. The
// addresses are kept in the form the network reports them, each once.
TEST(LinkEndpointPlacesTest, ASavedAddressKeepsAPlaceOfItsOwn)
{
    FewPlaces world;
    world.endpoint.setPhoneAddresses(
        {QStringLiteral("::ffff:10.0.0.8"), QStringLiteral("10.0.0.8"), QStringLiteral("10.0.0.9")});
    EXPECT_EQ(world.endpoint.phoneAddresses(), (QStringList {"10.0.0.8", "10.0.0.9"}));
    std::vector<Connection> others;
    for (std::size_t i = 0; i < FewPlaces::kPlaces; ++i)
        others.push_back(world.network.connect(QStringLiteral("10.7.0.%1").arg(i + 1)));
    const Connection first = world.network.connect(QStringLiteral("10.0.0.8"));
    EXPECT_EQ(world.endpoint.handshaking(), FewPlaces::kPlaces + 1);
    for (const Connection id : others)
        EXPECT_TRUE(world.network.isOpen(id));
    // The next from the address takes the place; the first now shares the others' and
    // one of the seven there goes.
    const Connection second = world.network.connect(QStringLiteral("10.0.0.8"));
    EXPECT_TRUE(world.network.isOpen(second));
    EXPECT_EQ(world.endpoint.handshaking(), FewPlaces::kPlaces + 1);
    // From elsewhere, however many: never the one in its own place.
    for (int i = 0; i < 40; ++i)
        world.network.connect(QStringLiteral("10.8.0.%1").arg(i + 1));
    EXPECT_TRUE(world.network.isOpen(second));
    EXPECT_EQ(world.endpoint.handshaking(), FewPlaces::kPlaces + 1);
    EXPECT_FALSE(world.network.isOpen(first)); // the forty pushed out the shared ones
    // No longer saved, its holder shares the places like any other.
    world.endpoint.setPhoneAddresses({QStringLiteral("10.0.0.9")});
    EXPECT_EQ(world.endpoint.handshaking(), FewPlaces::kPlaces);
}

// Every connection's deadline goes with it: however many come and go, no more deadlines
// wait than connections are open, and with none open nothing is scheduled at all.
TEST_F(LinkEndpointTest, DeadlinesNeverOutnumberOpenConnections)
{
    endpoint.begin(key(kSecret));
    std::vector<Connection> open;
    for (int i = 0; i < 1000; ++i) {
        const Connection id = network.connect(QStringLiteral("10.0.%1.1").arg(i % 20));
        if (network.isOpen(id))
            open.push_back(id);
        if (i % 5 == 0 && network.isOpen(id))
            network.feed(id, PhoneSide::header(100).left(2)); // a frame begun, with its own deadline
        if (i % 3 == 0 && !open.empty()) {
            network.hangUp(open.front());
            open.erase(open.begin());
        }
        if (i % 7 == 0) {
            clock.advance(0.5); // some reach their handshake deadline
            delayed.runDue();
        }
        ASSERT_LE(std::size_t(delayed.pending()), openConnections()) << i;
        ASSERT_LE(endpoint.deadlines(), 2 * openConnections()) << i;
    }
    // The last ones are closed by their deadlines; then nothing waits.
    clock.advance(kFrameDeadlineSeconds);
    delayed.runDue();
    EXPECT_EQ(openConnections(), 0u);
    EXPECT_EQ(delayed.pending(), 0);
    EXPECT_EQ(endpoint.deadlines(), 0u);

    // And deadlines still work: a silent newcomer goes at its deadline, not before.
    const Connection silent = network.connect();
    clock.advance(kHandshakeDeadlineSeconds - 0.1);
    delayed.runDue();
    EXPECT_TRUE(network.isOpen(silent));
    clock.advance(0.1);
    delayed.runDue();
    EXPECT_FALSE(network.isOpen(silent));
    EXPECT_EQ(delayed.pending(), 0);
}

// The sweep that runs a deadline arms itself for the next one: with nothing else
// happening, each waiting connection still goes at its own deadline.
TEST_F(LinkEndpointTest, AfterASweepTheNextDeadlineStillFallsDue)
{
    endpoint.begin(key(kSecret));
    std::vector<Connection> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(network.connect());
        clock.advance(1);
    }
    // Each falls due in turn, one sweep after another, nothing arriving in between.
    clock.advance(kHandshakeDeadlineSeconds - 3);
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        clock.advance(0.01);
        delayed.runDue();
        for (std::size_t j = 0; j < waiting.size(); ++j)
            EXPECT_EQ(network.isOpen(waiting[j]), j > i) << i << " " << j;
        clock.advance(1 - 0.01);
    }
    EXPECT_EQ(delayed.pending(), 0);
}

// Before it proves the pairing, a connection may send only the phone's sealed handshake:
// a first frame longer than that is dropped at its header, before a byte of it is read.
TEST_F(LinkEndpointTest, TheFirstFrameIsNoLongerThanTheSealedHandshake)
{
    PhoneSide measure {kSecret};
    measure.takeSalt(QByteArray(32, '\x01'));
    EXPECT_EQ(measure.sealedBody(message::Handshake {}).size(), kMaxFirstFrameBody);
    EXPECT_EQ(kMaxFirstFrameBody, 44);

    endpoint.begin(key(kSecret));
    PhoneSide stranger {kSecret};
    const Connection over = connectPhone(stranger, QStringLiteral("10.3.0.1"));
    network.feed(over, PhoneSide::header(kMaxFirstFrameBody + 1));
    EXPECT_FALSE(network.isOpen(over));
    PhoneSide huge {kSecret};
    const Connection hugeFrame = connectPhone(huge, QStringLiteral("10.3.0.2"));
    network.feed(hugeFrame, PhoneSide::header(kMaxFrameBody));
    EXPECT_FALSE(network.isOpen(hugeFrame));

    // Exactly the handshake's size is read; after the handshake frames go up to the limit.
    PhoneSide phone {kSecret};
    const Connection id = connectPhone(phone, QStringLiteral("10.3.0.3"));
    network.feed(id, PhoneSide::header(kMaxFirstFrameBody));
    EXPECT_TRUE(network.isOpen(id));
    EXPECT_EQ(network.peers[id].wanted, kMaxFirstFrameBody);
    network.feed(id, phone.sealedBody(message::Handshake {}));
    ASSERT_TRUE(endpoint.authenticated());
    network.feed(id, PhoneSide::header(kMaxFirstFrameBody + 1));
    EXPECT_TRUE(network.isOpen(id));
}

// The phone's addresses are remembered as it proves the pairing, the latest first and
// at most a few, and handed over to be saved only when the list changes; each given back
// (after a relaunch, say) has its own place.
TEST_F(LinkEndpointTest, ThePhoneAddressesAreKeptTheLatestFirst)
{
    std::vector<QStringList> reported;
    endpoint.phoneAddressesChanged = [&](const QStringList& addresses) { reported.push_back(addresses); };
    endpoint.begin(key(kSecret));
    const auto proveFrom = [&](const QString& address) {
        PhoneSide phone {kSecret};
        const Connection id = connectPhone(phone, address);
        network.feed(id, phone.sealed(message::Handshake {}));
        EXPECT_TRUE(endpoint.authenticated()) << address.toStdString();
        network.hangUp(id);
    };
    for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.3"})
        proveFrom(QString::fromLatin1(address));
    ASSERT_EQ(reported.size(), 6u); // not for the same address twice in a row
    EXPECT_EQ(reported.back(), (QStringList {"10.0.0.3", "10.0.0.5", "10.0.0.4", "10.0.0.2"}));
    EXPECT_EQ(endpoint.phoneAddresses(), reported.back());
    EXPECT_EQ(kSavedPhoneAddresses, 4u);

    // Given back, the list survives restarts; each saved address has its place beside
    // every shared one taken.
    endpoint.setPhoneAddresses({QStringLiteral("10.0.0.8"), QStringLiteral("10.0.0.9")});
    endpoint.begin(key(kSecret));
    for (std::size_t i = 0; i < kMaxHandshakingConnections; ++i)
        network.connect();
    EXPECT_TRUE(network.isOpen(network.connect(QStringLiteral("10.0.0.3")))); // one of them made room
    EXPECT_EQ(endpoint.handshaking(), kMaxHandshakingConnections);
    for (const char* saved : {"10.0.0.8", "10.0.0.9"}) {
        PhoneSide phone {kSecret};
        const Connection id = connectPhone(phone, QString::fromLatin1(saved));
        EXPECT_TRUE(network.isOpen(id)) << saved;
    }
    EXPECT_EQ(endpoint.handshaking(), kMaxHandshakingConnections + 2);
    // Their places are their own: newcomers close shared ones only.
    const std::vector<Connection> own {Connection(network.peers.lastKey() - 1), network.peers.lastKey()};
    for (int i = 0; i < 40; ++i)
        network.connect();
    for (const Connection id : own)
        EXPECT_TRUE(network.isOpen(id)) << network.peers[id].source.address.toStdString();
    EXPECT_EQ(endpoint.handshaking(), kMaxHandshakingConnections + 2);
}

TEST_F(LinkEndpointTest, EachHandshakeHasItsOwnDeadline)
{
    endpoint.begin(key(kSecret));
    const Connection early = network.connect();
    clock.advance(3);
    PhoneSide phone {kSecret};
    const Connection later = connectPhone(phone);
    clock.advance(kHandshakeDeadlineSeconds - 3);
    delayed.runDue();
    EXPECT_FALSE(network.isOpen(early));
    EXPECT_TRUE(network.isOpen(later));
    clock.advance(2.9);
    delayed.runDue();
    network.feed(later, phone.sealed(message::Handshake {}));
    EXPECT_TRUE(endpoint.authenticated());

    const Connection refused = network.connect();
    EXPECT_FALSE(network.isOpen(refused)); // the phone is in
    network.hangUp(later);
    const Connection last = network.connect();
    clock.advance(kHandshakeDeadlineSeconds);
    delayed.runDue();
    EXPECT_FALSE(network.isOpen(last));
    EXPECT_EQ(statuses.back(), kLinkWaiting);
}

// A peer that announces a frame and then sends it a byte now and then is alive to
// keepalive, but holds the place: a frame must be whole 15 s after its header.
TEST_F(LinkEndpointTest, AFrameUnfinishedFifteenSecondsAfterItsHeaderDropsTheConnection)
{
    endpoint.begin(key(kSecret));
    PhoneSide phone {kSecret};
    const Connection id = pairedPhone(phone);
    readMessages(id, phone);

    // Frames finished in time, even late in their window, keep the connection.
    const QByteArray frame = phone.sealed(message::Result {QUuid::createUuid(), true});
    network.feed(id, frame.left(10));
    clock.advance(kFrameDeadlineSeconds - 0.5);
    delayed.runDue();
    network.feed(id, frame.mid(10));
    ASSERT_EQ(delivered.size(), 1u);
    const QByteArray next = phone.sealed(message::Result {QUuid::createUuid(), true});
    network.feed(id, next.left(10)); // its header comes just before the first frame's deadline
    clock.advance(1);
    delayed.runDue();
    EXPECT_TRUE(network.isOpen(id));

    // The second frame trickles in: a byte every second is not enough.
    for (int second = 1; second < kFrameDeadlineSeconds - 1; ++second) {
        network.feed(id, next.mid(9 + second, 1));
        clock.advance(1);
        delayed.runDue();
    }
    EXPECT_TRUE(network.isOpen(id));
    clock.advance(1);
    delayed.runDue();
    EXPECT_FALSE(network.isOpen(id));
    EXPECT_FALSE(endpoint.authenticated());
    EXPECT_EQ(statuses.back(), kLinkWaiting);
    EXPECT_EQ(delivered.size(), 1u);
}

// A phone that sends part of a header and then nothing is as alive to keepalive as one
// that trickles a frame, and would hold the place for good: the deadline runs from a
// frame's first byte. Between frames a phone may stay silent as long as it likes.
TEST_F(LinkEndpointTest, PartOfAHeaderAndThenSilenceDropsTheConnectionAtTheDeadline)
{
    endpoint.begin(key(kSecret));
    for (qsizetype bytes = 1; bytes < 4; ++bytes) {
        SCOPED_TRACE(bytes);
        PhoneSide phone {kSecret};
        const Connection id = pairedPhone(phone);
        clock.advance(kFrameDeadlineSeconds * 2);
        delayed.runDue();
        ASSERT_TRUE(network.isOpen(id));
        network.feed(id, phone.sealed(message::Result {QUuid::createUuid(), true}).left(bytes));
        clock.advance(kFrameDeadlineSeconds - 0.1);
        delayed.runDue();
        EXPECT_TRUE(network.isOpen(id));
        clock.advance(0.1);
        delayed.runDue();
        EXPECT_FALSE(network.isOpen(id));
        EXPECT_FALSE(endpoint.authenticated());
    }
}

// Keys live only as long as what they serve: a connection's keys are made at its first
// frame and go with it, the pairing secret with a reset, and every key is overwritten as
// it goes. A connection that never speaks costs no key.
TEST_F(LinkEndpointTest, KeysGoWithTheirConnectionAndTheSecretWithAReset)
{
    EXPECT_EQ(endpoint.keysHeld(), 0);
    endpoint.begin(key(kSecret));
    EXPECT_EQ(endpoint.keysHeld(), 1);
    PhoneSide stranger {kSecret};
    const Connection strangerID = connectPhone(stranger);
    PhoneSide phone {kSecret};
    const Connection id = connectPhone(phone);
    EXPECT_EQ(endpoint.keysHeld(), 1);
    // A frame begun but not whole yet makes no key either.
    const QByteArray proof = phone.sealed(message::Handshake {});
    network.feed(id, proof.left(proof.size() - 1));
    EXPECT_EQ(endpoint.keysHeld(), 1);
    network.hangUp(strangerID);
    EXPECT_EQ(endpoint.keysHeld(), 1);
    network.feed(id, proof.right(1));
    EXPECT_TRUE(endpoint.authenticated());
    EXPECT_EQ(endpoint.keysHeld(), 3);
    network.hangUp(id);
    EXPECT_EQ(endpoint.keysHeld(), 1);
    PhoneSide again {kSecret};
    pairedPhone(again);
    EXPECT_TRUE(endpoint.authenticated());
    endpoint.reset();
    EXPECT_EQ(endpoint.keysHeld(), 0);
}

TEST_F(LinkEndpointTest, RestartDropsThePhoneAndAnOldDeadlineDoesNothing)
{
    endpoint.begin(key(kSecret));
    PhoneSide phone {kSecret};
    const Connection first = connectPhone(phone); // its deadline is still pending
    endpoint.begin(key(QByteArray(32, '\x09')));
    EXPECT_FALSE(network.isOpen(first));
    EXPECT_EQ(statuses.mid(statuses.size() - 2), (QStringList {kLinkDisconnected, kLinkWaiting}));

    clock.advance(3);
    PhoneSide newPhone {QByteArray(32, '\x09')};
    const Connection second = connectPhone(newPhone);
    clock.advance(kHandshakeDeadlineSeconds - 3);
    delayed.runDue(); // the first connection's deadline falls due: it must not touch the second
    EXPECT_TRUE(network.isOpen(second));
    network.feed(second, newPhone.sealed(message::Handshake {}));
    EXPECT_TRUE(endpoint.authenticated());
}

TEST_F(LinkEndpointTest, AMessageTooLargeToSealIsLostAndTheCounterStaysInSequence)
{
    endpoint.begin(key(kSecret));
    PhoneSide phone {kSecret};
    const Connection id = pairedPhone(phone);
    readMessages(id, phone);
    PhoneClock huge;
    huge.revision = QString(2'000'000, QLatin1Char('x'));
    endpoint.send(message::Clock {huge});
    EXPECT_EQ(endpoint.sentCount(), 1u);
    endpoint.send(message::Result {QUuid::createUuid(), true});
    const auto messages = readMessages(id, phone);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0]); // opened with counter 2
}

// A frame of exactly 2,000,000 bytes is within the limit both ways; one byte more is not.
TEST_F(LinkEndpointTest, AFrameOfTwoMillionBytesIsReadAndSent)
{
    endpoint.begin(key(kSecret));
    PhoneSide phone {kSecret};
    const Connection id = pairedPhone(phone);
    readMessages(id, phone);
    // A clock whose sealed box is exactly the limit: the JSON around the revision is fixed.
    PhoneClock clock;
    clock.revision = QStringLiteral("x");
    const qsizetype around = encodeCompanionMessage(message::Clock {clock}).value().size() - 1;
    clock.revision = QString(kMaxFrameBody - kSealedOverhead - around, QLatin1Char('x'));
    ASSERT_EQ(phone.sealedBody(message::Clock {clock}).size(), kMaxFrameBody);

    // A header announcing the limit is taken: the endpoint asks for the whole body.
    network.feed(id, PhoneSide::header(kMaxFrameBody));
    EXPECT_TRUE(network.isOpen(id));
    EXPECT_EQ(network.peers[id].wanted, kMaxFrameBody);

    endpoint.send(message::Clock {clock});
    EXPECT_EQ(endpoint.sentCount(), 2u);
    const auto messages = readMessages(id, phone);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0]);
    clock.revision += QLatin1Char('x');
    endpoint.send(message::Clock {clock});
    EXPECT_EQ(endpoint.sentCount(), 2u);
}

} // namespace
} // namespace plomvex
