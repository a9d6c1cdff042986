#include "platform/linux/system/local_socket_single_instance.h"

#include "platform/threads/qt_delayed_calls.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plomvex {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show-dashboard\n");
// How long a later launch waits to hand over its request (the running copy never waits).
constexpr int kSocketTimeoutMs = 2000;

bool socketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

bool waitFor(int fd, short events)
{
    pollfd entry {fd, events, 0};
    return ::poll(&entry, 1, kSocketTimeoutMs) == 1 && (entry.revents & events);
}

} // namespace

LocalSocketSingleInstance::LocalSocketSingleInstance(const QString& key, const QString& runtimeFolder,
                                                     QObject* parent)
    : SingleInstance(parent)
{
    QString folder = runtimeFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QDir dir(folder);
    lockPath_ = dir.filePath(QStringLiteral("plomvex-%1.lock").arg(key));
    socketPath_ = dir.filePath(QStringLiteral("plomvex-%1.socket").arg(key));
}

LocalSocketSingleInstance::~LocalSocketSingleInstance()
{
    release();
}

void LocalSocketSingleInstance::release()
{
    if (listener_ >= 0) {
        if (notifier_)
            notifier_->setEnabled(false);
        ::close(listener_);
        listener_ = -1;
        QFile::remove(socketPath_);
    }
    lock_.reset();
}

QString LocalSocketSingleInstance::keyForDataFile(const QString& standardisedDataFile)
{
    const QByteArray hash = QCryptographicHash::hash(standardisedDataFile.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(32));
}

bool LocalSocketSingleInstance::claim()
{
    if (lock_)
        return true;
    claimFailure_.clear();
    // Anything but a regular file there would fail every launch's lock the same way,
    // as if another copy held it and never answered.
    struct stat info {};
    if (::lstat(QFile::encodeName(lockPath_).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        claimFailure_ = QStringLiteral("PLOMVEX can’t check for another running copy: “%1” is not a "
                                       "regular file. Remove it and start PLOMVEX again.").arg(lockPath_);
        return false;
    }
    auto lock = std::make_unique<QLockFile>(lockPath_);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return false;
        // No runtime folder to lock in: run unguarded rather than not at all.
        qWarning("Could not check for another running copy: %s", qPrintable(lockPath_));
        return true;
    }
    lock_ = std::move(lock);
    listen();
    return true;
}

void LocalSocketSingleInstance::listen()
{
    sockaddr_un address;
    if (!socketAddress(socketPath_, address)) {
        qWarning("Another launch cannot reach this copy: socket path too long.");
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    ::unlink(address.sun_path); // left by a copy that ended without cleaning up; we hold the lock
    // Only this user may connect: the socket is created without group or other access.
    const mode_t oldMask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(fd, 4) != 0) {
        qWarning("Another launch cannot reach this copy: %s", std::strerror(errno));
        ::close(fd);
        return;
    }
    listener_ = fd;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LocalSocketSingleInstance::acceptRequest);
}

// One connected client: read as its bytes arrive, never waited for.
class LocalSocketSingleInstance::Client : public QObject {
public:
    Client(int fd, LocalSocketSingleInstance* owner)
        : QObject(owner), fd(fd), notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    {
        connect(notifier, &QSocketNotifier::activated, this, [this, owner] {
            if (readAvailable())
                owner->finish(this);
        });
        deadline.schedule(kClientDeadlineMs / 1000.0, [this, owner] { owner->finish(this); });
    }
    ~Client() override { ::close(fd); }

    // Takes what has arrived; true once the request is whole, too long or the client
    // has closed or failed.
    bool readAvailable()
    {
        char buffer[kMaxRequestBytes];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, size_t(kMaxRequestBytes - request.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return false;
            if (got <= 0)
                return true;
            request.append(buffer, got);
            if (request.size() >= kMaxRequestBytes || request.endsWith('\n'))
                return true;
        }
    }

    const int fd;
    QSocketNotifier* const notifier;
    QByteArray request;
    bool finished = false;
    QtDelayedCalls deadline; // goes with the client
};

void LocalSocketSingleInstance::acceptRequest()
{
    // A bounded batch: the notifier fires again while more wait, so a flood of
    // connections shares the event loop instead of holding it.
    for (int accepted = 0; accepted < 2 * kMaxClients; ++accepted) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            return;
        // Another process of this user: it was allowed through the socket's permissions.
        ucred peer {};
        socklen_t length = sizeof peer;
        const bool sameUser = ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
            && peer.uid == ::geteuid();
        if (!sameUser || clients_ >= kMaxClients) {
            ::close(client);
            continue;
        }
        ++clients_;
        new Client(client, this);
    }
}

void LocalSocketSingleInstance::finish(Client* client)
{
    if (client->finished)
        return;
    client->finished = true;
    client->notifier->setEnabled(false);
    --clients_;
    const bool show = client->request == kShowRequest;
    client->deleteLater();
    if (show)
        emit showRequested();
}

bool LocalSocketSingleInstance::askRunningCopyToShow()
{
    sockaddr_un address;
    if (!socketAddress(socketPath_, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && waitFor(fd, POLLOUT)
        && ::write(fd, kShowRequest.constData(), size_t(kShowRequest.size())) == kShowRequest.size();
    ::close(fd);
    return sent;
}

} // namespace plomvex
