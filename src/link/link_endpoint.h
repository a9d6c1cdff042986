#pragma once

#include "link/companion_message.h"
#include "link/link_crypto.h"
#include "platform/delayed_calls.h"
#include "platform/link_network.h"
#include "platform/service_advertiser.h"
#include "model/linux_wording.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
// Connections handshaking at once. Anyone on the network can connect, and only the
// handshake tells the phone from a stranger, so a stranger must not hold the one place:
// over this bound a handshake makes room for the newcomer, the oldest of the source that
// holds the most.
inline constexpr std::size_t kMaxHandshakingConnections = 8;
// Connections handshaking at once from one source (one host). A newcomer over it takes
// the place of its own source's oldest, so a host that connects again and again only
// ever replaces its own connections and never pushes out another host's handshake, the
// phone's among them. Two leave room for a phone whose reconnect overlaps its last try.
inline constexpr std::size_t kMaxHandshakingPerSource = 2;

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
    };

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
        std::uint64_t frames = 0;  // frames begun, so a frame's deadline knows its frame
        QString source;            // the host it connects from
    };

    void listen();
    void accepted(LinkNetwork::ConnectionID connection, const QString& source);
    // Closes a handshake to make room for a newcomer from `source`, when one must go.
    void makeRoomFor(const QString& source);
    Peer* find(LinkNetwork::ConnectionID connection);
    void startHandshake(Peer& peer);
    void writeFrame(const QByteArray& body, LinkNetwork::ConnectionID connection);
    void receiveHeader(Peer& peer);
    void received(LinkNetwork::ConnectionID connection, const QByteArray& bytes);
    void started(LinkNetwork::ConnectionID connection);
    // Starts the deadline of the frame whose first byte just came.
    void frameBegun(Peer& peer);
    void handleFrame(const QByteArray& body, LinkNetwork::ConnectionID connection);
    void authenticate(LinkNetwork::ConnectionID connection);
    void seal(const CompanionMessage& message, Peer& peer);
    void after(double seconds, std::function<void(LinkEndpoint&)> call);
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
    const char* status_ = nullptr;            // the last status published
    std::optional<ServiceAdvertiser::Result> advertisement_;
    // Lets delayed calls see whether the endpoint still exists.
    std::shared_ptr<LinkEndpoint*> self_;
};

} // namespace plomvex
