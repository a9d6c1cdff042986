#pragma once

#include "link/companion_message.h"
#include "link/link_crypto.h"
#include "link/strike_table.h"
#include "platform/delayed_calls.h"
#include "platform/link_network.h"
#include "platform/phone_address_store.h"
#include "platform/service_advertiser.h"
#include "model/linux_wording.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace plomvex {

// Status texts of the link, as the link view shows them.
inline constexpr const char* kLinkDisconnected = "Disconnected";
inline constexpr const char* kLinkCouldNotOpen = "Couldn’t open the local connection";
inline constexpr const char* kLinkWaiting = "Waiting for iPhone";
inline constexpr const char* kLinkAccessDenied = wording::kLinkAccessDenied.shown;
inline constexpr const char* kLinkUnavailable = "Local connection unavailable";
inline constexpr const char* kLinkConnected = "Connected";

// The DNS-SD service type the phone browses for.
inline constexpr const char* kLinkServiceType = "_plomvex-link._tcp";

// Limits a peer cannot exceed.
inline constexpr qsizetype kMaxFrameBody = 2'000'000;      // bytes of one frame, both ways
inline constexpr double kHandshakeDeadlineSeconds = 5.0;   // from accepting to the phone's handshake
inline constexpr double kFrameDeadlineSeconds = 15.0;      // from a frame's first byte to its last
// Who may handshake at once. Anyone on the network can connect, and only the handshake
// tells the phone from a stranger, so no stranger may hold the one place; instead
// strangers and a phone at a new address share these places, and each of the phone's
// saved addresses has one place of its own besides them. The rules, as
// docs/phone-link.md states them:
// - shares: one address holds at most two places, one network (an IPv6 /64; an IPv4
//   address is a network of its own) at most four; a penalised one at most one;
// - a handshake is never closed to make room during its first round trip;
// - with a place free, a newcomer takes it, but a penalised one is refused at random,
//   more often as the places fill (as OpenSSH's MaxStartups sheds);
// - with none free, a newcomer that is not penalised closes a handshake past its first
//   round trip, one of the addresses holding the most, at random; a penalised newcomer
//   is refused;
// - an address at its share is refused; a new address of a network at its share is
//   refused at its first try and competes with that network's handshakes alone from its
//   second within the strike window.
inline constexpr std::size_t kMaxHandshakingConnections = 8;
inline constexpr std::size_t kMaxHandshakingPerSource = 2;  // places one address holds
inline constexpr std::size_t kMaxHandshakingPerNetwork = 4; // places one network holds
inline constexpr std::size_t kPenalisedShare = 1;           // places a penalised address or network holds
// A handshake this young is never closed to make room: a phone on the local network
// answers its salt within a few milliseconds, so however many connections arrive during
// its round trip, none pushes it out. A stranger that holds a place longer is not.
inline constexpr double kFirstRoundTripSeconds = 0.5;
// A penalised newcomer is refused with probability (taken - 3) / 5 from four places
// taken up, and always at eight: a flood that has earned its penalty fills the places
// slowly and leaves some free for a newcomer that has not.
inline constexpr std::size_t kRandomRefusalFrom = 4;
// Every handshake that ends without the pairing (refused, closed to make room, dropped at
// a fault or a deadline) is a strike against its address and its network; this many
// within the window penalise the address or the network until the window ends, the way a
// mail or SSH server penalises a source. Proving the pairing clears the address's and the
// network's.
inline constexpr int kStrikesBeforePenalty = 8;
inline constexpr double kStrikeWindowSeconds = 10.0;
// Addresses, and networks, whose strikes are remembered at once (each its own table);
// beyond it the one struck longest ago is forgotten. A host minting an address for every
// connection strikes thousands a second: the phone's own address, struck at its first try,
// must still be there at its next a moment later, so the addresses' table is deep (a few
// megabytes at most).
inline constexpr std::size_t kMaxStruckAddresses = 16384;
inline constexpr std::size_t kMaxStruckNetworks = 1024;
// The only frame a connection may send before it proves the pairing is the phone's
// sealed handshake, `{"handshake":{}}`: nothing longer is read from a stranger.
inline constexpr qsizetype kMaxFirstFrameBody = kSealedOverhead + qsizetype(sizeof(R"({"handshake":{}})") - 1);

// The desktop's side of the phone link: listens, sends each new connection a salt and
// checks its sealed handshake, then seals and opens every message with a counter per
// direction. Several connections may handshake at once; the first to prove the pairing
// becomes the phone, the others are closed, and while the phone stays every newcomer is
// refused at once. Every fault drops that whole connection. Runs on the link's own
// thread; `publish` and `deliver` are called there too and the owner carries them to
// the main thread. Keys are wiped when they are let go.
class LinkEndpoint {
public:
    struct Services {
        LinkNetwork& network;
        ServiceAdvertiser& advertiser;
        DelayedCalls& delayedCalls;
        std::optional<std::uint16_t> port; // a fixed port, else any free one
        std::function<std::optional<QByteArray>()> random = randomBytes32;
        // Seconds on a monotonic clock, the one the delayed calls count on.
        std::function<double()> uptime = monotonicSeconds;
        // A uniformly random index below n (n > 0): which handshake makes room, and
        // whether a penalised newcomer is refused.
        std::function<std::size_t(std::size_t n)> pick = randomIndex;
    };

    static double monotonicSeconds();
    static std::size_t randomIndex(std::size_t n);

    explicit LinkEndpoint(Services services);
    ~LinkEndpoint();
    LinkEndpoint(const LinkEndpoint&) = delete;
    LinkEndpoint& operator=(const LinkEndpoint&) = delete;

    std::function<void(const QString& status, bool connected)> publish;
    std::function<void(const CompanionMessage& message)> deliver;

    // Starts listening with the pairing secret, after a reset.
    void begin(LinkKey secret);
    // Stops listening and drops every connection.
    void reset();
    // Seals and sends a message to an authenticated phone; otherwise it is discarded.
    void send(const CompanionMessage& message);
    // The phone's saved addresses, the latest first (kept across restarts and resets).
    void setPhoneAddresses(const QStringList& addresses);
    const QStringList& phoneAddresses() const { return phoneAddresses_; }
    // Called when the phone proves the pairing from an address not first among the saved
    // ones, with the new list to save.
    std::function<void(const QStringList& addresses)> phoneAddressesChanged;

    // State, for tests.
    std::optional<LinkNetwork::ConnectionID> connection() const;
    bool authenticated() const { return phone_.has_value(); }
    std::size_t handshaking() const { return handshaking_.size(); }
    // Deadlines waiting (handshakes' and unfinished frames').
    std::size_t deadlines() const { return deadlines_.size(); }
    // Keys held: the pairing secret and each connection's two.
    int keysHeld() const;
    std::uint64_t sentCount() const { return phone_ ? phone_->sent : 0; }
    std::uint64_t receivedCount() const { return phone_ ? phone_->received : 0; }
    std::optional<std::uint16_t> port() const { return port_; }

private:
    // One connection: its keys, its counters and the read it waits for.
    struct Peer {
        LinkNetwork::ConnectionID id = 0;
        std::optional<LinkKey> sender;
        std::optional<LinkKey> receiver;
        std::uint64_t sent = 0;
        std::uint64_t received = 0;
        qsizetype expected = 0;
        bool expectingHeader = true;
        bool inFrame = false;      // a frame's first byte came, its last not yet
        LinkNetwork::Source source; // where it connects from
        bool ownPlace = false;     // holds the place of one of the phone's saved addresses
        double admittedAt = 0;
        std::optional<double> handshakeDue;
        std::optional<double> frameDue;
    };

    enum class DeadlineKind { handshake, frame };
    struct Deadline {
        double at;
        LinkNetwork::ConnectionID connection;
        DeadlineKind kind;
        auto operator<=>(const Deadline&) const = default;
    };

    void listen();
    void accepted(LinkNetwork::ConnectionID connection, const LinkNetwork::Source& source);
    enum class Admission { refused, sharedPlace, ownPlace };
    // Where a newcomer from `source` may handshake, after closing a handshake to make
    // room for it when one must go.
    Admission admit(const LinkNetwork::Source& source);
    bool admitToSharedPlace(const LinkNetwork::Source& source, double now);
    bool inFirstRoundTrip(const Peer& peer, double now) const;
    // Closes one of `among` (indexes into the handshakes) at random, of the addresses
    // holding the most.
    void shedOneOf(const std::vector<std::size_t>& among);
    // Forgets a handshake that ends (its deadlines with it) and closes its connection;
    // `struck`: it ended without proving the pairing, which counts against its source.
    void closeHandshake(std::size_t index, bool struck = true);
    void strike(const LinkNetwork::Source& source);
    Peer* find(LinkNetwork::ConnectionID connection);
    void startHandshake(Peer& peer);
    void writeFrame(const QByteArray& body, LinkNetwork::ConnectionID connection);
    void receiveHeader(Peer& peer);
    void received(LinkNetwork::ConnectionID connection, const QByteArray& bytes);
    void started(LinkNetwork::ConnectionID connection);
    // Starts the deadline of the frame whose first byte just came.
    void frameBegun(Peer& peer);
    // Deadlines: one ordered set, swept by one scheduled call armed for the earliest.
    void setDeadline(Peer& peer, DeadlineKind kind, double seconds);
    void clearDeadline(Peer& peer, DeadlineKind kind);
    void clearDeadlines(Peer& peer);
    void armSweep();
    void sweep();
    void handleFrame(const QByteArray& body, LinkNetwork::ConnectionID connection);
    void authenticate(LinkNetwork::ConnectionID connection);
    void rememberPhoneAddress(const LinkNetwork::Source& source);
    void seal(const CompanionMessage& message, Peer& peer);
    void drop(LinkNetwork::ConnectionID connection);
    void closeAll();
    void publishStatus(const char* status, bool connected);
    // The status while listening with no phone, from the advertisement's state.
    const char* idleStatus() const;
    void advertisementChanged(ServiceAdvertiser::Result now);

    Services services_;
    std::optional<LinkKey> secret_;
    bool listening_ = false;
    std::optional<std::uint16_t> port_;
    std::optional<Peer> phone_;               // the authenticated phone
    std::vector<Peer> handshaking_;           // oldest first
    // Where the phone proved the pairing from, the latest first: each has a place of its own.
    QStringList phoneAddresses_;
    std::set<Deadline> deadlines_;
    StrikeTable addressStrikes_ {kMaxStruckAddresses, kStrikesBeforePenalty, kStrikeWindowSeconds};
    StrikeTable networkStrikes_ {kMaxStruckNetworks, kStrikesBeforePenalty, kStrikeWindowSeconds};
    // The scheduled sweep and when it falls due.
    std::optional<DelayedCalls::CallID> sweepCall_;
    double sweepAt_ = 0;
    const char* status_ = nullptr;            // the last status published
    std::optional<ServiceAdvertiser::Result> advertisement_;
    // Lets delayed calls see whether the endpoint still exists.
    std::shared_ptr<LinkEndpoint*> self_;
};

} // namespace plomvex
