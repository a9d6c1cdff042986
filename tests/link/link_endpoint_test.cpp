#include "link/link_endpoint.h"
#include "link/phone_side.h"
#include "platform/fake/fake_link_network.h"
#include "platform/fake/fake_service_advertiser.h"
#include "platform/fake/manual_clock.h"
#include "platform/fake/manual_delayed_calls.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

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

    ManualClock clock {0, 100};
    ManualDelayedCalls delayed {clock};
    FakeLinkNetwork network;
    FakeServiceAdvertiser advertiser;
    LinkEndpoint endpoint {{network, advertiser, delayed, std::nullopt}};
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

TEST_F(LinkEndpointTest, OverTheBoundTheOldestHandshakeMakesRoom)
{
    endpoint.begin(key(kSecret));
    std::vector<Connection> strangers;
    for (std::size_t i = 0; i < kMaxHandshakingConnections; ++i)
        strangers.push_back(network.connect());
    EXPECT_EQ(endpoint.handshaking(), kMaxHandshakingConnections);
    for (const Connection stranger : strangers)
        EXPECT_TRUE(network.isOpen(stranger));

    PhoneSide phone {kSecret};
    const Connection id = connectPhone(phone);
    EXPECT_FALSE(network.isOpen(strangers.front()));
    EXPECT_TRUE(network.isOpen(strangers[1]));
    EXPECT_EQ(endpoint.handshaking(), kMaxHandshakingConnections);
    // The oldest goes each time, so a newcomer is never the one pushed out.
    const Connection another = network.connect();
    EXPECT_FALSE(network.isOpen(strangers[1]));
    EXPECT_TRUE(network.isOpen(another));
    network.feed(id, phone.sealed(message::Handshake {}));
    EXPECT_TRUE(endpoint.authenticated());
    EXPECT_FALSE(network.isOpen(another));
}

// One host that connects again and again, replacing each connection as it is dropped,
// pushes out only its own: the phone's handshake from another host stays and completes.
TEST_F(LinkEndpointTest, AFloodFromOneHostNeverPushesOutAnotherHostsHandshake)
{
    endpoint.begin(key(kSecret));
    const QString flooder = QStringLiteral("192.0.2.66");
    std::vector<Connection> flood;
    const auto connectMore = [&](int count) {
        for (int i = 0; i < count; ++i) {
            flood.push_back(network.connect(flooder));
            // The newcomer is never the one pushed out, and its host holds no more than its share.
            EXPECT_TRUE(network.isOpen(flood.back()));
            EXPECT_EQ(std::count_if(flood.begin(), flood.end(), [&](Connection c) { return network.isOpen(c); }),
                      std::ptrdiff_t(std::min<std::size_t>(flood.size(), kMaxHandshakingPerSource)));
        }
    };
    connectMore(20);
    PhoneSide phone {kSecret};
    const Connection id = connectPhone(phone, QStringLiteral("198.51.100.7"));
    connectMore(20);
    EXPECT_TRUE(network.isOpen(id));
    network.feed(id, phone.sealed(message::Handshake {}));
    EXPECT_TRUE(endpoint.authenticated());
    EXPECT_EQ(endpoint.connection(), id);
}

// With every place taken, a newcomer from a host with fewer connections takes the place of
// the busiest host's oldest, and with one each of the oldest of all.
TEST_F(LinkEndpointTest, WithEveryPlaceTakenTheBusiestHostGivesWay)
{
    endpoint.begin(key(kSecret));
    // Three hosts with two each, two with one: eight, the bound.
    const QStringList hosts {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3"),
                             QStringLiteral("10.0.0.4"), QStringLiteral("10.0.0.5")};
    std::map<Connection, QString> from;
    for (const QString& host : {hosts[3], hosts[0], hosts[1], hosts[0], hosts[2], hosts[1], hosts[4], hosts[2]})
        from[network.connect(host)] = host;
    ASSERT_EQ(endpoint.handshaking(), kMaxHandshakingConnections);
    const auto open = [&] {
        std::vector<Connection> ids;
        for (const auto& [id, host] : from)
            if (network.isOpen(id))
                ids.push_back(id);
        return ids;
    };
    // A new host: the first of the busiest (10.0.0.1's first, connection 2) goes, not 10.0.0.4's older one.
    const Connection newcomer = network.connect(QStringLiteral("10.0.0.6"));
    EXPECT_TRUE(network.isOpen(newcomer));
    EXPECT_FALSE(network.isOpen(2));
    EXPECT_TRUE(network.isOpen(1));
    EXPECT_EQ(open().size(), 7u);
    // A host with one already gives way itself when the busiest hold no more than it would.
    const Connection second = network.connect(QStringLiteral("10.0.0.6"));
    EXPECT_TRUE(network.isOpen(second));
    EXPECT_FALSE(network.isOpen(newcomer));
    EXPECT_EQ(endpoint.handshaking(), kMaxHandshakingConnections);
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

// Keys live only as long as what they serve: the derived keys of a connection go with
// it, the pairing secret with a reset, and every key is overwritten as it goes.
TEST_F(LinkEndpointTest, KeysGoWithTheirConnectionAndTheSecretWithAReset)
{
    EXPECT_EQ(endpoint.keysHeld(), 0);
    endpoint.begin(key(kSecret));
    EXPECT_EQ(endpoint.keysHeld(), 1);
    PhoneSide stranger {kSecret};
    const Connection strangerID = connectPhone(stranger);
    PhoneSide phone {kSecret};
    const Connection id = connectPhone(phone);
    EXPECT_EQ(endpoint.keysHeld(), 5);
    network.hangUp(strangerID);
    EXPECT_EQ(endpoint.keysHeld(), 3);
    network.feed(id, phone.sealed(message::Handshake {}));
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
