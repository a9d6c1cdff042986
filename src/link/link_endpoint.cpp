#include "link/link_endpoint.h"

#include <QtGlobal>

namespace plomvex {

namespace {

constexpr qsizetype kHeaderBytes = 4;

QByteArray frameHeader(qsizetype length)
{
    const auto n = std::uint32_t(length);
    QByteArray header(kHeaderBytes, '\0');
    header[0] = char((n >> 24) & 0xff);
    header[1] = char((n >> 16) & 0xff);
    header[2] = char((n >> 8) & 0xff);
    header[3] = char(n & 0xff);
    return header;
}

std::uint32_t headerLength(const QByteArray& header)
{
    const auto* b = reinterpret_cast<const unsigned char*>(header.constData());
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

} // namespace

LinkEndpoint::LinkEndpoint(Services services)
    : services_(std::move(services)), self_(std::make_shared<LinkEndpoint*>(this))
{
    services_.network.setEvents({
        [this](LinkNetwork::ConnectionID c) { accepted(c); },
        [this](LinkNetwork::ConnectionID c, QByteArray bytes) { received(c, bytes); },
        [this](LinkNetwork::ConnectionID c) { drop(c); },
    });
}

LinkEndpoint::~LinkEndpoint()
{
    services_.network.setEvents({});
    *self_ = nullptr;
}

void LinkEndpoint::begin(const QByteArray& secret)
{
    reset();
    if (secret.size() != kLinkKeyBytes)
        return;
    secret_ = secret;
    listen();
}

void LinkEndpoint::reset()
{
    secret_.reset();
    if (listening_) {
        services_.advertiser.withdraw();
        services_.network.stopListening();
        listening_ = false;
        port_.reset();
    }
    closeConnection();
    publishStatus(kLinkDisconnected, false);
}

void LinkEndpoint::listen()
{
    port_ = services_.network.listen(services_.port);
    if (!port_) {
        publishStatus(kLinkCouldNotOpen, false);
        return;
    }
    listening_ = true;
    // A phone without service discovery needs the port: the log is one place to find it.
    qInfo("Phone link listening on TCP port %u", unsigned(*port_));
    switch (services_.advertiser.advertise(QString::fromLatin1(kLinkServiceType), *port_)) {
    case ServiceAdvertiser::Result::advertised:
        publishStatus(kLinkWaiting, false);
        break;
    case ServiceAdvertiser::Result::denied:
        publishStatus(kLinkAccessDenied, false);
        break;
    case ServiceAdvertiser::Result::unavailable:
        // The listener still takes a phone given the address directly.
        publishStatus(kLinkUnavailable, false);
        break;
    }
}

void LinkEndpoint::accepted(LinkNetwork::ConnectionID connection)
{
    // One phone at a time: a second one, connected or still handshaking, is refused at once.
    if (!listening_ || connection_) {
        services_.network.close(connection);
        return;
    }
    adopt(connection);
}

void LinkEndpoint::adopt(LinkNetwork::ConnectionID connection)
{
    connection_ = connection;
    sent_ = 0;
    received_ = 0;
    authenticated_ = false;
    sender_.reset();
    receiver_.reset();
    std::weak_ptr<LinkEndpoint*> weak = self_;
    services_.delayedCalls.after(kHandshakeDeadlineSeconds, [weak, connection] {
        const std::shared_ptr<LinkEndpoint*> self = weak.lock();
        if (!self || !*self)
            return;
        LinkEndpoint& endpoint = **self;
        if (endpoint.connection_ == connection && !endpoint.authenticated_)
            endpoint.drop(connection);
    });
    // An accepted TCP connection is ready at once.
    startHandshake(connection);
}

void LinkEndpoint::startHandshake(LinkNetwork::ConnectionID connection)
{
    const std::optional<QByteArray> salt = services_.random ? services_.random() : std::nullopt;
    if (!salt || !deriveKeys(*salt)) {
        drop(connection);
        return;
    }
    writeFrame(*salt, connection);
    receiveHeader(connection);
}

bool LinkEndpoint::deriveKeys(const QByteArray& salt)
{
    if (salt.size() != kLinkKeyBytes || !secret_)
        return false;
    std::optional<QByteArray> toPhone = deriveLinkKey(kDesktopToPhoneLabel, *secret_, salt);
    std::optional<QByteArray> fromPhone = deriveLinkKey(kPhoneToDesktopLabel, *secret_, salt);
    if (!toPhone || !fromPhone)
        return false;
    sender_ = std::move(toPhone);
    receiver_ = std::move(fromPhone);
    return true;
}

void LinkEndpoint::writeFrame(const QByteArray& body, LinkNetwork::ConnectionID connection)
{
    services_.network.write(connection, frameHeader(body.size()) + body);
}

void LinkEndpoint::receiveHeader(LinkNetwork::ConnectionID connection)
{
    expectingHeader_ = true;
    expected_ = kHeaderBytes;
    services_.network.receive(connection, kHeaderBytes);
}

void LinkEndpoint::received(LinkNetwork::ConnectionID connection, const QByteArray& bytes)
{
    if (connection_ != connection)
        return;
    if (bytes.size() != expected_) {
        drop(connection);
        return;
    }
    if (expectingHeader_) {
        const std::uint32_t length = headerLength(bytes);
        if (length == 0 || length > std::uint32_t(kMaxFrameBody)) {
            drop(connection);
            return;
        }
        expectingHeader_ = false;
        expected_ = qsizetype(length);
        services_.network.receive(connection, expected_);
        return;
    }
    handleFrame(bytes, connection);
    if (connection_ == connection)
        receiveHeader(connection);
}

void LinkEndpoint::handleFrame(const QByteArray& body, LinkNetwork::ConnectionID connection)
{
    // The desktop derives its keys before it reads, so a sound connection always has them.
    if (!receiver_) {
        drop(connection);
        return;
    }
    const std::optional<QByteArray> plaintext = openBox(*receiver_, body, counterData(received_ + 1));
    if (!plaintext) {
        drop(connection);
        return;
    }
    Outcome<CompanionMessage> message = decodeCompanionMessage(*plaintext);
    if (!message) {
        drop(connection);
        return;
    }
    ++received_;
    const bool handshake = std::holds_alternative<message::Handshake>(message.value());
    if (authenticated_) {
        if (handshake) {
            drop(connection);
            return;
        }
        if (deliver)
            deliver(message.value());
        return;
    }
    if (!handshake) {
        drop(connection);
        return;
    }
    authenticated_ = true;
    seal(message::Handshake {}, connection);
    publishStatus(kLinkConnected, true);
}

void LinkEndpoint::send(const CompanionMessage& message)
{
    if (authenticated_ && connection_)
        seal(message, *connection_);
}

void LinkEndpoint::seal(const CompanionMessage& message, LinkNetwork::ConnectionID connection)
{
    if (!sender_)
        return;
    const Outcome<QByteArray> json = encodeCompanionMessage(message);
    if (!json)
        return;
    const std::optional<QByteArray> box = sealBox(*sender_, json.value(), counterData(sent_ + 1));
    if (!box || box->size() > kMaxFrameBody)
        return;
    ++sent_;
    writeFrame(*box, connection);
}

void LinkEndpoint::drop(LinkNetwork::ConnectionID connection)
{
    if (connection_ != connection)
        return;
    closeConnection();
    publishStatus(kLinkWaiting, false);
}

void LinkEndpoint::closeConnection()
{
    const std::optional<LinkNetwork::ConnectionID> current = connection_;
    connection_.reset();
    authenticated_ = false;
    sender_.reset();
    receiver_.reset();
    if (current)
        services_.network.close(*current);
}

void LinkEndpoint::publishStatus(const char* status, bool connected)
{
    if (publish)
        publish(QString::fromUtf8(status), connected);
}

} // namespace plomvex
