#pragma once

#include "platform/link_network.h"
#include "platform/threads/qt_delayed_calls.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <unordered_map>

class QHostAddress;
class QSocketNotifier;

namespace plomvex {

// The link's TCP side on non-blocking sockets of its own, on the thread that creates it.
// The listener and every accepted socket sit in one epoll set, which one notifier
// watches: a turn of the thread's loop costs what is ready, not what is open, so a few
// thousand silent handshakes cost nothing until they speak. Memory stays bounded whatever
// a peer sends or refuses to read: a socket is read only while a frame is asked for, at
// most one read chunk per turn, a frame is gathered only up to the length asked for, and
// a peer that lets unsent data pile up is closed. Accepted sockets use keepalive and a
// user timeout, so a phone that vanishes from the network frees the slot within seconds.
// Every socket of the link is numbered above the range select() can watch, where the
// limit allows: however many a flood holds, the descriptors the rest of the program opens
// stay low.
class TcpLinkNetwork final : public QObject, public LinkNetwork {
public:
    // With `openFilesWanted`, the open-file limit is raised toward it when the link starts
    // listening (never lowered, never past the hard limit); with 0 it is left alone.
    explicit TcpLinkNetwork(std::size_t openFilesWanted = 0, QObject* parent = nullptr);
    ~TcpLinkNetwork() override;

    void setEvents(Events events) override;
    std::optional<std::uint16_t> listen(std::optional<std::uint16_t> port) override;
    void stopListening() override;
    void receive(ConnectionID connection, qsizetype length) override;
    void write(ConnectionID connection, const QByteArray& bytes) override;
    void close(ConnectionID connection) override;
    QString canonicalAddress(const QString& text) const override;

    std::optional<std::size_t> openFileLimit() const override;

    // Where a connection from `address` comes from: see `Source`.
    static Source sourceOf(const QHostAddress& address);

    // Connections taken from the listener per turn of the event loop. Between turns the
    // link reads what its connections sent and runs its timers, so a peer that connects
    // again and again never holds up the phone's handshake behind a long run of accepts;
    // what the kernel queues meanwhile waits there, not in this process.
    static constexpr int kAcceptsPerTurn = 64;
    // Ready sockets served per turn; the rest stay ready for the next one.
    static constexpr int kEventsPerTurn = 256;
    // Bytes taken from one socket per turn, and the most the kernel is asked for at once.
    static constexpr qsizetype kReadChunk = 64 * 1024;
    // Unsent bytes a peer may leave waiting: two of the largest frames.
    static constexpr qsizetype kMaxUnsentBytes = 2 * (2'000'000 + 4);

private:
    struct Peer {
        int fd = -1;
        qsizetype wanted = 0; // 0: no read asked for
        bool begun = false;   // `started` was reported for this read
        QByteArray gathered;
        QByteArray unsent;      // what the kernel did not take yet, from `unsentFrom` on
        qsizetype unsentFrom = 0;
        std::uint32_t watched = 0; // the epoll events asked for now; 0: not in the set yet
    };

    void serveReady();
    void acceptPending();
    void pauseAccepting();
    void serve(ConnectionID connection, std::uint32_t events);
    void readAsked(ConnectionID connection);
    bool flush(Peer& peer);
    void watch(ConnectionID connection, Peer& peer);
    void loseLater(ConnectionID connection);
    void lost(ConnectionID connection);
    Peer* find(ConnectionID connection);

    Events events_;
    std::size_t openFilesWanted_ = 0;
    int epoll_ = -1;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unordered_map<ConnectionID, Peer> peers_;
    ConnectionID next_ = 1;
    QByteArray chunk_; // one read buffer shared by every socket
    QtDelayedCalls delays_;
    DelayedCalls::CallID acceptRest_ = 0; // the listener resting, out of descriptors
};

// This computer's addresses a phone on the same network can reach: those of the
// interfaces that are up, not loopback, IPv4 first, then global IPv6 (a link-local one
// needs an interface name the phone cannot know).
QStringList localLinkAddresses();

} // namespace plomvex
