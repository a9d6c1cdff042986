#include "link/link_endpoint.h"
#include "link/phone_side.h"
#include "platform/fake/fake_link_network.h"
#include "platform/fake/fake_service_advertiser.h"
#include "platform/fake/manual_clock.h"
#include "platform/fake/manual_delayed_calls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace plomvex {
namespace {

using test::PhoneSide;
using Connection = LinkNetwork::ConnectionID;
using Source = LinkNetwork::Source;

const QByteArray kSecret(32, '\x07');

Source ipv4(const QString& address)
{
    return {address, address};
}

// An address of the IPv6 network 2001:db8:N::/64.
Source inNetwork(int network, std::uint64_t host)
{
    const QString prefix = QStringLiteral("2001:db8:%1:0").arg(network, 0, 16);
    return {QStringLiteral("%1:%2:%3:%4:%5")
                .arg(prefix)
                .arg((host >> 48) & 0xffff, 0, 16)
                .arg((host >> 32) & 0xffff, 0, 16)
                .arg((host >> 16) & 0xffff, 0, 16)
                .arg(host & 0xffff, 0, 16),
            prefix + QStringLiteral("::/64")};
}

constexpr double kStep = 0.01;          // seconds the simulated world moves at a time
constexpr double kPhoneRoundTrip = 0.02; // salt out, handshake back, on a local network
constexpr double kPhonePause = 0.1;     // a phone pauses before it tries again

// One trial on a moving clock: a flood of clients that each keep one connection and dial
// again the moment it is closed (at most once a step), and a phone that connects, answers
// its salt one round trip later, and tries again after a pause whenever it is refused or
// dropped. The endpoint's random picks come from the trial's seed.
class Trial {
public:
    struct Flood {
        int clients = 0;
        // Where a client's n-th connection comes from.
        std::function<Source(int client, int n)> from;
    };

    Trial(unsigned seed, const QStringList& saved) : shuffle_(seed)
    {
        endpoint_.setPhoneAddresses(saved);
        endpoint_.begin(*LinkKey::fromBytes(kSecret));
    }

    // Runs the flood for `head` seconds, then sends the phone from `phone`; the seconds
    // until it proves the pairing, or nothing within `bound`.
    std::optional<double> run(const Flood& flood, double head, const Source& phone, double bound)
    {
        clients_.assign(std::size_t(flood.clients), {});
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
                nextTry = clock_.uptime() + kPhonePause;
            }
            if (!trying && clock_.uptime() >= nextTry) {
                const Connection id = network_.connect(phone.address, phone.network);
                if (network_.isOpen(id)) {
                    trying = id;
                    side.emplace(kSecret);
                    QByteArray salt = network_.takeWritten(id);
                    side->takeSalt(PhoneSide::bodies(salt).at(0));
                    answerAt = clock_.uptime() + kPhoneRoundTrip;
                } else {
                    nextTry = clock_.uptime() + kPhonePause;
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
    struct Client {
        std::optional<Connection> connection;
        int dialled = 0;
    };

    void step(const Flood& flood)
    {
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            Client& client = clients_[i];
            if (client.connection && network_.isOpen(*client.connection))
                continue;
            const Source source = flood.from(int(i), client.dialled++);
            client.connection = network_.connect(source.address, source.network);
        }
        clock_.advance(kStep);
        delayed_.runDue();
    }

    ManualClock clock_ {0, 100};
    ManualDelayedCalls delayed_ {clock_};
    FakeLinkNetwork network_;
    FakeServiceAdvertiser advertiser_;
    std::mt19937 shuffle_;
    LinkEndpoint endpoint_ {{network_, advertiser_, delayed_, std::nullopt, randomBytes32,
                             [this] { return clock_.uptime(); },
                             [this](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(shuffle_); }}};
    std::vector<Client> clients_;
};

// The phone's share of the places under the floods a host on its network can make,
// asserted over many trials with the flood's phase and the endpoint's picks varying.
TEST(LinkEndpointAdmissionTest, ThePhoneGetsInUnderEachFlood)
{
    const Source phoneV6 = inNetwork(1, 0x77);
    const Source phoneV4 = ipv4(QStringLiteral("192.168.1.20"));
    std::uint64_t fresh = 0x100000;
    const auto freshIn = [&fresh](std::vector<int> networks) {
        return [&fresh, networks](int, int n) { return inNetwork(networks[std::size_t(n) % networks.size()], ++fresh); };
    };
    const auto from = [](Source source) { return [source](int, int) { return source; }; };
    struct Case {
        const char* name;
        QStringList saved;       // the phone's saved addresses
        Source phone;            // where it connects from now
        Trial::Flood flood;
        double bound;            // seconds the phone is given
        int atLeast;             // trials of 40 in which it is in within them
    };
    const Case cases[] = {
        {"fresh addresses per connection in the phone's /64, the phone at a saved address",
         {phoneV6.address}, phoneV6, {20, freshIn({1})}, 2.0, 40},
        {"fresh addresses per connection in the phone's /64, the phone at a new address",
         {}, phoneV6, {20, freshIn({1})}, 2.0, 40},
        {"fresh addresses per connection across two other /64s, the phone at a new address",
         {}, phoneV6, {20, freshIn({2, 3})}, 2.0, 40},
        {"fresh addresses per connection across three other /64s, the phone at a new address",
         {}, phoneV6, {20, freshIn({2, 3, 4})}, 2.0, 40},
        {"fresh addresses across three /64s, the phone at a saved address",
         {phoneV6.address}, phoneV6, {20, freshIn({2, 3, 4})}, 2.0, 40},
        {"twenty IPv4 addresses redialling, the phone at a new IPv4 address",
         {QStringLiteral("10.0.0.9")}, phoneV4,
         {40, [](int client, int) { return ipv4(QStringLiteral("10.9.0.%1").arg(client % 20 + 1)); }}, 2.0, 40},
        {"one address redialling forty connections, the phone at a new IPv4 address",
         {}, phoneV4, {40, from(ipv4(QStringLiteral("10.9.0.1")))}, 2.0, 40},
        {"a second connection from the phone's own saved address",
         {phoneV4.address}, phoneV4, {1, from(phoneV4)}, 2.0, 40},
        {"a client at the phone's saved address reconnecting the moment it is dropped",
         {phoneV4.address}, phoneV4, {1, from(phoneV4)}, 3.0, 40},
        {"a client at the phone's new address reconnecting the moment it is dropped",
         {}, phoneV4, {1, from(phoneV4)}, 3.0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int in = 0;
        double slowest = 0;
        for (unsigned trial = 0; trial < 40; ++trial) {
            Trial world(trial + 1, c.saved);
            // The flood has been at it a while, a different while each trial.
            const std::optional<double> seconds = world.run(c.flood, 1.0 + 0.037 * trial, c.phone, c.bound);
            if (seconds) {
                ++in;
                slowest = std::max(slowest, *seconds);
            }
        }
        EXPECT_GE(in, c.atLeast) << "slowest " << slowest << " s";
    }
}

} // namespace
} // namespace plomvex
