#pragma once

#include "link/companion_message.h"
#include "link/link_crypto.h"
#include "platform/delayed_calls.h"
#include "platform/link_network.h"
#include "platform/service_advertiser.h"
#include "model/linux_wording.h"

#include <QByteArray>
#include <QHash>
#include <QString>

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
// Connections handshaking at once, besides the one place kept for the phone's last
// address. Anyone on the network can connect, and only the handshake tells the phone from
// a stranger, so no stranger may hold the one place. Over this bound a handshake makes
// room for the newcomer: one of the hosts holding the most, chosen at random, so that no
// pattern of connecting evicts a chosen connection (the phone's) for certain.
inline constexpr std::size_t kMaxHandshakingConnections = 8;
// Connections handshaking at once from one address. A newcomer over it is refused before
// any salt is made or key derived, so a host that connects again and again costs an
// accept and a close. Two leave room for a phone whose reconnect overlaps its last try.
inline constexpr std::size_t kMaxHandshakingPerSource = 2;
// Distinct addresses handshaking at once from one network (an IPv6 /64, where a host
// picks any number of addresses). A new address over it takes the place of a handshake
// of its own network, chosen as above, so a network's hosts compete among themselves.
inline constexpr std::size_t kMaxAddressesPerNetwork = 4;
// An address whose handshakes keep ending without the pairing (shed, refused, dropped at a
// fault or a deadline) this many times within the window is refused at once until the
// window ends, the way a mail or SSH server penalises a source: a flood then costs an
// accept and a close per connection, and leaves the places to hosts that have not
// flooded, the phone at a new address among them. The phone's last address is never
// refused so.
inline constexpr int kStrikesBeforeRefusal = 8;
inline constexpr double kStrikeWindowSeconds = 10.0;
// Addresses whose strikes are remembered at once; beyond it the oldest windows go.
inline constexpr std::size_t kMaxStruckAddresses = 1024;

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
        // A uniformly random index below n (n > 0): which handshake makes room.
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
        bool lastPhoneAddress = false; // holds the place kept for the phone's last address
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
    // Whether a newcomer from `source` may handshake, after closing a handshake to make
    // room for it when one must go.
    bool makeRoomFor(const LinkNetwork::Source& source);
    // Closes one of `among` (indexes into the handshakes), at random among those whose
    // address holds the most, counting the newcomer's.
    void shedOneOf(const std::vector<std::size_t>& among, const QString& newcomer);
    // Forgets a handshake that ends (its deadlines with it) and closes its connection;
    // `struck`: it ended without proving the pairing, which counts against its address.
    void closeHandshake(std::size_t index, bool struck = true);
    bool penalized(const QString& address);
    void strike(const QString& address);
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
    // The address the phone last proved the pairing from: one place is kept for it.
    std::optional<QString> lastPhoneAddress_;
    std::set<Deadline> deadlines_;
    struct Strikes {
        int count;
        double since; // the window's start
    };
    QHash<QString, Strikes> strikes_;
    // The scheduled sweep and when it falls due.
    std::optional<DelayedCalls::CallID> sweepCall_;
    double sweepAt_ = 0;
    const char* status_ = nullptr;            // the last status published
    std::optional<ServiceAdvertiser::Result> advertisement_;
    // Lets delayed calls see whether the endpoint still exists.
    std::shared_ptr<LinkEndpoint*> self_;
};

} // namespace plomvex
