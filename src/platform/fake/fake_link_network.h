#pragma once

#include "platform/link_network.h"

#include <QByteArray>
#include <QList>
#include <QMap>

namespace plomvex {

// A scripted network: the test connects peers, feeds them bytes and reads what was
// written to them. Bytes are handed out only as asked for, like the real one.
class FakeLinkNetwork final : public LinkNetwork {
public:
    struct Peer {
        QByteArray incoming;   // sent by the peer, not yet read
        QByteArray written;    // written to the peer
        qsizetype wanted = 0;
        bool begun = false; // `started` was reported for this read
        bool open = true;
        Source source;
    };

    bool failListen = false;
    std::optional<std::size_t> openFiles; // the open-file limit reported
    std::optional<std::uint16_t> listeningPort;
    QMap<ConnectionID, Peer> peers;

    void setEvents(Events events) override { events_ = std::move(events); }
    std::optional<std::uint16_t> listen(std::optional<std::uint16_t> port) override
    {
        if (failListen)
            return std::nullopt;
        listeningPort = port.value_or(40123);
        return listeningPort;
    }
    void stopListening() override { listeningPort.reset(); }
    std::optional<std::size_t> openFileLimit() const override { return openFiles; }
    void receive(ConnectionID connection, qsizetype length) override
    {
        if (peers.contains(connection)) {
            peers[connection].wanted = length;
            peers[connection].begun = false;
        }
    }
    void write(ConnectionID connection, const QByteArray& bytes) override
    {
        if (peers.contains(connection) && peers[connection].open)
            peers[connection].written += bytes;
    }
    void close(ConnectionID connection) override
    {
        if (peers.contains(connection))
            peers[connection].open = false;
    }
    // Lower case, an IPv4 address mapped into IPv6 as plain IPv4: enough for the texts a
    // test gives; the real network parses the address.
    QString canonicalAddress(const QString& text) const override
    {
        const QString address = text.trimmed().toLower();
        const QString mapped = QStringLiteral("::ffff:");
        if (address.startsWith(mapped) && address.contains(QLatin1Char('.')))
            return address.mid(mapped.size());
        return address;
    }

    // A new peer from `address` (by default an address of its own) in `network` (by
    // default the address alone) within `site` (by default the network alone); its id.
    ConnectionID connect(QString address = {}, QString network = {}, QString site = {})
    {
        const ConnectionID id = next_++;
        if (address.isEmpty())
            address = QStringLiteral("192.0.2.%1").arg(id);
        if (network.isEmpty())
            network = address;
        if (site.isEmpty())
            site = network;
        const Source source {address, network, site};
        peers.insert(id, Peer {});
        peers[id].source = source;
        if (events_.accepted)
            events_.accepted(id, source);
        return id;
    }
    // The peer sends bytes; they are handed over as far as reads ask for them.
    void feed(ConnectionID connection, const QByteArray& bytes)
    {
        peers[connection].incoming += bytes;
        pump(connection);
    }
    // The peer ends its stream.
    void hangUp(ConnectionID connection)
    {
        peers[connection].open = false;
        if (events_.closed)
            events_.closed(connection);
    }
    // Open, and not forgotten by a test that drops closed peers.
    bool isOpen(ConnectionID connection) const
    {
        const auto found = peers.constFind(connection);
        return found != peers.cend() && found->open;
    }
    // Takes what was written to the peer so far.
    QByteArray takeWritten(ConnectionID connection)
    {
        QByteArray out = peers[connection].written;
        peers[connection].written.clear();
        return out;
    }

private:
    void pump(ConnectionID connection)
    {
        for (;;) {
            Peer& peer = peers[connection];
            if (!peer.open || peer.wanted == 0 || peer.incoming.isEmpty())
                return;
            if (peer.incoming.size() < peer.wanted) {
                if (!peer.begun) {
                    peer.begun = true;
                    if (events_.started)
                        events_.started(connection);
                }
                return;
            }
            const QByteArray bytes = peer.incoming.left(peer.wanted);
            peer.incoming.remove(0, peer.wanted);
            peer.wanted = 0;
            if (events_.received)
                events_.received(connection, bytes);
        }
    }

    Events events_;
    ConnectionID next_ = 1;
};

} // namespace plomvex
