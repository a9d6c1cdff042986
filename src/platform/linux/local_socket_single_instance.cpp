#include "platform/linux/local_socket_single_instance.h"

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
// How long either side waits for the other; the first copy answers from its event loop.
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
    if (listener_ >= 0) {
        ::close(listener_);
        QFile::remove(socketPath_);
    }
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

void LocalSocketSingleInstance::acceptRequest()
{
    for (;;) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        // Another process of this user: it was allowed through the socket's permissions.
        ucred peer {};
        socklen_t length = sizeof peer;
        const bool sameUser = ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
            && peer.uid == ::geteuid();
        QByteArray request;
        char buffer[kMaxRequestBytes];
        while (sameUser && request.size() < kMaxRequestBytes && !request.endsWith('\n') && waitFor(client, POLLIN)) {
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            if (got <= 0)
                break;
            request.append(buffer, got);
        }
        ::close(client);
        if (request == kShowRequest)
            emit showRequested();
    }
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
