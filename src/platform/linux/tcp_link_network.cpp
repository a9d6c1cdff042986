#include "platform/linux/tcp_link_network.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>

namespace plomvex {

namespace {

// Bytes Qt may hold per socket before it stops reading from the kernel.
constexpr qint64 kSocketReadChunk = 64 * 1024;
// Unsent bytes a peer may leave waiting: two of the largest frames.
constexpr qint64 kMaxUnsentBytes = 2 * (2'000'000 + 4);
// Liveness of an accepted connection: probes after 5 s of silence, every 5 s, and
// unacknowledged data for at most 15 s.
constexpr int kKeepAliveIdleSeconds = 5;
constexpr int kKeepAliveIntervalSeconds = 5;
constexpr int kKeepAliveProbes = 2;
constexpr unsigned kUserTimeoutMs = 15'000;

void setLiveness(QTcpSocket& socket)
{
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const int fd = int(socket.socketDescriptor());
    if (fd < 0)
        return;
    const int idle = kKeepAliveIdleSeconds;
    const int interval = kKeepAliveIntervalSeconds;
    const int probes = kKeepAliveProbes;
    const unsigned timeout = kUserTimeoutMs;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeout, sizeof timeout);
}

// Bytes of an IPv6 address that name its network, and its site (a /48, what one customer
// is usually given); the rest a host, or a site's router, picks itself.
constexpr int kIpv6NetworkBytes = 8;
constexpr int kIpv6SiteBytes = 6;
// Bits of an IPv4 address that name its network: one local network, one /24.
constexpr int kIpv4NetworkBits = 24;

QString ipv6Prefix(Q_IPV6ADDR bytes, int keep)
{
    for (int i = keep; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/%1").arg(keep * 8);
}

// Connections the kernel keeps waiting for the link to take. When this queue is full the
// kernel drops a newcomer's SYN and the phone's connect waits for its retransmission, a
// second or more: so the queue is deep enough for a flood's sockets to wait in beside the
// phone's (Qt's own default is 50), as many as the handshake places (the kernel's own
// bound, net.core.somaxconn, is as many by default), and the link drains it in turns.
constexpr int kListenBacklog = 4096;

} // namespace

LinkNetwork::Source TcpLinkNetwork::sourceOf(const QHostAddress& address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4); // also an IPv4 address mapped into IPv6
    if (isIpv4) {
        const quint32 mask = ~quint32(0) << (32 - kIpv4NetworkBits);
        const QString network = QHostAddress(ipv4 & mask).toString() + QStringLiteral("/%1").arg(kIpv4NetworkBits);
        return {QHostAddress(ipv4).toString(), network, network};
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return {address.toString(), address.toString(), address.toString()};
    // The scope (a link-local address's interface) is no part of the host's address.
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    return {QHostAddress(bytes).toString(), ipv6Prefix(bytes, kIpv6NetworkBytes), ipv6Prefix(bytes, kIpv6SiteBytes)};
}

QString TcpLinkNetwork::canonicalAddress(const QString& text) const
{
    QHostAddress address;
    if (!address.setAddress(text.trimmed()))
        return {};
    return sourceOf(address).address;
}

std::size_t TcpLinkNetwork::raiseOpenFileLimit(std::size_t wanted)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    const auto unlimited = [](rlim_t value) { return value == RLIM_INFINITY; };
    const rlim_t goal = unlimited(limit.rlim_max) ? rlim_t(wanted) : std::min(rlim_t(wanted), limit.rlim_max);
    if (!unlimited(limit.rlim_cur) && limit.rlim_cur < goal) {
        rlimit raised = limit;
        raised.rlim_cur = goal;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return unlimited(limit.rlim_cur) ? wanted : std::size_t(limit.rlim_cur);
}

TcpLinkNetwork::TcpLinkNetwork(QObject* parent) : QObject(parent) {}

TcpLinkNetwork::~TcpLinkNetwork()
{
    events_ = {};
    for (const Peer& peer : std::as_const(peers_))
        delete peer.socket;
    peers_.clear();
}

void TcpLinkNetwork::setEvents(Events events)
{
    events_ = std::move(events);
}

std::optional<std::uint16_t> TcpLinkNetwork::listen(std::optional<std::uint16_t> port)
{
    stopListening();
    server_ = new QTcpServer(this);
    // Qt takes connections from the kernel only as far as this many wait unclaimed, and
    // keeps taking them within one turn of the loop for as long as fewer wait. So they are
    // claimed from a later turn, never from inside its signal: claimed there, none ever
    // waits, and against a host that dials again as soon as it is closed the kernel's queue
    // never runs dry, so the one turn goes on for seconds while the phone's salt, its
    // handshake and its clock wait behind it.
    server_->setMaxPendingConnections(kAcceptsPerTurn);
    server_->setListenBacklogSize(kListenBacklog);
    connect(server_, &QTcpServer::newConnection, this, &TcpLinkNetwork::scheduleAccept);
    if (!server_->listen(QHostAddress::Any, port.value_or(0))) {
        delete server_;
        server_ = nullptr;
        return std::nullopt;
    }
    return std::uint16_t(server_->serverPort());
}

void TcpLinkNetwork::stopListening()
{
    delete server_;
    server_ = nullptr;
}

void TcpLinkNetwork::scheduleAccept()
{
    if (acceptScheduled_)
        return;
    acceptScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] {
        acceptScheduled_ = false;
        acceptPending();
    }, Qt::QueuedConnection);
}

void TcpLinkNetwork::acceptPending()
{
    for (int taken = 0; server_ && server_->hasPendingConnections(); ++taken) {
        if (taken == kAcceptsPerTurn) {
            // The rest on the next turn, after the reads that wait.
            scheduleAccept();
            return;
        }
        QTcpSocket* socket = server_->nextPendingConnection();
        socket->setParent(this);
        socket->setReadBufferSize(kSocketReadChunk);
        setLiveness(*socket);
        const ConnectionID id = next_++;
        const Source source = sourceOf(socket->peerAddress());
        peers_.insert(id, Peer {socket, 0, false, {}});
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { pump(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { lost(id); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, id] { lost(id); });
        if (events_.accepted)
            events_.accepted(id, source);
    }
}

void TcpLinkNetwork::receive(ConnectionID connection, qsizetype length)
{
    const auto it = peers_.find(connection);
    if (it == peers_.end() || length <= 0)
        return;
    it->wanted = length;
    it->begun = false;
    it->gathered.clear();
    // Bytes may already wait in the socket; read them from the event loop, never from
    // inside this call.
    schedulePump(connection);
}

void TcpLinkNetwork::schedulePump(ConnectionID connection)
{
    QMetaObject::invokeMethod(this, [this, connection] { pump(connection); }, Qt::QueuedConnection);
}

void TcpLinkNetwork::pump(ConnectionID connection)
{
    const auto it = peers_.find(connection);
    if (it == peers_.end() || it->wanted == 0)
        return;
    Peer& peer = *it;
    const qint64 missing = peer.wanted - peer.gathered.size();
    const qint64 available = peer.socket->bytesAvailable();
    if (available <= 0)
        return;
    // Grown as data arrives, never reserved from the announced length.
    peer.gathered.append(peer.socket->read(qMin(missing, available)));
    if (peer.gathered.size() < peer.wanted) {
        if (!peer.begun) {
            peer.begun = true;
            if (events_.started)
                events_.started(connection);
        }
        return;
    }
    QByteArray bytes = std::move(peer.gathered);
    peer.gathered = QByteArray();
    peer.wanted = 0;
    if (events_.received)
        events_.received(connection, bytes);
}

void TcpLinkNetwork::write(ConnectionID connection, const QByteArray& bytes)
{
    const auto it = peers_.find(connection);
    if (it == peers_.end())
        return;
    QTcpSocket* socket = it->socket;
    // With nothing of Qt's waiting to be sent, the kernel takes the bytes at once: a
    // handshake's salt then never costs the socket a write buffer of its own, which Qt
    // keeps for the socket's life, a few kilobytes times thousands of handshakes.
    qsizetype sent = 0;
    if (socket->bytesToWrite() == 0 && socket->socketDescriptor() >= 0) {
        const ssize_t n = ::send(int(socket->socketDescriptor()), bytes.constData(), std::size_t(bytes.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        sent = n > 0 ? qsizetype(n) : 0;
        if (sent == bytes.size())
            return;
    }
    const QByteArray rest = sent == 0 ? bytes : bytes.mid(sent);
    if (socket->bytesToWrite() + rest.size() > kMaxUnsentBytes || socket->write(rest) != rest.size()) {
        // Reported from the event loop, like every other loss.
        QMetaObject::invokeMethod(this, [this, connection] { lost(connection); }, Qt::QueuedConnection);
    }
}

void TcpLinkNetwork::close(ConnectionID connection)
{
    const auto it = peers_.find(connection);
    if (it == peers_.end())
        return;
    QTcpSocket* socket = it->socket;
    peers_.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void TcpLinkNetwork::lost(ConnectionID connection)
{
    if (!peers_.contains(connection))
        return;
    close(connection);
    if (events_.closed)
        events_.closed(connection);
}

QStringList localLinkAddresses()
{
    QStringList ipv4;
    QStringList ipv6;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.isLoopback() || address.isLinkLocal() || address.isMulticast())
                continue;
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                ipv4 << address.toString();
            else if (address.protocol() == QAbstractSocket::IPv6Protocol
                     && (address.isGlobal() || address.isUniqueLocalUnicast()))
                ipv6 << address.toString();
        }
    }
    ipv4.removeDuplicates();
    ipv6.removeDuplicates();
    return ipv4 + ipv6;
}

} // namespace plomvex
