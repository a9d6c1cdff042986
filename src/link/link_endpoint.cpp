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

std::size_t handshakePlacesWithin(std::size_t openFiles)
{
    const std::size_t room = openFiles > kOpenFilesForTheProgram ? openFiles - kOpenFilesForTheProgram : 0;
    const std::size_t places = std::min(kMaxHandshakingConnections, std::max(kFewestHandshakingConnections, room));
    if (places < kMaxHandshakingConnections)
        qWarning("Phone link: the open-file limit (%zu) leaves room for %zu handshakes at once, not %zu", openFiles,
                 places, kMaxHandshakingConnections);
    return places;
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
    // The network's room is known once it listens: the open-file limit is raised then.
    const std::optional<std::size_t> openFiles = services_.network.openFileLimit();
    places_ = openFiles ? std::min(services_.places, handshakePlacesWithin(*openFiles)) : services_.places;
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
    for (const auto& [id, peer] : handshaking_)
        held += keys(peer);
    return held;
}

LinkEndpoint::Peer* LinkEndpoint::find(LinkNetwork::ConnectionID connection)
{
    if (phone_ && phone_->id == connection)
        return &*phone_;
    const auto found = handshaking_.find(connection);
    return found == handshaking_.end() ? nullptr : &found->second;
}

void LinkEndpoint::accepted(LinkNetwork::ConnectionID connection, const LinkNetwork::Source& source)
{
    // One phone at a time: while one is connected, a newcomer is refused at once, before
    // any salt or key is made for it.
    if (!listening_ || phone_) {
        services_.network.close(connection);
        return;
    }
    Peer& peer = handshaking_[connection];
    peer.id = connection;
    peer.source = source;
    // Each saved address of the phone has a place of its own, outside the shared ones:
    // the latest newcomer from the address holds it, and nothing from anywhere else can
    // take it. The one it finds there is not closed but moves to the shared places, so a
    // stranger at the address holding it costs the phone nothing.
    const bool saved = phoneAddresses_.contains(source.address);
    if (saved) {
        if (const auto holder = ownPlaces_.constFind(source.address); holder != ownPlaces_.cend())
            moveToSharedPlace(handshaking_.at(*holder));
        ownPlaces_.insert(source.address, connection);
        peer.ownPlace = true;
    } else {
        enterSharedPlace(peer);
    }
    makeRoom(saved ? std::nullopt : std::optional(connection));
    setDeadline(peer, DeadlineKind::handshake, kHandshakeDeadlineSeconds);
    // An accepted TCP connection is ready at once.
    startHandshake(peer);
}

void LinkEndpoint::setPhoneAddresses(const QStringList& addresses)
{
    phoneAddresses_.clear();
    for (const QString& text : addresses) {
        const QString address = services_.network.canonicalAddress(text);
        if (!address.isEmpty() && !phoneAddresses_.contains(address)
            && std::size_t(phoneAddresses_.size()) < kSavedPhoneAddresses)
            phoneAddresses_.append(address);
    }
    // A holder whose address is no longer saved shares the places like anyone.
    std::vector<LinkNetwork::ConnectionID> unsaved;
    for (auto it = ownPlaces_.cbegin(); it != ownPlaces_.cend(); ++it)
        if (!phoneAddresses_.contains(it.key()))
            unsaved.push_back(it.value());
    for (const LinkNetwork::ConnectionID id : unsaved)
        moveToSharedPlace(handshaking_.at(id));
    if (!unsaved.empty())
        makeRoom(std::nullopt);
}

void LinkEndpoint::enterSharedPlace(Peer& peer)
{
    const LinkNetwork::Source& source = peer.source;
    sites_.add(source.site);
    networksOfSite_[source.site].add(source.network);
    addressesOfNetwork_[source.network].add(source.address);
    std::vector<LinkNetwork::ConnectionID>& ofAddress = handshakesOfAddress_[source.address];
    peer.slot = ofAddress.size();
    ofAddress.push_back(peer.id);
    ++shared_;
}

void LinkEndpoint::leaveSharedPlace(const Peer& peer)
{
    const LinkNetwork::Source& source = peer.source;
    const auto ofAddress = handshakesOfAddress_.find(source.address);
    // The last of the address's handshakes fills the gap, so leaving costs the same
    // wherever it stands.
    if (peer.slot + 1 != ofAddress->size()) {
        const LinkNetwork::ConnectionID moved = ofAddress->back();
        (*ofAddress)[peer.slot] = moved;
        handshaking_.at(moved).slot = peer.slot;
    }
    ofAddress->pop_back();
    if (ofAddress->empty())
        handshakesOfAddress_.erase(ofAddress);
    const auto forget = [](QHash<QString, BusiestKeys>& within, const QString& key, const QString& member) {
        const auto found = within.find(key);
        found->remove(member);
        if (found->empty())
            within.erase(found);
    };
    forget(addressesOfNetwork_, source.network, source.address);
    forget(networksOfSite_, source.site, source.network);
    sites_.remove(source.site);
    --shared_;
}

void LinkEndpoint::moveToSharedPlace(Peer& peer)
{
    const auto holder = ownPlaces_.find(peer.source.address);
    if (holder != ownPlaces_.end() && *holder == peer.id)
        ownPlaces_.erase(holder);
    peer.ownPlace = false;
    enterSharedPlace(peer);
}

void LinkEndpoint::makeRoom(std::optional<LinkNetwork::ConnectionID> newcomer)
{
    const Peer* kept = newcomer ? find(*newcomer) : nullptr;
    while (shared_ > places_) {
        const std::optional<LinkNetwork::ConnectionID> busiest = busiestHandshake(kept);
        if (!busiest)
            return;
        closeHandshake(*busiest);
    }
}

std::optional<LinkNetwork::ConnectionID> LinkEndpoint::busiestHandshake(const Peer* newcomer) const
{
    // Fair queueing over sources: the busiest site gives way, within it its busiest
    // network, within that its busiest address; among equals chance decides, so no
    // handshake can be aimed at and none is safe for being first or last.
    const auto& pick = services_.pick;
    const auto besides = [newcomer](const QString LinkNetwork::Source::*part) {
        return newcomer ? newcomer->source.*part : QString();
    };
    const std::optional<QString> site = sites_.busiest(pick, besides(&LinkNetwork::Source::site));
    if (!site)
        return std::nullopt;
    const std::optional<QString> network =
        networksOfSite_.constFind(*site)->busiest(pick, besides(&LinkNetwork::Source::network));
    if (!network)
        return std::nullopt;
    const std::optional<QString> address =
        addressesOfNetwork_.constFind(*network)->busiest(pick, besides(&LinkNetwork::Source::address));
    if (!address)
        return std::nullopt;
    const std::vector<LinkNetwork::ConnectionID>& ofAddress = *handshakesOfAddress_.constFind(*address);
    const bool newcomerThere = newcomer && newcomer->source.address == *address;
    const std::size_t choices = ofAddress.size() - (newcomerThere ? 1 : 0);
    if (choices == 0)
        return std::nullopt;
    std::size_t index = pick(choices) % choices;
    if (newcomerThere && index >= newcomer->slot)
        ++index;
    return ofAddress[index];
}

void LinkEndpoint::closeHandshake(LinkNetwork::ConnectionID connection)
{
    const auto found = handshaking_.find(connection);
    if (found == handshaking_.end())
        return;
    Peer& peer = found->second;
    if (peer.ownPlace)
        ownPlaces_.remove(peer.source.address);
    else
        leaveSharedPlace(peer);
    clearDeadlines(peer);
    handshaking_.erase(found);
    services_.network.close(connection);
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
    std::optional<QByteArray> salt = services_.random ? services_.random() : std::nullopt;
    if (!salt || salt->size() != kLinkKeyBytes || !secret_) {
        drop(peer.id);
        return;
    }
    writeFrame(*salt, peer.id);
    // The keys wait for the first frame: most of a flood never sends one, and a
    // connection that does not speak costs no derivation and holds no key.
    peer.salt = std::move(*salt);
    receiveHeader(peer);
}

bool LinkEndpoint::deriveKeys(Peer& peer)
{
    if (peer.receiver)
        return true;
    if (!peer.salt || !secret_)
        return false;
    const QByteArray secret = secret_->view();
    peer.sender = deriveLinkKey(kDesktopToPhoneLabel, secret, *peer.salt);
    peer.receiver = deriveLinkKey(kPhoneToDesktopLabel, secret, *peer.salt);
    peer.salt.reset();
    return peer.sender && peer.receiver;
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
    if (!deriveKeys(peer)) {
        drop(connection);
        return;
    }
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
    Peer& proven = handshaking_.at(connection);
    if (proven.ownPlace)
        ownPlaces_.remove(proven.source.address);
    else
        leaveSharedPlace(proven);
    phone_ = std::move(proven);
    handshaking_.erase(connection);
    clearDeadline(*phone_, DeadlineKind::handshake);
    phone_->ownPlace = false;
    rememberPhoneAddress(phone_->source);
    // The phone has proved the pairing: the others still handshaking are let go.
    closeHandshakes();
    seal(message::Handshake {}, *phone_);
    publishStatus(kLinkConnected, true);
}

void LinkEndpoint::rememberPhoneAddress(const LinkNetwork::Source& source)
{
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
    if (!handshaking_.contains(connection))
        return;
    closeHandshake(connection);
    // Strangers come and go without the status changing each time.
    if (status_ != idleStatus())
        publishStatus(idleStatus(), false);
}

void LinkEndpoint::closeHandshakes()
{
    std::vector<LinkNetwork::ConnectionID> open;
    open.reserve(handshaking_.size());
    for (const auto& [id, peer] : handshaking_)
        open.push_back(id);
    for (const LinkNetwork::ConnectionID id : open)
        closeHandshake(id);
}

void LinkEndpoint::closeAll()
{
    closeHandshakes();
    if (phone_) {
        const LinkNetwork::ConnectionID id = phone_->id;
        clearDeadlines(*phone_);
        phone_.reset();
        services_.network.close(id);
    }
}

void LinkEndpoint::publishStatus(const char* status, bool connected)
{
    status_ = status;
    if (publish)
        publish(QString::fromUtf8(status), connected);
}

} // namespace plomvex
