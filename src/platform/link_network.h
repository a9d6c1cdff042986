#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace plomvex {

// The phone link's TCP side. Every call and every event happens on the thread that
// owns the object (the link's own thread); events never arrive from inside a call.
class LinkNetwork {
public:
    using ConnectionID = std::uint64_t;

    // Where a connection comes from: the peer's exact address in its canonical form (an
    // IPv4 address mapped into IPv6 as plain IPv4), the network within which one host
    // picks its own addresses at will (the /64 of an IPv6 address, the /24 of an IPv4
    // one), and the site that may hold many such networks (the /48 of an IPv6 address; an
    // IPv4 network is a site of its own).
    struct Source {
        QString address;
        QString network;
        QString site;
    };

    struct Events {
        // A peer connected from `source`; it is ready for reading and writing.
        std::function<void(ConnectionID, const Source& source)> accepted;
        // Exactly the bytes asked for by the last `receive`.
        std::function<void(ConnectionID, QByteArray)> received;
        // Some of the bytes asked for by the last `receive` arrived, not all of them yet;
        // at most once per `receive`, and not when they all arrive together.
        std::function<void(ConnectionID)> started;
        // The connection ended: end of stream, an error, a send that failed or a peer that
        // stopped reading. Not reported after `close`.
        std::function<void(ConnectionID)> closed;
    };

    virtual ~LinkNetwork() = default;
    virtual void setEvents(Events events) = 0;
    // Listens on `port` (any free port when absent) on every local address; the port
    // listened on, or nothing when the listener cannot be opened.
    virtual std::optional<std::uint16_t> listen(std::optional<std::uint16_t> port) = 0;
    virtual void stopListening() = 0;
    // Asks for exactly `length` bytes; at most one request is open per connection.
    virtual void receive(ConnectionID connection, qsizetype length) = 0;
    // Writes one frame as a whole.
    virtual void write(ConnectionID connection, const QByteArray& bytes) = 0;
    virtual void close(ConnectionID connection) = 0;
    // An address written by hand or kept from an earlier run, in the form `accepted`
    // reports it; empty when the text is no address.
    virtual QString canonicalAddress(const QString& text) const = 0;
    // The descriptors this process may hold while listening (the open-file limit, raised
    // for the link as it starts listening), which bounds the connections it can hold;
    // nullopt when the network knows no such bound.
    virtual std::optional<std::size_t> openFileLimit() const { return std::nullopt; }
};

} // namespace plomvex
