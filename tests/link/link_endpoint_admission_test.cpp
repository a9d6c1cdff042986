#include "link/endpoint_on_fakes.h"
#include "link/link_endpoint.h"
#include "link/phone_side.h"
#include "platform/fake/fake_link_network.h"
#include "platform/fake/fake_service_advertiser.h"
#include "platform/fake/manual_clock.h"
#include "platform/fake/manual_delayed_calls.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>

namespace plomvex {
namespace {

using test::EndpointOnFakes;
using test::PhoneSide;
using Connection = LinkNetwork::ConnectionID;
using Source = LinkNetwork::Source;

const QByteArray kSecret(32, '\x07');

// An IPv4 address, its /24 its network and its site.
Source ipv4(int a, int b, int c, int d)
{
    const QString network = QStringLiteral("%1.%2.%3.0/24").arg(a).arg(b).arg(c);
    return {QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d), network, network};
}

// The phone's IPv4 network, 192.168.1.0/24, and an address in it.
Source home(int host)
{
    return ipv4(192, 168, 1, host);
}

// An address of the IPv6 network 2001:db8:S:N::/64 within the site 2001:db8:S::/48.
Source ipv6(int site, int network, std::uint64_t host)
{
    const QString prefix = QStringLiteral("2001:db8:%1:%2").arg(site, 0, 16).arg(network, 0, 16);
    return {QStringLiteral("%1:%2:%3:%4:%5")
                .arg(prefix)
                .arg((host >> 48) & 0xffff, 0, 16)
                .arg((host >> 32) & 0xffff, 0, 16)
                .arg((host >> 16) & 0xffff, 0, 16)
                .arg(host & 0xffff, 0, 16),
            prefix + QStringLiteral("::/64"), QStringLiteral("2001:db8:%1::/48").arg(site, 0, 16)};
}

constexpr double kStep = 0.01;           // seconds the simulated world moves at a time
constexpr double kPhoneRoundTrip = 0.02; // salt out, handshake back, on a local network
// A phone that is dropped waits this long before it connects again, as the phone app does.
constexpr double kPhoneRetryPause = 2.0;
constexpr double kPromise = 2.0; // seconds within which the phone at a new address is in
constexpr int kTrials = 40;
constexpr double kTopRate = 20'000; // connections a second, the most any row sends

// What a flooding connection does once it has its salt.
enum class Behaviour {
    hold,      // nothing: it waits for its handshake deadline
    trickle,   // one byte every 4 seconds
    wrongProof // a handshake sealed with another code, at once
};
constexpr double kTrickleSeconds = 4.0;

struct Flood {
    // Paced: this many new connections a second, whatever becomes of the earlier ones.
    double rate = 0;
    // Or closed-loop: this many clients that each keep one connection and dial again the
    // moment it is closed (at most once a step).
    int clients = 0;
    // Where the n-th connection of the flood comes from.
    std::function<Source(std::uint64_t n)> from;
    Behaviour behaviour = Behaviour::hold;
};

// One trial on a moving clock: a flood, and a phone that connects, answers its salt one
// round trip later, and after a drop waits the phone's retry pause. The endpoint's random
// picks come from the trial's seed.
class Trial {
public:
    Trial(unsigned seed, const QStringList& saved) : world_(seed)
    {
        endpoint_.setPhoneAddresses(saved);
        endpoint_.begin(*LinkKey::fromBytes(kSecret));
    }

    // Runs the flood for `head` seconds, then sends the phone from `phone`; the seconds
    // until it proves the pairing, or nothing within `bound`.
    std::optional<double> run(const Flood& flood, double head, const Source& phone, double bound)
    {
        clients_.assign(std::size_t(flood.clients), std::nullopt);
        const double start = clock_.uptime();
        while (clock_.uptime() - start < head)
            step(flood);
        const double sent = clock_.uptime();
        double nextTry = sent;
        std::optional<Connection> trying;
        double answerAt = 0;
        std::optional<PhoneSide> side;
        while (clock_.uptime() - sent < bound) {
            if (trying && !network_.isOpen(*trying)) {
                trying.reset();
                nextTry = clock_.uptime() + kPhoneRetryPause;
            }
            if (!trying && clock_.uptime() >= nextTry) {
                const Connection id = network_.connect(phone.address, phone.network, phone.site);
                if (network_.isOpen(id)) {
                    trying = id;
                    side.emplace(kSecret);
                    QByteArray salt = network_.takeWritten(id);
                    side->takeSalt(PhoneSide::bodies(salt).at(0));
                    answerAt = clock_.uptime() + kPhoneRoundTrip;
                } else {
                    nextTry = clock_.uptime() + kPhoneRetryPause;
                }
            }
            if (trying && clock_.uptime() >= answerAt && side) {
                network_.feed(*trying, side->sealed(message::Handshake {}));
                side.reset();
                if (endpoint_.authenticated())
                    return clock_.uptime() - sent;
            }
            step(flood);
        }
        return std::nullopt;
    }

    LinkEndpoint& endpoint() { return endpoint_; }

private:
    struct Due {
        double at;
        Connection connection;
    };

    Connection dial(const Flood& flood)
    {
        const Source source = flood.from(dialled_++);
        const Connection id = network_.connect(source.address, source.network, source.site);
        if (flood.behaviour != Behaviour::hold && network_.isOpen(id)) {
            network_.takeWritten(id);
            due_.push_back({clock_.uptime() + (flood.behaviour == Behaviour::trickle ? kTrickleSeconds : kStep), id});
        }
        return id;
    }

    void act(const Flood& flood)
    {
        while (!due_.empty() && due_.front().at <= clock_.uptime()) {
            const Due due = due_.front();
            due_.pop_front();
            if (!network_.isOpen(due.connection))
                continue;
            if (flood.behaviour == Behaviour::trickle) {
                network_.feed(due.connection, QByteArray(1, '\0'));
                due_.push_back({due.at + kTrickleSeconds, due.connection});
            } else {
                network_.feed(due.connection, PhoneSide::frame(wrongProof_));
            }
        }
    }

    void step(const Flood& flood)
    {
        for (std::optional<Connection>& client : clients_)
            if (!client || !network_.isOpen(*client))
                client = dial(flood);
        owed_ += flood.rate * kStep;
        for (; owed_ >= 1; owed_ -= 1)
            dial(flood);
        act(flood);
        clock_.advance(kStep);
        world_.delayed.runDue();
        // Closed connections are of no further interest to the trial.
        for (auto it = network_.peers.begin(); it != network_.peers.end();)
            it = it->open ? std::next(it) : network_.peers.erase(it);
    }

    EndpointOnFakes world_;
    ManualClock& clock_ = world_.clock;
    FakeLinkNetwork& network_ = world_.network;
    LinkEndpoint& endpoint_ = world_.endpoint;
    std::vector<std::optional<Connection>> clients_;
    std::uint64_t dialled_ = 0;
    double owed_ = 0;
    std::deque<Due> due_;
    // A sealed handshake made with another code, as long as the phone's.
    const QByteArray wrongProof_ = [] {
        PhoneSide stranger {QByteArray(32, '\x09')};
        stranger.takeSalt(QByteArray(32, '\x01'));
        return stranger.sealedBody(message::Handshake {});
    }();
};

// One adversary: its flood, where the phone was and is, and the trials of 40 in which
// the phone is in within the promise.
struct Adversary {
    const char* name;
    Flood flood;
    Source phone;            // where the phone connects from now
    QStringList saved = {};  // the phone's saved addresses
    double head = 0.3;       // seconds the flood has been at it when the phone comes
    int atLeast = kTrials - 1;
};

// A row is named by its adversary in the test's name and messages.
void PrintTo(const Adversary& adversary, std::ostream* out)
{
    *out << adversary.name;
}

// The n-th connection's address among `count` of the phone's /24, never the phone's own.
Source homePool(std::uint64_t n, int count)
{
    const int host = int(n % std::uint64_t(count)) + 1;
    return home(host < 20 ? host : host + 1);
}

const Source kPhoneV4 = home(20);
const Source kPhoneV6 = ipv6(1, 1, 0x77);

// Fresh addresses of the phone's /64, each used `uses` times in a row.
std::function<Source(std::uint64_t)> minting(int uses)
{
    return [uses](std::uint64_t n) { return ipv6(1, 1, 0x100000 + n / std::uint64_t(uses)); };
}

std::function<Source(std::uint64_t)> from(const Source& source)
{
    return [source](std::uint64_t) { return source; };
}

// A host's connections find the places many: so many that a host must share the phone's
// very network to reach the phone's handshake during its round trip, and from there it
// must dial faster than the places turn over. Where it does (a fresh address of the
// phone's /64 for each of 20,000 connections a second, or a fresh /64 of the phone's /48),
// the row holds the figure the model gives, and the rate at which the promise holds
// beside it.
const Adversary kAdversaries[] = {
    {"OneAddressRedialling", {kTopRate, 0, from(home(66))}, kPhoneV4},
    {"TwentyIpv4Addresses", {kTopRate, 0, [](std::uint64_t n) { return homePool(n, 20); }}, kPhoneV4},
    {"TwoHundredFiftyIpv4Addresses", {kTopRate, 0, [](std::uint64_t n) { return homePool(n, 250); }}, kPhoneV4},
    // The model's figure: the phone's handshake is one of 4,096 alike, and outlives the
    // 400 to 600 connections of its round trip with a chance of exp(-(400 to 600) / 4,096),
    // 0.86 to 0.91: 37 of these 40 trials.
    {"AFreshAddressOfThePhonesSlash64PerConnection", {kTopRate, 0, minting(1)}, kPhoneV6, {}, 0.3, 37},
    {"AFreshAddressOfThePhonesSlash64PerConnectionAtTheRateThePromiseHolds", {4'000, 0, minting(1)}, kPhoneV6},
    // Only an address's first connection may close another address's handshake.
    {"EachAddressUsedTwice", {kTopRate, 0, minting(2)}, kPhoneV6},
    {"EachAddressUsedFourTimes", {kTopRate, 0, minting(4)}, kPhoneV6},
    {"EachAddressUsedEightTimes", {kTopRate, 0, minting(8)}, kPhoneV6},
    {"FreshSlash64sOfAnotherSite", {kTopRate, 0, [](std::uint64_t n) { return ipv6(2, int(n % 0xffff), 1); }}, kPhoneV6},
    // The same figure one level up: each /64 of the phone's /48 holds one handshake, as
    // the phone's own /64 does.
    {"FreshSlash64sOfThePhonesSite", {kTopRate, 0, [](std::uint64_t n) { return ipv6(1, 2 + int(n % 0xfff0), 1); }},
     kPhoneV6, {}, 0.3, 36},
    {"APacedPoolOf250Ipv4AddressesAt50", {50, 0, [](std::uint64_t n) { return homePool(n, 250); }}, kPhoneV4, {}, 6.0},
    {"APacedPoolOf250Ipv4AddressesAt150", {150, 0, [](std::uint64_t n) { return homePool(n, 250); }}, kPhoneV4, {}, 6.0},
    {"APacedPoolOf250Ipv4AddressesAt300", {300, 0, [](std::uint64_t n) { return homePool(n, 250); }}, kPhoneV4, {}, 6.0},
    {"OneByteEveryFourSeconds",
     {800, 0, [](std::uint64_t n) { return homePool(n, 20); }, Behaviour::trickle}, kPhoneV4, {}, 6.0},
    {"WrongProofsAsFastAsPossible",
     {kTopRate, 0, [](std::uint64_t n) { return homePool(n, 20); }, Behaviour::wrongProof}, kPhoneV4},
    {"ThePhonesSavedAddressFloodedThePhoneAtANewOne", {kTopRate, 0, from(home(21))}, kPhoneV4, {home(21).address}},
    {"AFreshAddressOfThePhonesSlash64PerConnectionThePhoneAtASavedAddress", {kTopRate, 0, minting(1)}, kPhoneV6,
     {kPhoneV6.address}},
    {"FreshAddressesAcrossThreeOtherSlash64sThePhoneAtANewAddress",
     {kTopRate, 0, [](std::uint64_t n) { return ipv6(1, 2 + int(n % 3), 0x100000 + n); }}, kPhoneV6},
    {"TwentyClientsMintingInThePhonesSlash64", {0, 20, minting(1)}, kPhoneV6},
    {"FortyClientsAtOneAddress", {0, 40, from(home(66))}, kPhoneV4},
    {"AClientAtThePhonesSavedAddressReconnectingTheMomentItIsDropped", {0, 1, from(kPhoneV4)}, kPhoneV4,
     {kPhoneV4.address}},
    {"AClientAtThePhonesNewAddressReconnectingTheMomentItIsDropped", {0, 1, from(kPhoneV4)}, kPhoneV4},
};

class LinkEndpointAdmissionTest : public ::testing::TestWithParam<Adversary> {};

// The phone's share of the places under each adversary, asserted over many trials with
// the flood's phase and the endpoint's picks varying.
TEST_P(LinkEndpointAdmissionTest, ThePhoneGetsInWithinThePromise)
{
    const Adversary& adversary = GetParam();
    ASSERT_LE(adversary.flood.rate, kTopRate);
    int in = 0;
    double slowest = 0;
    for (unsigned trial = 0; trial < kTrials; ++trial) {
        Trial world(trial + 1, adversary.saved);
        // The flood has been at it a while, a different while each trial.
        const std::optional<double> seconds =
            world.run(adversary.flood, adversary.head + 0.0037 * trial, adversary.phone, kPromise);
        if (seconds) {
            ++in;
            slowest = std::max(slowest, *seconds);
        }
        // However fast the flood, the places it holds stay within their number.
        EXPECT_LE(world.endpoint().handshaking(), kMaxHandshakingConnections + 1);
    }
    EXPECT_GE(in, adversary.atLeast) << "slowest " << slowest << " s";
    RecordProperty("in", in);
    std::printf("%s: the phone in within %.0f s in %d of %d trials, the slowest after %.2f s\n", adversary.name,
                kPromise, in, kTrials, slowest);
}

INSTANTIATE_TEST_SUITE_P(Adversaries, LinkEndpointAdmissionTest, ::testing::ValuesIn(kAdversaries),
                         [](const ::testing::TestParamInfo<Adversary>& info) { return std::string(info.param.name); });

} // namespace
} // namespace plomvex
