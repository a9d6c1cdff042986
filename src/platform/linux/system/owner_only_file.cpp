#include "platform/linux/system/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {

namespace {

QString errnoText(const char* step)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(step), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

Status writeOwnerOnlyAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return Status::failure(QStringLiteral("Could not create the folder %1.").arg(folder));
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int descriptor = mkstemp(temporary.data()); // mode 0600
    if (descriptor < 0)
        return Status::failure(errnoText("create"));
    const auto fail = [&](const char* step) {
        const Status status = Status::failure(errnoText(step));
        ::close(descriptor);
        ::unlink(temporary.constData());
        return status;
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("write");
        written += n;
    }
    if (::fsync(descriptor) != 0)
        return fail("sync");
    if (::close(descriptor) != 0) {
        ::unlink(temporary.constData());
        return Status::failure(errnoText("close"));
    }
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const Status status = Status::failure(errnoText("rename"));
        ::unlink(temporary.constData());
        return status;
    }
    const int folderDescriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
    return Status::success();
}

} // namespace plomvex

namespace plomvex {

OwnFileRead readOwnFile(const QString& path, qint64 limit)
{
    using State = OwnFileRead::State;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return {State::missing, {}, {}};
        return {State::unreadable, {}, errnoText("open")};
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        const QString failure = errnoText("fstat");
        ::close(descriptor);
        return {State::unreadable, {}, failure};
    }
    QString refusal;
    if (!S_ISREG(info.st_mode))
        refusal = QStringLiteral("not a regular file");
    else if (info.st_uid != ::geteuid())
        refusal = QStringLiteral("owned by another user");
    else if (info.st_size > limit)
        refusal = QStringLiteral("larger than %1 bytes").arg(limit);
    if (!refusal.isEmpty()) {
        ::close(descriptor);
        return {State::refused, {}, refusal};
    }
    // One byte past the limit tells a file that grew while being read.
    QByteArray bytes(qsizetype(limit) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    while (used < bytes.size()) {
        const ssize_t count = ::read(descriptor, bytes.data() + used, size_t(bytes.size() - used));
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const QString failure = errnoText("read");
            ::close(descriptor);
            return {State::unreadable, {}, failure};
        }
        used += count;
    }
    ::close(descriptor);
    if (used > limit)
        return {State::refused, {}, QStringLiteral("larger than %1 bytes").arg(limit)};
    bytes.truncate(used);
    return {State::read, std::move(bytes), {}};
}

} // namespace plomvex
