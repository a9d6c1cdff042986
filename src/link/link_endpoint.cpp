#include "link/link_endpoint.h"

#include <QRandomGenerator>
#include <QtGlobal>

#include <algorithm>
#include <chrono>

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
        [this](LinkNetwork::ConnectionID c, const LinkNetwork::Source& source) { accepted(c, source); },
        [this](LinkNetwork::ConnectionID c, QByteArray bytes) { received(c, bytes); },
        [this](LinkNetwork::ConnectionID c) { started(c); },
        [this](LinkNetwork::ConnectionID c) { drop(c); },
    });
    services_.advertiser.onChange = [this](ServiceAdvertiser::Result now) { advertisementChanged(now); };
}

double LinkEndpoint::monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::size_t LinkEndpoint::randomIndex(std::size_t n)
{
    return std::size_t(QRandomGenerator::global()->bounded(quint32(n)));
}

LinkEndpoint::~LinkEndpoint()
{
    if (sweepCall_)
        services_.delayedCalls.cancel(*sweepCall_);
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

void LinkEndpoint::accepted(LinkNetwork::ConnectionID connection, const LinkNetwork::Source& source)
{
    // One phone at a time: while one is connected, a newcomer is refused at once, and so
    // is one the rules leave no place for, before any salt or key is made for it.
    if (!listening_ || phone_) {
        services_.network.close(connection);
        return;
    }
    const Admission admission = admit(source);
    if (admission == Admission::refused) {
        strike(source);
        services_.network.close(connection);
        return;
    }
    Peer& peer = handshaking_.emplace_back();
    peer.id = connection;
    peer.source = source;
    peer.ownPlace = admission == Admission::ownPlace;
    peer.admittedAt = services_.uptime();
    setDeadline(peer, DeadlineKind::handshake, kHandshakeDeadlineSeconds);
    // An accepted TCP connection is ready at once.
    startHandshake(handshaking_.back());
}

void LinkEndpoint::setPhoneAddresses(const QStringList& addresses)
{
    phoneAddresses_ = addresses.mid(0, qsizetype(kSavedPhoneAddresses));
}

bool LinkEndpoint::inFirstRoundTrip(const Peer& peer, double now) const
{
    return now - peer.admittedAt < kFirstRoundTripSeconds;
}

LinkEndpoint::Admission LinkEndpoint::admit(const LinkNetwork::Source& source)
{
    const double now = services_.uptime();
    // Each saved address of the phone has a place of its own, outside the shared ones and
    // whatever its penalties: nothing from anywhere else can take it. A newcomer from the
    // address takes it over from a holder past its first round trip; with the holder
    // still in it (the phone's own handshake, say) it tries the shared places instead.
    if (phoneAddresses_.contains(source.address)) {
        const auto holder = std::find_if(handshaking_.begin(), handshaking_.end(), [&](const Peer& peer) {
            return peer.ownPlace && peer.source.address == source.address;
        });
        if (holder == handshaking_.end())
            return Admission::ownPlace;
        if (!inFirstRoundTrip(*holder, now)) {
            closeHandshake(std::size_t(holder - handshaking_.begin()));
            return Admission::ownPlace;
        }
    }
    return admitToSharedPlace(source, now) ? Admission::sharedPlace : Admission::refused;
}

bool LinkEndpoint::admitToSharedPlace(const LinkNetwork::Source& source, double now)
{
    const bool addressPenalised = addressStrikes_.penalised(source.address, now);
    const bool networkPenalised = networkStrikes_.penalised(source.network, now);
    std::size_t taken = 0;
    std::size_t ofAddress = 0;
    std::size_t ofNetwork = 0;
    std::vector<std::size_t> movable;        // past their first round trip
    std::vector<std::size_t> movableNetwork; // of those, the newcomer's network's
    for (std::size_t i = 0; i < handshaking_.size(); ++i) {
        const Peer& peer = handshaking_[i];
        if (peer.ownPlace)
            continue;
        ++taken;
        const bool sameNetwork = peer.source.network == source.network;
        ofAddress += peer.source.address == source.address ? 1 : 0;
        ofNetwork += sameNetwork ? 1 : 0;
        if (!inFirstRoundTrip(peer, now)) {
            movable.push_back(i);
            if (sameNetwork)
                movableNetwork.push_back(i);
        }
    }
    if (ofAddress >= (addressPenalised ? kPenalisedShare : kMaxHandshakingPerSource))
        return false;
    const std::size_t networkShare = networkPenalised ? kPenalisedShare : kMaxHandshakingPerNetwork;
    if (ofNetwork >= networkShare) {
        // A new address of a network that holds its share (or more: it was penalised
        // since) competes with its own network, from its second try within the window: a
        // host minting an address for every connection never makes one, a phone trying
        // again does.
        const bool triedBefore = addressStrikes_.strikes(source.address, now) > 0;
        if (addressPenalised || !triedBefore || movableNetwork.empty())
            return false;
        shedOneOf(movableNetwork);
        return true;
    }
    const bool newcomerPenalised = addressPenalised || networkPenalised;
    if (taken < kMaxHandshakingConnections) {
        if (!newcomerPenalised || taken < kRandomRefusalFrom)
            return true;
        const std::size_t span = kMaxHandshakingConnections - kRandomRefusalFrom + 1;
        return services_.pick(span) % span >= taken - kRandomRefusalFrom + 1;
    }
    // No place is free. A penalised newcomer never makes room for itself: were it to, a
    // flood would keep every place in its first round trip and the phone out.
    if (newcomerPenalised || movable.empty())
        return false;
    shedOneOf(movable);
    return true;
}

void LinkEndpoint::shedOneOf(const std::vector<std::size_t>& among)
{
    QHash<QString, std::size_t> perAddress;
    for (const Peer& peer : handshaking_)
        if (!peer.ownPlace)
            ++perAddress[peer.source.address];
    std::size_t most = 0;
    for (const std::size_t i : among)
        most = std::max(most, perAddress.value(handshaking_[i].source.address));
    std::vector<std::size_t> busiest;
    for (const std::size_t i : among)
        if (perAddress.value(handshaking_[i].source.address) == most)
            busiest.push_back(i);
    if (busiest.empty())
        return;
    closeHandshake(busiest[services_.pick(busiest.size()) % busiest.size()]);
}

void LinkEndpoint::strike(const LinkNetwork::Source& source)
{
    const double now = services_.uptime();
    addressStrikes_.strike(source.address, now);
    if (source.network != source.address)
        networkStrikes_.strike(source.network, now);
}

void LinkEndpoint::closeHandshake(std::size_t index, bool struck)
{
    Peer& peer = handshaking_[index];
    if (struck)
        strike(peer.source);
    const LinkNetwork::ConnectionID closed = peer.id;
    clearDeadlines(peer);
    handshaking_.erase(handshaking_.begin() + std::ptrdiff_t(index));
    services_.network.close(closed);
}

void LinkEndpoint::setDeadline(Peer& peer, DeadlineKind kind, double seconds)
{
    clearDeadline(peer, kind);
    const double at = services_.uptime() + seconds;
    deadlines_.insert({at, peer.id, kind});
    (kind == DeadlineKind::handshake ? peer.handshakeDue : peer.frameDue) = at;
    armSweep();
}

void LinkEndpoint::clearDeadline(Peer& peer, DeadlineKind kind)
{
    std::optional<double>& due = kind == DeadlineKind::handshake ? peer.handshakeDue : peer.frameDue;
    if (!due)
        return;
    deadlines_.erase({*due, peer.id, kind});
    due.reset();
    // A sweep armed for a deadline that went stays armed: it finds nothing and arms for
    // the next. Only with none left is it called off, so nothing waits for nothing.
    if (deadlines_.empty())
        armSweep();
}

void LinkEndpoint::clearDeadlines(Peer& peer)
{
    clearDeadline(peer, DeadlineKind::handshake);
    clearDeadline(peer, DeadlineKind::frame);
}

void LinkEndpoint::armSweep()
{
    if (deadlines_.empty()) {
        if (sweepCall_)
            services_.delayedCalls.cancel(*sweepCall_);
        sweepCall_.reset();
        return;
    }
    const double earliest = deadlines_.begin()->at;
    if (sweepCall_ && sweepAt_ <= earliest)
        return;
    if (sweepCall_)
        services_.delayedCalls.cancel(*sweepCall_);
    sweepAt_ = earliest;
    // Cancelled by the destructor, so it never outlives the endpoint.
    sweepCall_ = services_.delayedCalls.schedule(std::max(0.0, earliest - services_.uptime()), [this] { sweep(); });
}

void LinkEndpoint::sweep()
{
    sweepCall_.reset();
    const double now = services_.uptime();
    while (!deadlines_.empty() && deadlines_.begin()->at <= now) {
        const Deadline due = *deadlines_.begin();
        deadlines_.erase(deadlines_.begin());
        if (Peer* peer = find(due.connection)) {
            (due.kind == DeadlineKind::handshake ? peer->handshakeDue : peer->frameDue).reset();
            drop(due.connection);
        }
    }
    armSweep();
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
    clearDeadline(peer, DeadlineKind::frame);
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
        // Before the phone proves the pairing, the one frame it may send is its handshake.
        const bool proven = phone_ && phone_->id == connection;
        const qsizetype limit = proven ? kMaxFrameBody : kMaxFirstFrameBody;
        if (length == 0 || length > std::uint32_t(limit)) {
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
    setDeadline(peer, DeadlineKind::frame, kFrameDeadlineSeconds);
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
    clearDeadline(*phone_, DeadlineKind::handshake);
    phone_->ownPlace = false;
    rememberPhoneAddress(phone_->source);
    // The phone has proved the pairing: the others still handshaking are let go.
    while (!handshaking_.empty())
        closeHandshake(handshaking_.size() - 1, false);
    seal(message::Handshake {}, *phone_);
    publishStatus(kLinkConnected, true);
}

void LinkEndpoint::rememberPhoneAddress(const LinkNetwork::Source& source)
{
    // The phone is in: the strikes of its address and its network may have been its own
    // tries, and would hold up its next try from a new address of that network.
    addressStrikes_.forget(source.address);
    networkStrikes_.forget(source.network);
    const QString& address = source.address;
    if (!phoneAddresses_.isEmpty() && phoneAddresses_.front() == address)
        return;
    phoneAddresses_.removeAll(address);
    phoneAddresses_.prepend(address);
    phoneAddresses_ = phoneAddresses_.mid(0, qsizetype(kSavedPhoneAddresses));
    if (phoneAddressesChanged)
        phoneAddressesChanged(phoneAddresses_);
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
        clearDeadlines(*phone_);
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
    closeHandshake(std::size_t(it - handshaking_.begin()));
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
    deadlines_.clear();
    armSweep();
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
