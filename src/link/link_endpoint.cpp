#include "link/link_endpoint.h"

#include <QtGlobal>

#include <algorithm>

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
        [this](LinkNetwork::ConnectionID c, const QString& source) { accepted(c, source); },
        [this](LinkNetwork::ConnectionID c, QByteArray bytes) { received(c, bytes); },
        [this](LinkNetwork::ConnectionID c) { started(c); },
        [this](LinkNetwork::ConnectionID c) { drop(c); },
    });
    services_.advertiser.onChange = [this](ServiceAdvertiser::Result now) { advertisementChanged(now); };
}

LinkEndpoint::~LinkEndpoint()
{
    services_.network.setEvents({});
    services_.advertiser.onChange = nullptr;
    *self_ = nullptr;
}

void LinkEndpoint::begin(LinkKey secret)
{
    reset();
    secret_ = std::move(secret);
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
        advertisement_.reset();
    }
    closeAll();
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
    advertisement_ = services_.advertiser.advertise(QString::fromLatin1(kLinkServiceType), *port_);
    publishStatus(idleStatus(), false);
}

const char* LinkEndpoint::idleStatus() const
{
    switch (advertisement_.value_or(ServiceAdvertiser::Result::unavailable)) {
    case ServiceAdvertiser::Result::advertised:
        return kLinkWaiting;
    case ServiceAdvertiser::Result::denied:
        return kLinkAccessDenied;
    case ServiceAdvertiser::Result::unavailable:
        break;
    }
    // The listener still takes a phone given the address directly.
    return kLinkUnavailable;
}

void LinkEndpoint::advertisementChanged(ServiceAdvertiser::Result now)
{
    if (!listening_)
        return;
    advertisement_ = now;
    // A connected phone keeps "Connected"; the next drop shows what holds then.
    if (!phone_)
        publishStatus(idleStatus(), false);
}

std::optional<LinkNetwork::ConnectionID> LinkEndpoint::connection() const
{
    return phone_ ? std::optional(phone_->id) : std::nullopt;
}

int LinkEndpoint::keysHeld() const
{
    const auto keys = [](const Peer& peer) { return int(peer.sender.has_value()) + int(peer.receiver.has_value()); };
    int held = int(secret_.has_value()) + (phone_ ? keys(*phone_) : 0);
    for (const Peer& peer : handshaking_)
        held += keys(peer);
    return held;
}

LinkEndpoint::Peer* LinkEndpoint::find(LinkNetwork::ConnectionID connection)
{
    if (phone_ && phone_->id == connection)
        return &*phone_;
    for (Peer& peer : handshaking_)
        if (peer.id == connection)
            return &peer;
    return nullptr;
}

void LinkEndpoint::after(double seconds, std::function<void(LinkEndpoint&)> call)
{
    std::weak_ptr<LinkEndpoint*> weak = self_;
    services_.delayedCalls.after(seconds, [weak, call = std::move(call)] {
        const std::shared_ptr<LinkEndpoint*> self = weak.lock();
        if (self && *self)
            call(**self);
    });
}

void LinkEndpoint::accepted(LinkNetwork::ConnectionID connection, const QString& source)
{
    // One phone at a time: while one is connected, a newcomer is refused at once.
    if (!listening_ || phone_) {
        services_.network.close(connection);
        return;
    }
    makeRoomFor(source);
    Peer& peer = handshaking_.emplace_back();
    peer.id = connection;
    peer.source = source;
    after(kHandshakeDeadlineSeconds, [connection](LinkEndpoint& endpoint) {
        if (!endpoint.phone_ || endpoint.phone_->id != connection)
            endpoint.drop(connection);
    });
    // An accepted TCP connection is ready at once.
    startHandshake(handshaking_.back());
}

void LinkEndpoint::makeRoomFor(const QString& source)
{
    const auto countFrom = [this](const QString& from) {
        return std::size_t(std::count_if(handshaking_.begin(), handshaking_.end(),
                                         [&from](const Peer& peer) { return peer.source == from; }));
    };
    // The newcomer counts for its own source, which gives way first among equals: a host
    // that keeps connecting pushes out only its own connections.
    const std::size_t own = countFrom(source) + 1;
    const bool overOwn = own > kMaxHandshakingPerSource;
    if (!overOwn && handshaking_.size() < kMaxHandshakingConnections)
        return;
    QString busiest = source;
    std::size_t most = own;
    if (!overOwn) {
        for (const Peer& peer : handshaking_) { // oldest first: among equals the oldest goes
            const std::size_t count = countFrom(peer.source);
            if (count > most) {
                busiest = peer.source;
                most = count;
            }
        }
    }
    const auto it = std::find_if(handshaking_.begin(), handshaking_.end(),
                                 [&busiest](const Peer& peer) { return peer.source == busiest; });
    // With every place taken by other hosts, one connection each, the oldest goes.
    const auto gone = it != handshaking_.end() ? it : handshaking_.begin();
    const LinkNetwork::ConnectionID closed = gone->id;
    handshaking_.erase(gone);
    services_.network.close(closed);
}

void LinkEndpoint::startHandshake(Peer& peer)
{
    const std::optional<QByteArray> salt = services_.random ? services_.random() : std::nullopt;
    if (salt && salt->size() == kLinkKeyBytes && secret_) {
        const QByteArray secret = secret_->view();
        peer.sender = deriveLinkKey(kDesktopToPhoneLabel, secret, *salt);
        peer.receiver = deriveLinkKey(kPhoneToDesktopLabel, secret, *salt);
    }
    if (!peer.sender || !peer.receiver) {
        drop(peer.id);
        return;
    }
    writeFrame(*salt, peer.id);
    receiveHeader(peer);
}

void LinkEndpoint::writeFrame(const QByteArray& body, LinkNetwork::ConnectionID connection)
{
    services_.network.write(connection, frameHeader(body.size()) + body);
}

void LinkEndpoint::receiveHeader(Peer& peer)
{
    peer.inFrame = false;
    peer.expectingHeader = true;
    peer.expected = kHeaderBytes;
    services_.network.receive(peer.id, kHeaderBytes);
}

void LinkEndpoint::received(LinkNetwork::ConnectionID connection, const QByteArray& bytes)
{
    Peer* peer = find(connection);
    if (!peer)
        return;
    if (bytes.size() != peer->expected) {
        drop(connection);
        return;
    }
    if (peer->expectingHeader) {
        const std::uint32_t length = headerLength(bytes);
        if (length == 0 || length > std::uint32_t(kMaxFrameBody)) {
            drop(connection);
            return;
        }
        peer->expectingHeader = false;
        peer->expected = qsizetype(length);
        frameBegun(*peer); // when the header came whole
        services_.network.receive(connection, peer->expected);
        return;
    }
    handleFrame(bytes, connection);
    // The frame may have dropped the connection, or made it the phone.
    if (Peer* still = find(connection))
        receiveHeader(*still);
}

void LinkEndpoint::started(LinkNetwork::ConnectionID connection)
{
    if (Peer* peer = find(connection); peer && peer->expectingHeader)
        frameBegun(*peer);
}

void LinkEndpoint::frameBegun(Peer& peer)
{
    if (peer.inFrame)
        return;
    // A peer that is alive but sends a frame a byte at a time, or a part of a header and
    // then nothing, would otherwise hold the phone's place for good.
    peer.inFrame = true;
    const std::uint64_t frame = ++peer.frames;
    after(kFrameDeadlineSeconds, [connection = peer.id, frame](LinkEndpoint& endpoint) {
        const Peer* late = endpoint.find(connection);
        if (late && late->inFrame && late->frames == frame)
            endpoint.drop(connection);
    });
}

void LinkEndpoint::handleFrame(const QByteArray& body, LinkNetwork::ConnectionID connection)
{
    Peer& peer = *find(connection);
    const std::optional<QByteArray> plaintext = openBox(*peer.receiver, body, counterData(peer.received + 1));
    if (!plaintext) {
        drop(connection);
        return;
    }
    Outcome<CompanionMessage> message = decodeCompanionMessage(*plaintext);
    if (!message) {
        drop(connection);
        return;
    }
    ++peer.received;
    const bool handshake = std::holds_alternative<message::Handshake>(message.value());
    if (phone_ && phone_->id == connection) {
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
    authenticate(connection);
}

void LinkEndpoint::authenticate(LinkNetwork::ConnectionID connection)
{
    const auto it = std::find_if(handshaking_.begin(), handshaking_.end(),
                                 [connection](const Peer& peer) { return peer.id == connection; });
    phone_ = std::move(*it);
    handshaking_.erase(it);
    // The phone has proved the pairing: the others still handshaking are let go.
    for (const Peer& other : handshaking_)
        services_.network.close(other.id);
    handshaking_.clear();
    seal(message::Handshake {}, *phone_);
    publishStatus(kLinkConnected, true);
}

void LinkEndpoint::send(const CompanionMessage& message)
{
    if (phone_)
        seal(message, *phone_);
}

void LinkEndpoint::seal(const CompanionMessage& message, Peer& peer)
{
    const Outcome<QByteArray> json = encodeCompanionMessage(message);
    if (!json)
        return;
    const std::optional<QByteArray> box = sealBox(*peer.sender, json.value(), counterData(peer.sent + 1));
    if (!box || box->size() > kMaxFrameBody)
        return;
    ++peer.sent;
    writeFrame(*box, peer.id);
}

void LinkEndpoint::drop(LinkNetwork::ConnectionID connection)
{
    if (phone_ && phone_->id == connection) {
        phone_.reset();
        services_.network.close(connection);
        // Back to listening, and to what the advertisement says: a phone that browses
        // finds nothing while it has failed.
        publishStatus(idleStatus(), false);
        return;
    }
    const auto it = std::find_if(handshaking_.begin(), handshaking_.end(),
                                 [connection](const Peer& peer) { return peer.id == connection; });
    if (it == handshaking_.end())
        return;
    handshaking_.erase(it);
    services_.network.close(connection);
    // Strangers come and go without the status changing each time.
    if (status_ != idleStatus())
        publishStatus(idleStatus(), false);
}

void LinkEndpoint::closeAll()
{
    std::vector<LinkNetwork::ConnectionID> open;
    if (phone_)
        open.push_back(phone_->id);
    for (const Peer& peer : handshaking_)
        open.push_back(peer.id);
    phone_.reset();
    handshaking_.clear();
    for (const LinkNetwork::ConnectionID connection : open)
        services_.network.close(connection);
}

void LinkEndpoint::publishStatus(const char* status, bool connected)
{
    status_ = status;
    if (publish)
        publish(QString::fromUtf8(status), connected);
}

} // namespace plomvex
