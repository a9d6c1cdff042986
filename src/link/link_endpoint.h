#pragma once

#include "link/companion_message.h"
#include "link/link_crypto.h"
#include "platform/delayed_calls.h"
#include "platform/link_network.h"
#include "platform/service_advertiser.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace plomvex {

// Status texts of the link, as the link view shows them.
inline constexpr const char* kLinkDisconnected = "Disconnected";
inline constexpr const char* kLinkCouldNotOpen = "Couldn’t open the local connection";
inline constexpr const char* kLinkWaiting = "Waiting for iPhone";
inline constexpr const char* kLinkAccessDenied = "Allow Local Network access in Settings";
inline constexpr const char* kLinkUnavailable = "Local connection unavailable";
inline constexpr const char* kLinkConnected = "Connected";

// The DNS-SD service type the phone browses for.
inline constexpr const char* kLinkServiceType = "_plomvex-link._tcp";

// Limits a peer cannot exceed.
inline constexpr qsizetype kMaxFrameBody = 2'000'000;      // bytes of one frame, both ways
inline constexpr double kHandshakeDeadlineSeconds = 5.0;   // from accepting to the phone's handshake

// The desktop's side of the phone link: listens, takes one phone at a time, sends the
// salt, checks the phone's sealed handshake, then seals and opens every message with a
// counter per direction. Every fault drops the whole connection and the next phone may
// connect at once. Runs on the link's own thread; `publish` and `deliver` are called
// there too and the owner carries them to the main thread.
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

    // Starts listening with the 32-byte pairing secret, after a reset.
    void begin(const QByteArray& secret);
    // Stops listening and drops the phone.
    void reset();
    // Seals and sends a message to an authenticated phone; otherwise it is discarded.
    void send(const CompanionMessage& message);

    // State, for tests.
    std::optional<LinkNetwork::ConnectionID> connection() const { return connection_; }
    bool authenticated() const { return authenticated_; }
    std::uint64_t sentCount() const { return sent_; }
    std::uint64_t receivedCount() const { return received_; }
    std::optional<std::uint16_t> port() const { return port_; }

private:
    void listen();
    void accepted(LinkNetwork::ConnectionID connection);
    void adopt(LinkNetwork::ConnectionID connection);
    void startHandshake(LinkNetwork::ConnectionID connection);
    bool deriveKeys(const QByteArray& salt);
    void writeFrame(const QByteArray& body, LinkNetwork::ConnectionID connection);
    void receiveHeader(LinkNetwork::ConnectionID connection);
    void received(LinkNetwork::ConnectionID connection, const QByteArray& bytes);
    void handleFrame(const QByteArray& body, LinkNetwork::ConnectionID connection);
    void seal(const CompanionMessage& message, LinkNetwork::ConnectionID connection);
    void drop(LinkNetwork::ConnectionID connection);
    void closeConnection();
    void publishStatus(const char* status, bool connected);

    Services services_;
    std::optional<QByteArray> secret_;
    bool listening_ = false;
    std::optional<std::uint16_t> port_;
    std::optional<LinkNetwork::ConnectionID> connection_;
    std::optional<QByteArray> sender_;
    std::optional<QByteArray> receiver_;
    std::uint64_t sent_ = 0;
    std::uint64_t received_ = 0;
    bool authenticated_ = false;
    // The length asked for on the current connection, and whether it is a header.
    qsizetype expected_ = 0;
    bool expectingHeader_ = true;
    // Lets delayed calls see whether the endpoint still exists.
    std::shared_ptr<LinkEndpoint*> self_;
};

} // namespace plomvex
