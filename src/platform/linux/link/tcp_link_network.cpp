#include "platform/linux/link/tcp_link_network.h"

#include "platform/linux/system/open_file_limit.h"

#include <QHostAddress>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace plomvex {

namespace {

// The listener's mark in the epoll set; connections are numbered from 1.
constexpr std::uint64_t kListenerTag = 0;
// How long the listener rests when the process is out of descriptors or memory.
constexpr int kAcceptRestMs = 100;
// Liveness of an accepted connection: probes after 5 s of silence, every 5 s, and
// unacknowledged data for at most 15 s.
constexpr int kKeepAliveIdleSeconds = 5;
constexpr int kKeepAliveIntervalSeconds = 5;
constexpr int kKeepAliveProbes = 2;
constexpr unsigned kUserTimeoutMs = 15'000;

void setLiveness(int fd)
{
    const int on = 1;
    const int idle = kKeepAliveIdleSeconds;
    const int interval = kKeepAliveIntervalSeconds;
    const int probes = kKeepAliveProbes;
    const unsigned timeout = kUserTimeoutMs;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeout, sizeof timeout);
}

// The lowest number the link's sockets take: above the range select() can watch. However
// many handshakes are held, the program's own files, the camera (OpenCV's V4L capture
// waits in select() and ends the process on a larger number) and every library keep the
// low numbers they expect.
constexpr int kFirstLinkDescriptor = FD_SETSIZE;

// `fd` moved above the select() range, the low number given back; where the open-file
// limit has no number that high free, it stays where it is (the places then fit the
// limit, after the program's own reserve).
int aboveSelectRange(int fd)
{
    if (fd < 0 || fd >= kFirstLinkDescriptor)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstLinkDescriptor);
    if (moved < 0)
        return fd;
    ::close(fd);
    return moved;
}

// Connections the kernel keeps waiting for the link to take. When this queue is full the
// kernel drops a newcomer's SYN and the phone's connect waits for its retransmission, a
// second or more: so the queue is deep enough for a flood's sockets to wait in beside the
// phone's, as many as the handshake places (the kernel's own bound, net.core.somaxconn,
// is as many by default), and the link drains it in turns.
constexpr int kListenBacklog = 4096;

// A listening socket on `port` of every local address: IPv6 with IPv4 mapped into it, so
// one socket takes both (IPv4 alone where this machine has no IPv6).
int openListener(std::uint16_t port)
{
    const int on = 1;
    const int off = 0;
    int fd = aboveSelectRange(socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd >= 0) {
        sockaddr_in6 any {};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(port);
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0)
            return ::listen(fd, kListenBacklog) == 0 ? fd : (::close(fd), -1);
        const int error = errno;
        ::close(fd);
        if (error != EADDRNOTAVAIL && error != EAFNOSUPPORT)
            return -1;
    } else if (errno != EAFNOSUPPORT) {
        return -1;
    }
    fd = aboveSelectRange(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd < 0)
        return -1;
    sockaddr_in any {};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(port);
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 || ::listen(fd, kListenBacklog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<std::uint16_t> boundPort(int fd)
{
    sockaddr_storage bound {};
    socklen_t length = sizeof bound;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return std::nullopt;
    if (bound.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port);
    if (bound.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    return std::nullopt;
}

} // namespace

std::optional<std::size_t> TcpLinkNetwork::openFileLimit() const
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return std::size_t(limit.rlim_cur);
}

TcpLinkNetwork::TcpLinkNetwork(std::size_t openFilesWanted, QObject* parent)
    : QObject(parent), openFilesWanted_(openFilesWanted), epoll_(epoll_create1(EPOLL_CLOEXEC)),
      chunk_(kReadChunk, Qt::Uninitialized)
{
    if (epoll_ < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(epoll_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TcpLinkNetwork::serveReady);
}

TcpLinkNetwork::~TcpLinkNetwork()
{
    events_ = {};
    notifier_.reset();
    for (const auto& [id, peer] : peers_)
        ::close(peer.fd);
    peers_.clear();
    if (listener_ >= 0)
        ::close(listener_);
    if (epoll_ >= 0)
        ::close(epoll_);
}

void TcpLinkNetwork::setEvents(Events events)
{
    events_ = std::move(events);
}

std::optional<std::uint16_t> TcpLinkNetwork::listen(std::optional<std::uint16_t> port)
{
    stopListening();
    if (epoll_ < 0)
        return std::nullopt;
    // Raised only now, so a user with no phone, and every run without the link, keeps the
    // limit they started with.
    if (openFilesWanted_ > 0)
        raiseOpenFileLimit(openFilesWanted_);
    const int fd = openListener(port.value_or(0));
    if (fd < 0)
        return std::nullopt;
    const std::optional<std::uint16_t> bound = boundPort(fd);
    epoll_event watched {};
    watched.events = EPOLLIN;
    watched.data.u64 = kListenerTag;
    if (!bound || epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &watched) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // Accepted sockets inherit these from the listener, which spares each newcomer its own
    // calls for them while a flood comes.
    setLiveness(fd);
    listener_ = fd;
    return bound;
}

void TcpLinkNetwork::stopListening()
{
    if (listener_ < 0)
        return;
    delays_.cancel(acceptRest_);
    acceptRest_ = 0;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_, nullptr);
    ::close(listener_);
    listener_ = -1;
}

void TcpLinkNetwork::serveReady()
{
    epoll_event ready[kEventsPerTurn];
    const int count = epoll_wait(epoll_, ready, kEventsPerTurn, 0);
    bool acceptable = false;
    // Each event names its connection by id, never by its state or descriptor: a callback
    // may close any connection, whose later events in this turn then find nothing, and
    // whose descriptor a later accept may be given again.
    for (int i = 0; i < count; ++i) {
        if (ready[i].data.u64 == kListenerTag)
            acceptable = true;
        else
            serve(ready[i].data.u64, ready[i].events);
    }
    // What the connections sent is read first, then a batch of newcomers is taken.
    if (acceptable)
        acceptPending();
}

void TcpLinkNetwork::acceptPending()
{
    for (int taken = 0; taken < kAcceptsPerTurn && listener_ >= 0; ++taken) {
        sockaddr_storage from {};
        socklen_t length = sizeof from;
        const int fd = aboveSelectRange(
            accept4(listener_, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                pauseAccepting();
            // Otherwise the queue is empty: the listener is reported again when it is not.
            return;
        }
        const ConnectionID id = next_++;
        Peer& peer = peers_[id];
        peer.fd = fd;
        const Source source = sourceOf(QHostAddress(reinterpret_cast<const sockaddr*>(&from)));
        if (events_.accepted)
            events_.accepted(id, source);
        // It joins the epoll set once, with what the link asked of it in `accepted` (its
        // salt written, its first header asked for), or only to see its end; one refused at
        // once never joins.
        if (Peer* still = find(id); still && still->watched == 0)
            watch(id, *still);
    }
}

void TcpLinkNetwork::pauseAccepting()
{
    // Out of descriptors or memory: the waiting connection stays queued in the kernel, and
    // the listener, still ready, would be reported again at once, every turn. So it rests
    // while the link closes what it sheds.
    epoll_event resting {};
    resting.data.u64 = kListenerTag;
    if (epoll_ctl(epoll_, EPOLL_CTL_MOD, listener_, &resting) != 0)
        return;
    delays_.cancel(acceptRest_);
    acceptRest_ = delays_.schedule(kAcceptRestMs / 1000.0, [this] {
        acceptRest_ = 0;
        epoll_event watched {};
        watched.events = EPOLLIN;
        watched.data.u64 = kListenerTag;
        epoll_ctl(epoll_, EPOLL_CTL_MOD, listener_, &watched);
    });
}

void TcpLinkNetwork::serve(ConnectionID connection, std::uint32_t events)
{
    Peer* peer = find(connection);
    if (!peer)
        return; // closed earlier in this turn
    if (events & EPOLLOUT) {
        if (!flush(*peer)) {
            lost(connection);
            return;
        }
        watch(connection, *peer);
    }
    if (peer->wanted > 0) {
        readAsked(connection);
        peer = find(connection);
        if (!peer)
            return;
    }
    // A hang-up while a frame is asked for shows as the end of the stream once what came
    // before it is read; with nothing asked for, nothing more is read from this peer.
    if ((events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) && peer->wanted == 0)
        lost(connection);
}

void TcpLinkNetwork::readAsked(ConnectionID connection)
{
    qsizetype budget = kReadChunk;
    while (budget > 0) {
        Peer* peer = find(connection);
        if (!peer || peer->wanted == 0)
            break;
        const qsizetype asked = std::min(peer->wanted - peer->gathered.size(), budget);
        const ssize_t n = ::recv(peer->fd, chunk_.data(), std::size_t(asked), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            lost(connection);
            return;
        }
        budget -= n;
        // Grown as data arrives, never reserved from the announced length.
        peer->gathered.append(chunk_.constData(), n);
        if (peer->gathered.size() < peer->wanted) {
            if (!peer->begun) {
                peer->begun = true;
                if (events_.started)
                    events_.started(connection);
            }
            if (n < asked)
                break; // the kernel had no more
            continue;
        }
        QByteArray bytes = std::move(peer->gathered);
        peer->gathered = QByteArray();
        peer->wanted = 0;
        if (events_.received)
            events_.received(connection, bytes);
        // The next frame asked for from inside `received` has often arrived already.
    }
    if (Peer* peer = find(connection))
        watch(connection, *peer);
}

bool TcpLinkNetwork::flush(Peer& peer)
{
    while (peer.unsentFrom < peer.unsent.size()) {
        const ssize_t n = ::send(peer.fd, peer.unsent.constData() + peer.unsentFrom,
                                 std::size_t(peer.unsent.size() - peer.unsentFrom), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n < 0)
            return false;
        peer.unsentFrom += n;
    }
    // Sent whole: the buffer goes, so thousands of quiet sockets hold none.
    peer.unsent = QByteArray();
    peer.unsentFrom = 0;
    return true;
}

void TcpLinkNetwork::watch(ConnectionID connection, Peer& peer)
{
    // Readable only while a frame is asked for, so bytes sent ahead wait in the kernel
    // instead of waking the loop; writable only while something waits to be sent.
    std::uint32_t wanted = EPOLLRDHUP;
    if (peer.wanted > 0)
        wanted |= EPOLLIN;
    if (peer.unsentFrom < peer.unsent.size())
        wanted |= EPOLLOUT;
    if (wanted == peer.watched)
        return;
    epoll_event watched {};
    watched.events = wanted;
    watched.data.u64 = connection;
    // Nothing watched yet: a newcomer not in the epoll set so far.
    if (epoll_ctl(epoll_, peer.watched == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, peer.fd, &watched) != 0) {
        loseLater(connection);
        return;
    }
    peer.watched = wanted;
}

void TcpLinkNetwork::receive(ConnectionID connection, qsizetype length)
{
    Peer* peer = find(connection);
    if (!peer || length <= 0)
        return;
    peer->wanted = length;
    peer->begun = false;
    peer->gathered.clear();
    // Bytes that wait already make the socket ready: they are read from the event loop,
    // never from inside this call.
    watch(connection, *peer);
}

void TcpLinkNetwork::write(ConnectionID connection, const QByteArray& bytes)
{
    Peer* peer = find(connection);
    if (!peer || bytes.isEmpty())
        return;
    qsizetype sent = 0;
    const bool queued = peer->unsentFrom < peer->unsent.size();
    if (!queued) {
        // With nothing waiting before it the kernel usually takes the frame at once, and
        // the socket never holds a buffer of its own.
        const ssize_t n = ::send(peer->fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            loseLater(connection);
            return;
        }
        sent = n > 0 ? qsizetype(n) : 0;
        if (sent == bytes.size())
            return;
    }
    const qsizetype waiting = peer->unsent.size() - peer->unsentFrom;
    if (waiting + bytes.size() - sent > kMaxUnsentBytes) {
        loseLater(connection);
        return;
    }
    if (!queued)
        peer->unsent = sent == 0 ? bytes : bytes.mid(sent);
    else {
        peer->unsent.remove(0, peer->unsentFrom);
        peer->unsent.append(bytes);
    }
    peer->unsentFrom = 0;
    watch(connection, *peer);
}

void TcpLinkNetwork::close(ConnectionID connection)
{
    const auto it = peers_.find(connection);
    if (it == peers_.end())
        return;
    if (it->second.watched != 0)
        epoll_ctl(epoll_, EPOLL_CTL_DEL, it->second.fd, nullptr);
    ::close(it->second.fd);
    peers_.erase(it);
}

void TcpLinkNetwork::loseLater(ConnectionID connection)
{
    // Reported from the event loop, like every other loss, never from inside a call.
    QMetaObject::invokeMethod(this, [this, connection] { lost(connection); }, Qt::QueuedConnection);
}

void TcpLinkNetwork::lost(ConnectionID connection)
{
    if (!find(connection))
        return;
    close(connection);
    if (events_.closed)
        events_.closed(connection);
}

TcpLinkNetwork::Peer* TcpLinkNetwork::find(ConnectionID connection)
{
    const auto it = peers_.find(connection);
    return it == peers_.end() ? nullptr : &it->second;
}

} // namespace plomvex
