#pragma once

#include "platform/link_network.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <cstddef>

class QHostAddress;
class QTcpServer;
class QTcpSocket;

namespace plomvex {

// The link's TCP side on Qt sockets, on the thread that creates it. Memory stays bounded
// whatever a peer sends or refuses to read: each socket buffers at most one read chunk,
// a frame is gathered only up to the length asked for, and a peer that lets unsent data
// pile up is closed. Accepted sockets use keepalive and a user timeout, so a phone that
// vanishes from the network frees the slot within seconds.
class TcpLinkNetwork final : public QObject, public LinkNetwork {
public:
    explicit TcpLinkNetwork(QObject* parent = nullptr);
    ~TcpLinkNetwork() override;

    void setEvents(Events events) override;
    std::optional<std::uint16_t> listen(std::optional<std::uint16_t> port) override;
    void stopListening() override;
    void receive(ConnectionID connection, qsizetype length) override;
    void write(ConnectionID connection, const QByteArray& bytes) override;
    void close(ConnectionID connection) override;
    QString canonicalAddress(const QString& text) const override;

    // Raises the soft limit of open files to `wanted` as far as the hard limit allows (it
    // is never lowered); the soft limit then.
    static std::size_t raiseOpenFileLimit(std::size_t wanted);

    // Where a connection from `address` comes from: see `Source`.
    static Source sourceOf(const QHostAddress& address);

    // Connections taken from the listener per turn of the event loop. Between turns the
    // link reads what its connections sent, so a peer that connects again and again never
    // holds up the phone's handshake behind a long run of accepts; what the kernel queues
    // meanwhile waits there, not in this process. Each turn polls every open socket, a few
    // thousand of them under a flood, so a turn takes enough to be worth that poll: taken
    // four at a time the poll was most of the link's work and the kernel's queue, where the
    // phone's connection waits its turn, grew long.
    static constexpr int kAcceptsPerTurn = 64;

private:
    struct Peer {
        QTcpSocket* socket = nullptr;
        qsizetype wanted = 0; // 0: no read asked for
        bool begun = false;   // `started` was reported for this read
        QByteArray gathered;
    };

    void acceptPending();
    void scheduleAccept();
    void pump(ConnectionID connection);
    void schedulePump(ConnectionID connection);
    void lost(ConnectionID connection);

    Events events_;
    QTcpServer* server_ = nullptr;
    QHash<ConnectionID, Peer> peers_;
    ConnectionID next_ = 1;
    bool acceptScheduled_ = false;
};

// This computer's addresses a phone on the same network can reach: those of the
// interfaces that are up, not loopback, IPv4 first, then global IPv6 (a link-local one
// needs an interface name the phone cannot know).
QStringList localLinkAddresses();

} // namespace plomvex
