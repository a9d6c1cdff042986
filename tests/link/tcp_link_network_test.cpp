#include "platform/linux/link/tcp_link_network.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QHostAddress>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <dirent.h>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace plomvex {
namespace {

using ConnectionID = LinkNetwork::ConnectionID;

// A plain blocking client, so what it does never waits on the loop under test.
class Client {
public:
    explicit Client(std::uint16_t port, int family = AF_INET, int receiveBuffer = 0)
        : fd_(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        if (receiveBuffer > 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        // Room for what a test sends before the loop reads, so a send never blocks it.
        const int sendBuffer = 256 * 1024;
        setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        if (family == AF_INET6) {
            sockaddr_in6 to {};
            to.sin6_family = AF_INET6;
            to.sin6_addr = in6addr_loopback;
            to.sin6_port = htons(port);
            connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
        } else {
            sockaddr_in to {};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(port);
            connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
        }
    }
    ~Client() { closeNow(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    int descriptor() const { return fd_; }
    void send(const QByteArray& bytes) { ASSERT_EQ(::send(fd_, bytes.constData(), bytes.size(), MSG_NOSIGNAL), bytes.size()); }
    void shutdownWriting() { ::shutdown(fd_, SHUT_WR); }
    // Closed with a reset rather than an orderly end.
    void reset()
    {
        const linger abortive {1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        closeNow();
    }
    void closeNow()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// What the network reported, by connection.
struct Record {
    std::vector<ConnectionID> accepted;
    std::map<ConnectionID, QString> addresses;
    std::map<ConnectionID, QList<QByteArray>> received;
    std::map<ConnectionID, int> started;
    std::vector<ConnectionID> closed;

    LinkNetwork::Events events(std::function<void(ConnectionID)> onAccepted = {},
                               std::function<void(ConnectionID, const QByteArray&)> onReceived = {})
    {
        return {
            [this, onAccepted](ConnectionID c, const LinkNetwork::Source& source) {
                accepted.push_back(c);
                addresses[c] = source.address;
                if (onAccepted)
                    onAccepted(c);
            },
            [this, onReceived](ConnectionID c, QByteArray bytes) {
                received[c].push_back(bytes);
                if (onReceived)
                    onReceived(c, bytes);
            },
            [this](ConnectionID c) { ++started[c]; },
            [this](ConnectionID c) { closed.push_back(c); },
        };
    }
};

// The listener takes IPv4 and IPv6 peers on one port, and an IPv4 peer, mapped into IPv6
// on the way in, is reported in its own form, as saved addresses are written.
TEST(TcpLinkNetworkTest, OnePortTakesBothFamiliesAndReportsEachInItsOwnForm)
{
    TcpLinkNetwork network;
    Record record;
    network.setEvents(record.events());
    const std::optional<std::uint16_t> port = network.listen(std::nullopt);
    ASSERT_TRUE(port);
    Client ipv4(*port, AF_INET);
    ASSERT_TRUE(ipv4.connected());
    ASSERT_TRUE(test::waitUntil([&] { return record.accepted.size() == 1; }));
    EXPECT_EQ(record.addresses[record.accepted[0]], QStringLiteral("127.0.0.1"));
    Client ipv6(*port, AF_INET6);
    if (!ipv6.connected())
        GTEST_SKIP() << "no IPv6 loopback here";
    ASSERT_TRUE(test::waitUntil([&] { return record.accepted.size() == 2; }));
    EXPECT_EQ(record.addresses[record.accepted[1]], QStringLiteral("::1"));
}

// The connections this process accepted on `port` (not the listener, not a client's end).
std::vector<int> acceptedDescriptors(std::uint16_t port)
{
    std::vector<int> found;
    DIR* open = opendir("/proc/self/fd");
    if (!open)
        return found;
    while (const dirent* entry = readdir(open)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_storage local {};
        socklen_t length = sizeof local;
        int listening = 1;
        socklen_t size = sizeof listening;
        if (fd <= 2 || fd == dirfd(open) || getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0
            || getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening)
            continue;
        const std::uint16_t localPort = local.ss_family == AF_INET6
            ? ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port)
            : ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
        if (localPort == port)
            found.push_back(fd);
    }
    closedir(open);
    return found;
}

// Every accepted connection, of either family, is watched for a phone that leaves the
// network: keepalive probes after 5 s of silence, every 5 s, two of them, and at most 15 s
// of unacknowledged data; and small frames go out at once.
TEST(TcpLinkNetworkTest, AcceptedConnectionsAreWatchedForAPhoneThatLeaves)
{
    struct Option {
        const char* name;
        int level;
        int option;
        int value;
    };
    const Option options[] = {
        {"keepalive", SOL_SOCKET, SO_KEEPALIVE, 1},
        {"no delay", IPPROTO_TCP, TCP_NODELAY, 1},
        {"idle before probes", IPPROTO_TCP, TCP_KEEPIDLE, 5},
        {"between probes", IPPROTO_TCP, TCP_KEEPINTVL, 5},
        {"probes", IPPROTO_TCP, TCP_KEEPCNT, 2},
        {"user timeout", IPPROTO_TCP, TCP_USER_TIMEOUT, 15'000},
    };
    for (const int family : {AF_INET, AF_INET6}) {
        SCOPED_TRACE(family == AF_INET ? "IPv4" : "IPv6");
        TcpLinkNetwork network;
        Record record;
        network.setEvents(record.events());
        const std::optional<std::uint16_t> port = network.listen(std::nullopt);
        ASSERT_TRUE(port);
        Client client(*port, family);
        if (!client.connected() && family == AF_INET6)
            continue; // no IPv6 loopback here
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(test::waitUntil([&] { return record.accepted.size() == 1; }));
        const std::vector<int> accepted = acceptedDescriptors(*port);
        ASSERT_EQ(accepted.size(), 1u);
        for (const Option& option : options) {
            int value = -1;
            socklen_t size = sizeof value;
            ASSERT_EQ(getsockopt(accepted[0], option.level, option.option, &value, &size), 0) << option.name;
            EXPECT_EQ(value, option.value) << option.name;
        }
    }
}

// A frame is reported whole, once, however it arrives; bytes sent ahead of the next
// request wait for it; and every way a peer can go is reported as a close, once.
TEST(TcpLinkNetworkTest, FramesComeWholeAndEveryEndIsReportedOnce)
{
    struct Case {
        const char* name;
        std::function<void(Client&)> peer;
        QList<QByteArray> received;
        int started;
        qsizetype frame = 4;
    };
    // Three turns read it from the socket; the first shows the frame begun, once.
    const QByteArray large(2 * TcpLinkNetwork::kReadChunk + 32 * 1024, 'x');
    const Case cases[] = {
        {"a frame in two pieces, then an end",
         [](Client& c) {
             c.send("ab");
             test::waitUntil([] { return false; }, 50); // the loop reads the first piece
             c.send("cd");
             c.shutdownWriting();
         },
         {"abcd"}, 1},
        {"two frames at once, then an end",
         [](Client& c) {
             c.send("abcdefgh");
             c.shutdownWriting();
         },
         {"abcd", "efgh"}, 0},
        {"an end halfway through a frame", [](Client& c) {
             c.send("ab");
             c.shutdownWriting();
         },
         {}, 1},
        {"an end with nothing sent", [](Client& c) { c.shutdownWriting(); }, {}, 0},
        {"a reset", [](Client& c) { c.reset(); }, {}, 0},
        {"a frame longer than a read, then an end",
         [&](Client& c) {
             c.send(large);
             c.shutdownWriting();
         },
         {large}, 1, large.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TcpLinkNetwork network;
        Record record;
        // Each frame asks for the next, from inside `received`, as the link does.
        network.setEvents(record.events([&](ConnectionID id) { network.receive(id, c.frame); },
                                        [&](ConnectionID id, const QByteArray&) { network.receive(id, c.frame); }));
        const std::optional<std::uint16_t> port = network.listen(std::nullopt);
        ASSERT_TRUE(port);
        Client client(*port);
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(test::waitUntil([&] { return record.accepted.size() == 1; }));
        c.peer(client);
        ASSERT_TRUE(test::waitUntil([&] { return !record.closed.empty(); }));
        test::waitUntil([] { return false; }, 100);
        const ConnectionID id = record.accepted[0];
        EXPECT_EQ(record.closed, std::vector<ConnectionID> {id});
        EXPECT_EQ(record.received[id], c.received);
        EXPECT_EQ(record.started[id], c.started);
    }
}

// A peer that asked for nothing more gets no read: what it sends waits in the kernel,
// and its end is still seen.
TEST(TcpLinkNetworkTest, APeerAskedForNothingIsNotReadButItsEndIsSeen)
{
    TcpLinkNetwork network;
    Record record;
    network.setEvents(record.events([&](ConnectionID id) { network.receive(id, 2); }));
    const std::optional<std::uint16_t> port = network.listen(std::nullopt);
    ASSERT_TRUE(port);
    Client client(*port);
    ASSERT_TRUE(client.connected());
    client.send("abcdef");
    ASSERT_TRUE(test::waitUntil([&] { return !record.received.empty(); }));
    test::waitUntil([] { return false; }, 100);
    const ConnectionID id = record.accepted[0];
    EXPECT_EQ(record.received[id], QList<QByteArray> {"ab"});
    EXPECT_TRUE(record.closed.empty());
    network.receive(id, 4);
    ASSERT_TRUE(test::waitUntil([&] { return record.received[id].size() == 2; }));
    EXPECT_EQ(record.received[id].back(), QByteArray("cdef"));
    client.closeNow();
    ASSERT_TRUE(test::waitUntil([&] { return !record.closed.empty(); }));
}

// A connection the link asks nothing of when it comes (a stranger let wait) still has its
// end seen, so its socket goes with it.
TEST(TcpLinkNetworkTest, AConnectionAskedNothingWhenItComesStillHasItsEndSeen)
{
    TcpLinkNetwork network;
    Record record;
    network.setEvents(record.events());
    const std::optional<std::uint16_t> port = network.listen(std::nullopt);
    ASSERT_TRUE(port);
    Client client(*port);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(test::waitUntil([&] { return record.accepted.size() == 1; }));
    client.closeNow();
    ASSERT_TRUE(test::waitUntil([&] { return record.closed.size() == 1; }));
    EXPECT_EQ(record.closed[0], record.accepted[0]);
    EXPECT_TRUE(acceptedDescriptors(*port).empty());
}

// A callback may close any connection, its own or one whose bytes wait in the same turn:
// that one reports nothing more, and a connection accepted after it, perhaps on the same
// descriptor, gets only its own bytes.
TEST(TcpLinkNetworkTest, AConnectionClosedFromACallbackReportsNothingMore)
{
    TcpLinkNetwork network;
    Record record;
    network.setEvents(record.events([&](ConnectionID id) { network.receive(id, 4); },
                                    [&](ConnectionID, const QByteArray&) {
                                        // The first frame closes every connection open now.
                                        if (record.received.size() == 1 && record.received.begin()->second.size() == 1)
                                            for (ConnectionID open : record.accepted)
                                                network.close(open);
                                    }));
    const std::optional<std::uint16_t> port = network.listen(std::nullopt);
    ASSERT_TRUE(port);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(std::make_unique<Client>(*port));
        ASSERT_TRUE(clients.back()->connected());
    }
    ASSERT_TRUE(test::waitUntil([&] { return record.accepted.size() == 8; }));
    // All eight frames wait before the loop runs again, so they are ready in one turn.
    for (int i = 0; i < 8; ++i)
        clients[std::size_t(i)]->send(QByteArray(4, char('a' + i)));
    test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(record.received.size(), 1u);
    EXPECT_TRUE(record.closed.empty());

    Client late(*port);
    ASSERT_TRUE(late.connected());
    ASSERT_TRUE(test::waitUntil([&] { return record.accepted.size() == 9; }));
    late.send("late");
    ASSERT_TRUE(test::waitUntil([&] { return record.received.count(record.accepted[8]) == 1; }));
    EXPECT_EQ(record.received[record.accepted[8]], QList<QByteArray> {"late"});
}

// Frames larger than the kernel takes at once wait and go out whole and in order to a
// peer that reads; a peer that never reads is closed once the unsent bytes pass the bound,
// reported from the loop, never from inside the write.
TEST(TcpLinkNetworkTest, UnsentBytesGoOutInOrderAndAPeerThatNeverReadsIsClosedAtTheBound)
{
    constexpr qsizetype kFrame = 1'000'000;
    const auto frame = [](int n) { return QByteArray(kFrame, char('A' + n)); };
    TcpLinkNetwork network;
    Record record;
    bool writing = false;
    LinkNetwork::Events events = record.events();
    const auto onClosed = events.closed;
    events.closed = [&](ConnectionID c) {
        EXPECT_FALSE(writing);
        onClosed(c);
    };
    network.setEvents(events);
    const std::optional<std::uint16_t> port = network.listen(std::nullopt);
    ASSERT_TRUE(port);

    // A reader that waits while seven frames are written: the kernel takes a few
    // megabytes, the rest waits in the process. Then it reads some, so part of what waited
    // goes out, and one more frame is written behind the rest.
    Client reader(*port, AF_INET, 16 * 1024);
    ASSERT_TRUE(reader.connected());
    ASSERT_TRUE(test::waitUntil([&] { return record.accepted.size() == 1; }));
    constexpr int kFrames = 8;
    QByteArray expected;
    const auto writeFrame = [&](int n) {
        network.write(record.accepted[0], frame(n));
        expected += frame(n);
        test::waitUntil([] { return false; }, 5);
    };
    for (int n = 0; n < kFrames - 1; ++n)
        writeFrame(n);
    QByteArray got;
    char piece[16 * 1024];
    while (got.size() < 1'600'000) {
        const ssize_t n = ::recv(reader.descriptor(), piece, sizeof piece, 0);
        ASSERT_GT(n, 0);
        got.append(piece, n);
    }
    test::waitUntil([] { return false; }, 50);
    writeFrame(kFrames - 1);
    std::atomic<bool> done = false;
    std::thread reading([&] {
        char rest[64 * 1024];
        while (got.size() < kFrames * kFrame) {
            const ssize_t n = ::recv(reader.descriptor(), rest, sizeof rest, 0);
            if (n <= 0)
                break;
            got.append(rest, n);
        }
        done = true;
    });
    const bool readAll = test::waitUntil([&] { return done.load(); });
    if (!readAll)
        reader.reset(); // ends the reading thread
    reading.join();
    ASSERT_TRUE(readAll);
    EXPECT_TRUE(got == expected);
    EXPECT_TRUE(record.closed.empty());

    Client stubborn(*port, AF_INET, 4096);
    ASSERT_TRUE(stubborn.connected());
    ASSERT_TRUE(test::waitUntil([&] { return record.accepted.size() == 2; }));
    const ConnectionID id = record.accepted[1];
    int written = 0;
    for (; written < 64 && record.closed.empty(); ++written) {
        writing = true;
        network.write(id, frame(written % 26));
        writing = false;
        test::waitUntil([] { return false; }, 5);
    }
    ASSERT_TRUE(test::waitUntil([&] { return !record.closed.empty(); }));
    EXPECT_EQ(record.closed, std::vector<ConnectionID> {id});
    // The bound and what the kernel buffers on both sides of loopback.
    EXPECT_LT(qsizetype(written) * kFrame, TcpLinkNetwork::kMaxUnsentBytes + 16 * kFrame);
}

// Out of descriptors, a waiting connection stays in the kernel's queue and the listener
// rests; once the link has closed some, it takes the rest.
TEST(TcpLinkNetworkTest, OutOfDescriptorsTheWaitingAreTakenOnceSomeAreClosed)
{
    TcpLinkNetwork network;
    Record record;
    network.setEvents(record.events([&](ConnectionID id) {
        QTimer::singleShot(20, &network, [&network, id] { network.close(id); });
    }));
    const std::optional<std::uint16_t> port = network.listen(std::nullopt);
    ASSERT_TRUE(port);
    // One taken and closed first, while descriptors are plenty: what the sanitizers check
    // on the way is settled then (checking it again would need a pipe of their own).
    {
        Client first(*port);
        ASSERT_TRUE(first.connected());
        ASSERT_TRUE(test::waitUntil([&] { return record.accepted.size() == 1; }));
        test::waitUntil([] { return false; }, 50);
    }
    // So are the delayed calls' (the listener rests through them): under the sanitizers
    // their first call has a type check that reads a file of its own.
    {
        QtDelayedCalls warming;
        bool called = false;
        warming.schedule(0.001, [&called] { called = true; });
        ASSERT_TRUE(test::waitUntil([&] { return called; }));
    }
    constexpr int kWaiting = 5;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kWaiting; ++i) {
        clients.push_back(std::make_unique<Client>(*port));
        ASSERT_TRUE(clients.back()->connected());
    }
    // Room for one more descriptor: the lowest free one.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit narrow = limit;
    narrow.rlim_cur = rlim_t(lowestFree + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &narrow), 0);
    const bool allTaken = test::waitUntil([&] { return record.accepted.size() == std::size_t(1 + kWaiting); }, 5000);
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_TRUE(allTaken) << record.accepted.size() << " taken";
}

// The lowest descriptor number free now, as the next file opened would get it.
int lowestFreeDescriptor()
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
}

// A process of its own holding `count` connections to `port` (so their client ends take
// none of this process's numbers) until `release` is closed.
class HeldConnections {
public:
    HeldConnections(std::uint16_t port, int count)
    {
        int ready[2];
        int held[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(held, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only system calls from here: the test is a process of several threads.
            ::close(ready[0]);
            ::close(held[1]);
            sockaddr_in to {};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(port);
            char made = 1;
            for (int i = 0; i < count; ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
                    made = 0;
            }
            (void)!::write(ready[1], &made, 1);
            char end;
            (void)!::read(held[0], &end, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(held[0]);
        release_ = held[1];
        char made = 0;
        made_ = pid_ > 0 && ::read(ready[0], &made, 1) == 1 && made == 1;
        ::close(ready[0]);
    }
    ~HeldConnections()
    {
        if (release_ >= 0)
            ::close(release_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    bool made() const { return made_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool made_ = false;
};

// Thousands of connections held leave the numbers below select()'s range to the rest of
// the program: a file opened during the flood gets the number it got before it, and a
// camera check, which opens its device and waits in select() on it, runs as it would
// without the flood.
TEST(TcpLinkNetworkTest, HeldConnectionsLeaveTheLowNumbersToTheProgramAndTheCamera)
{
    constexpr int kHeld = 3000;
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < rlim_t(FD_SETSIZE + kHeld + 64))
        GTEST_SKIP() << "the hard open-file limit " << limit.rlim_max << " holds too few";
    TcpLinkNetwork network(FD_SETSIZE + kHeld + 64);
    Record record;
    network.setEvents(record.events());
    const std::optional<std::uint16_t> port = network.listen(std::nullopt);
    ASSERT_TRUE(port);
    const int before = lowestFreeDescriptor();
    ASSERT_LT(before, FD_SETSIZE - 64);

    HeldConnections flood(*port, kHeld);
    ASSERT_TRUE(flood.made());
    ASSERT_TRUE(test::waitUntil([&] { return record.accepted.size() == std::size_t(kHeld); }, 30'000))
        << record.accepted.size() << " taken";
    EXPECT_EQ(lowestFreeDescriptor(), before);

    // A stand-in for the camera's device, opened as the capture code opens it.
    test::TempDir dir;
    const QByteArray device = dir.file("video0").toLocal8Bit();
    ASSERT_EQ(::mkfifo(device.constData(), 0600), 0);
    const int camera = ::open(device.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(camera, 0);
    // select() can watch no higher number: a hardened library ends the process there.
    ASSERT_LT(camera, FD_SETSIZE);
    ASSERT_EQ(::write(camera, "f", 1), 1);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(camera, &readable);
    timeval wait {1, 0};
    EXPECT_EQ(::select(camera + 1, &readable, nullptr, nullptr, &wait), 1);
    EXPECT_TRUE(FD_ISSET(camera, &readable));
    ::close(camera);
}

} // namespace
} // namespace plomvex
