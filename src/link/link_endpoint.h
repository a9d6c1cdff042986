#pragma once

#include "link/companion_message.h"
#include "link/link_crypto.h"
#include "link/busiest_keys.h"
#include "platform/delayed_calls.h"
#include "platform/link_network.h"
#include "platform/phone_address_store.h"
#include "platform/service_advertiser.h"
#include "model/linux_wording.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace plomvex {

// Status texts of the link, as the link view shows them.
inline constexpr const char* kLinkDisconnected = "Disconnected";
inline constexpr const char* kLinkCouldNotOpen = "Couldn’t open the local connection";
inline constexpr const char* kLinkWaiting = "Waiting for iPhone";
inline constexpr const char* kLinkAccessDenied = wording::kLinkAccessDenied.shown;
inline constexpr const char* kLinkUnavailable = "Local connection unavailable";
inline constexpr const char* kLinkConnected = "Connected";

// The DNS-SD service type the phone browses for.
inline constexpr const char* kLinkServiceType = "_plomvex-link._tcp";

// Limits a peer cannot exceed.
inline constexpr qsizetype kMaxFrameBody = 2'000'000;      // bytes of one frame, both ways
inline constexpr double kHandshakeDeadlineSeconds = 5.0;   // from accepting to the phone's handshake
inline constexpr double kFrameDeadlineSeconds = 15.0;      // from a frame's first byte to its last
// Who may handshake at once. Anyone on the network can connect, and only the handshake
// tells the phone from a stranger, so instead of rules about who may take a scarce place
// the places are many: a handshake costs a socket, a salt and a few kilobytes (its keys
// are made only when its first frame comes; a full table of them 4 MB of resident memory
// from IPv4 addresses, 14 MB from IPv6 ones), and the phone needs a round trip or two to
// prove itself. When every shared place is taken a newcomer is still taken, and a
// handshake closed at random among those of the busiest source makes room: the site
// holding the most (an IPv6 /48; an IPv4 /24 is a site of its own), within it the network
// (an IPv6 /64, an IPv4 /24) holding the most, within that the address holding the most,
// counting the newcomer, never closing it. So a host filling the places from ever new
// addresses pushes out its own handshakes first, and reaches the phone's only from within
// the phone's own site (its /64, or fresh /64s of its /48; an IPv4 phone's /24), or from
// so many sites at once that none holds more handshakes than the phone's (thousands).
// Link-local peers are grouped by their address like any other, the interface left out:
// every IPv6 one (fe80::/10) falls in fe80::/64 and its /48, so all of them, on every
// interface, count as one network and one site; an IPv4 one (169.254/16) counts by its
// /24. These rules order the connections the program has taken: when they come faster
// than it takes them, the kernel's queue of waiting connections fills and the kernel
// drops newcomers, the phone's too, before any rule sees them (docs/phone-link.md has
// the figures).
inline constexpr std::size_t kMaxHandshakingConnections = 4096;
// Open files the program keeps besides the handshakes' sockets: the whole range select()
// can watch, which the link's sockets stay above (TcpLinkNetwork), left to the program's
// window, buses, files, camera and libraries.
inline constexpr std::size_t kOpenFilesBesidesHandshakes = 1024;
// Where the hard open-file limit allows fewer, the descriptors kept back for the
// program's own work whatever the link holds: its X connection, buses, data file and its
// saving, the camera, the picture readers' sockets, the phone's connection and its saved
// addresses' places, with room to spare (a running program holds about 30), so that
// neither the program nor the listener ever meets the limit.
inline constexpr std::size_t kOpenFilesForTheProgram = 128;
// Handshake places when the hard open-file limit leaves fewer than these after that
// reserve: still enough for a phone to get through a flood.
inline constexpr std::size_t kFewestHandshakingConnections = 16;
// Shared places within `openFiles` open files (the soft limit, raised as far as the hard
// one allows): what the program's reserve leaves; says in the log when they are fewer
// than kMaxHandshakingConnections.
std::size_t handshakePlacesWithin(std::size_t openFiles);
// Open files the handshake places want, raised to when the link starts listening.
inline constexpr std::size_t kOpenFilesWanted = kMaxHandshakingConnections + kOpenFilesBesidesHandshakes;
// The only frame a connection may send before it proves the pairing is the phone's
// sealed handshake, `{"handshake":{}}`: nothing longer is read from a stranger.
inline constexpr qsizetype kMaxFirstFrameBody = kSealedOverhead + qsizetype(sizeof(R"({"handshake":{}})") - 1);

// The desktop's side of the phone link: listens, sends each new connection a salt and
// checks its sealed handshake, then seals and opens every message with a counter per
// direction. Several connections may handshake at once; the first to prove the pairing
// becomes the phone, the others are closed, and while the phone stays every newcomer is
// refused at once. Every fault drops that whole connection. Runs on the link's own
// thread; `publish` and `deliver` are called there too and the owner carries them to
// the main thread. Keys are wiped when they are let go.
class LinkEndpoint {
public:
    struct Services {
        LinkNetwork& network;
        ServiceAdvertiser& advertiser;
        DelayedCalls& delayedCalls;
        std::optional<std::uint16_t> port; // a fixed port, else any free one
        std::function<std::optional<QByteArray>()> random = randomBytes32;
        // Seconds on a monotonic clock, the one the delayed calls count on.
        std::function<double()> uptime = monotonicSeconds;
        // A uniformly random index below n (n > 0): which handshake makes room.
        std::function<std::size_t(std::size_t n)> pick = randomIndex;
        // Handshakes that share the places, besides those at the phone's saved addresses.
        std::size_t places = kMaxHandshakingConnections;
    };

    static double monotonicSeconds();
    static std::size_t randomIndex(std::size_t n);

    explicit LinkEndpoint(Services services);
    ~LinkEndpoint();
    LinkEndpoint(const LinkEndpoint&) = delete;
    LinkEndpoint& operator=(const LinkEndpoint&) = delete;

    std::function<void(const QString& status, bool connected)> publish;
    std::function<void(const CompanionMessage& message)> deliver;

    // Starts listening with the pairing secret, after a reset.
    void begin(LinkKey secret);
    // Stops listening and drops every connection.
    void reset();
    // Seals and sends a message to an authenticated phone; otherwise it is discarded.
    void send(const CompanionMessage& message);
    // The phone's saved addresses, the latest first (kept across restarts and resets), in
    // the form the network gives them; texts that are no address are left out.
    void setPhoneAddresses(const QStringList& addresses);
    const QStringList& phoneAddresses() const { return phoneAddresses_; }
    // Called when the phone proves the pairing from an address not first among the saved
    // ones, with the new list to save.
    std::function<void(const QStringList& addresses)> phoneAddressesChanged;

    // State, for tests.
    std::optional<LinkNetwork::ConnectionID> connection() const;
    bool authenticated() const { return phone_.has_value(); }
    std::size_t handshaking() const { return handshaking_.size(); }
    // Deadlines waiting (handshakes' and unfinished frames').
    std::size_t deadlines() const { return deadlines_.size(); }
    // Keys held: the pairing secret and each connection's two.
    int keysHeld() const;
    std::uint64_t sentCount() const { return phone_ ? phone_->sent : 0; }
    std::uint64_t receivedCount() const { return phone_ ? phone_->received : 0; }
    std::optional<std::uint16_t> port() const { return port_; }

private:
    // One connection: its keys, its counters and the read it waits for.
    struct Peer {
        LinkNetwork::ConnectionID id = 0;
        std::optional<QByteArray> salt; // sent, its keys not derived yet
        std::optional<LinkKey> sender;
        std::optional<LinkKey> receiver;
        std::uint64_t sent = 0;
        std::uint64_t received = 0;
        qsizetype expected = 0;
        bool expectingHeader = true;
        bool inFrame = false;      // a frame's first byte came, its last not yet
        LinkNetwork::Source source; // where it connects from
        bool ownPlace = false;     // holds the place of one of the phone's saved addresses
        std::size_t slot = 0;      // where it is among its address's shared handshakes
        std::optional<double> handshakeDue;
        std::optional<double> frameDue;
    };

    enum class DeadlineKind { handshake, frame };
    struct Deadline {
        double at;
        LinkNetwork::ConnectionID connection;
        DeadlineKind kind;
        auto operator<=>(const Deadline&) const = default;
    };

    void listen();
    void accepted(LinkNetwork::ConnectionID connection, const LinkNetwork::Source& source);
    // The shared places: who holds them, counted by site, network and address.
    void enterSharedPlace(Peer& peer);
    void leaveSharedPlace(const Peer& peer);
    // Closes handshakes of the busiest sources until the shared places hold no more than
    // there are; `newcomer`, there too, is never one of them.
    void makeRoom(std::optional<LinkNetwork::ConnectionID> newcomer);
    std::optional<LinkNetwork::ConnectionID> busiestHandshake(const Peer* newcomer) const;
    // A saved address's holder moves to the shared places, where a newcomer from its
    // address will not find it; one whose address is no longer saved does too.
    void moveToSharedPlace(Peer& peer);
    // Forgets a handshake that ends (its deadlines with it) and closes its connection.
    void closeHandshake(LinkNetwork::ConnectionID connection);
    Peer* find(LinkNetwork::ConnectionID connection);
    void startHandshake(Peer& peer);
    // The connection's two keys from the pairing secret and its salt, made at its first
    // frame; false when they cannot be made.
    bool deriveKeys(Peer& peer);
    void writeFrame(const QByteArray& body, LinkNetwork::ConnectionID connection);
    void receiveHeader(Peer& peer);
    void received(LinkNetwork::ConnectionID connection, const QByteArray& bytes);
    void started(LinkNetwork::ConnectionID connection);
    // Starts the deadline of the frame whose first byte just came.
    void frameBegun(Peer& peer);
    // Deadlines: one ordered set, swept by one scheduled call armed for the earliest.
    void setDeadline(Peer& peer, DeadlineKind kind, double seconds);
    void clearDeadline(Peer& peer, DeadlineKind kind);
    void clearDeadlines(Peer& peer);
    void armSweep();
    void sweep();
    void handleFrame(const QByteArray& body, LinkNetwork::ConnectionID connection);
    void authenticate(LinkNetwork::ConnectionID connection);
    void rememberPhoneAddress(const LinkNetwork::Source& source);
    void seal(const CompanionMessage& message, Peer& peer);
    void drop(LinkNetwork::ConnectionID connection);
    void closeHandshakes();
    void closeAll();
    void publishStatus(const char* status, bool connected);
    // The status while listening with no phone, from the advertisement's state.
    const char* idleStatus() const;
    void advertisementChanged(ServiceAdvertiser::Result now);

    Services services_;
    std::optional<LinkKey> secret_;
    bool listening_ = false;
    std::optional<std::uint16_t> port_;
    std::optional<Peer> phone_;               // the authenticated phone
    std::unordered_map<LinkNetwork::ConnectionID, Peer> handshaking_;
    // Where the phone proved the pairing from, the latest first: each has a place of its own.
    QStringList phoneAddresses_;
    QHash<QString, LinkNetwork::ConnectionID> ownPlaces_; // saved address -> its holder
    std::size_t shared_ = 0;                               // handshakes in the shared places
    std::size_t places_ = 0; // shared places while listening: the services', within the open files
    BusiestKeys sites_;
    QHash<QString, BusiestKeys> networksOfSite_;
    QHash<QString, BusiestKeys> addressesOfNetwork_;
    QHash<QString, std::vector<LinkNetwork::ConnectionID>> handshakesOfAddress_;
    std::set<Deadline> deadlines_;
    // The scheduled sweep and when it falls due.
    std::optional<DelayedCalls::CallID> sweepCall_;
    double sweepAt_ = 0;
    const char* status_ = nullptr;            // the last status published
    std::optional<ServiceAdvertiser::Result> advertisement_;
    // Lets delayed calls see whether the endpoint still exists.
    std::shared_ptr<LinkEndpoint*> self_;
};

} // namespace plomvex
