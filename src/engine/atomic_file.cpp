#include "engine/atomic_file.h"

#include "engine/data_file_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Status failure(const QString& what, const QString& path, int error)
{
    return Status::failure(QStringLiteral("%1 “%2”: %3.").arg(what, path, systemError(error)));
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// mkostemp fills the six X with letters and digits.
constexpr int kTemporarySuffixLength = 6;

QString temporaryName(const QString& baseName, const QString& suffix)
{
    return QStringLiteral(".%1.%2").arg(baseName, suffix);
}

} // namespace

Status FileSystemSteps::createFolders(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    // Walk down from the root so that every folder created here gets the private mode.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = clean.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral(".");
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray name = encoded(current);
        if (::mkdir(name.constData(), kPrivateFolderMode) == 0)
            continue;
        const int error = errno;
        struct stat info {};
        if (error == EEXIST && ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        return failure(QStringLiteral("Couldn’t create the folder"), current, error == EEXIST ? ENOTDIR : error);
    }
    return Status::success();
}

Outcome<FileSystemSteps::TemporaryFile> FileSystemSteps::createTemporaryFile(const QString& folder,
                                                                              const QString& baseName)
{
    // mkostemp creates the file with mode 0600 and never reuses an existing name.
    QByteArray pattern = encoded(QDir(folder).filePath(temporaryName(baseName, QString(kTemporarySuffixLength, QLatin1Char('X')))));
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        return Outcome<TemporaryFile>::failure(
            failure(QStringLiteral("Couldn’t create a temporary file in"), folder, error).error());
    }
    ::fchmod(descriptor, kPrivateFileMode);
    return TemporaryFile{descriptor, QFile::decodeName(pattern)};
}

Status FileSystemSteps::writeAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Status::failure(QStringLiteral("Couldn’t write the file: %1.").arg(systemError(errno)));
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return Status::success();
}

Status FileSystemSteps::syncFile(int descriptor)
{
    if (::fsync(descriptor) != 0)
        return Status::failure(QStringLiteral("Couldn’t flush the file to disk: %1.").arg(systemError(errno)));
    return Status::success();
}

Status FileSystemSteps::closeFile(int descriptor)
{
    if (::close(descriptor) != 0 && errno != EINTR)
        return Status::failure(QStringLiteral("Couldn’t close the file: %1.").arg(systemError(errno)));
    return Status::success();
}

Status FileSystemSteps::replace(const QString& from, const QString& to)
{
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
        return failure(QStringLiteral("Couldn’t replace"), to, errno);
    return Status::success();
}

Status FileSystemSteps::syncFolder(const QString& folder)
{
    const int descriptor = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return failure(QStringLiteral("Couldn’t open the folder"), folder, errno);
    const int result = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    if (result != 0)
        return failure(QStringLiteral("Couldn’t flush the folder"), folder, error);
    return Status::success();
}

void FileSystemSteps::removeFile(const QString& path)
{
    ::unlink(encoded(path).constData());
}

FileSystemSteps& realFileSystem()
{
    static FileSystemSteps steps;
    return steps;
}

namespace {

class TrackedFileSystem final : public FileSystemSteps {
public:
    Outcome<TemporaryFile> createTemporaryFile(const QString& folder, const QString& baseName) override
    {
        Outcome<TemporaryFile> made = FileSystemSteps::createTemporaryFile(folder, baseName);
        if (made) {
            const std::lock_guard<std::mutex> lock(lock_);
            unfinished_.insert(made.value().path);
        }
        return made;
    }

    Status replace(const QString& from, const QString& to) override
    {
        const Status replaced = FileSystemSteps::replace(from, to);
        if (replaced)
            forget(from);
        return replaced;
    }

    void removeFile(const QString& path) override
    {
        FileSystemSteps::removeFile(path);
        forget(path);
    }

    int removeUnfinished()
    {
        const std::lock_guard<std::mutex> lock(lock_);
        int removed = 0;
        for (const QString& path : std::as_const(unfinished_))
            removed += ::unlink(encoded(path).constData()) == 0 ? 1 : 0;
        unfinished_.clear();
        return removed;
    }

private:
    void forget(const QString& path)
    {
        const std::lock_guard<std::mutex> lock(lock_);
        unfinished_.remove(path);
    }

    std::mutex lock_;
    QSet<QString> unfinished_;
};

TrackedFileSystem& trackedSteps()
{
    // Never destroyed: a worker thread may still write through it as the program ends.
    static TrackedFileSystem* steps = new TrackedFileSystem;
    return *steps;
}

} // namespace

FileSystemSteps& trackedFileSystem()
{
    return trackedSteps();
}

int removeUnfinishedTemporaryFiles()
{
    return trackedSteps().removeUnfinished();
}

namespace {

// Writes the pieces through one buffer of this size: a few large writes, and no copy of
// the whole content.
constexpr std::size_t kGatherBytes = std::size_t(1) << 20;

Status writePieces(int descriptor, std::span<const std::string_view> pieces, FileSystemSteps& steps)
{
    if (pieces.size() == 1)
        return steps.writeAll(descriptor, pieces.front());
    std::string buffer;
    buffer.reserve(kGatherBytes);
    for (std::string_view piece : pieces) {
        if (buffer.size() + piece.size() > kGatherBytes && !buffer.empty()) {
            if (Status written = steps.writeAll(descriptor, buffer); !written)
                return written;
            buffer.clear();
        }
        if (piece.size() >= kGatherBytes) {
            if (Status written = steps.writeAll(descriptor, piece); !written)
                return written;
            continue;
        }
        buffer.append(piece);
    }
    if (buffer.empty())
        return Status::success();
    return steps.writeAll(descriptor, buffer);
}

} // namespace

Status writeFileAtomically(const QString& path, std::string_view bytes, FileSystemSteps& steps)
{
    return writeFileAtomically(path, std::span<const std::string_view>(&bytes, 1), steps);
}

Status writeFileAtomically(const QString& path, std::span<const std::string_view> pieces, FileSystemSteps& steps)
{
    // Through a symbolic link the file it points at is replaced, in its own folder, so
    // the link goes on leading to the current data instead of being replaced by a copy.
    const QFileInfo target(resolvedFilePath(path));
    const QString folder = target.absolutePath();
    if (Status made = steps.createFolders(folder); !made)
        return made;

    Outcome<FileSystemSteps::TemporaryFile> temporary = steps.createTemporaryFile(folder, target.fileName());
    if (!temporary)
        return Status::failure(temporary.error());
    const FileSystemSteps::TemporaryFile file = temporary.value();

    Status written = writePieces(file.descriptor, pieces, steps);
    if (written)
        written = steps.syncFile(file.descriptor); // without it a crash can leave an empty file behind the rename
    const Status closed = steps.closeFile(file.descriptor);
    if (written && !closed)
        written = closed;
    if (written)
        written = steps.replace(file.path, target.absoluteFilePath());
    if (!written) {
        steps.removeFile(file.path);
        return written;
    }
    // The new file is in place either way; a folder that cannot be flushed only risks
    // the rename being undone by a crash, which leaves the old, whole file. Reporting a
    // failure here would make the caller discard a change that is already on disk.
    steps.syncFolder(folder);
    return Status::success();
}

int removeStaleTemporaryFiles(const QString& path)
{
    const QFileInfo target(resolvedFilePath(path));
    const QString prefix = temporaryName(target.fileName(), QString());
    const QDir folder(target.absolutePath());
    const uid_t user = ::geteuid();
    int removed = 0;
    // No name filter: the file's own name may hold wildcard characters.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QStringView suffix = QStringView(name).mid(prefix.size());
        const bool ours = suffix.size() == kTemporarySuffixLength
            && std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
                   return c.isDigit() || (c.unicode() < 128 && c.isLetter());
               });
        if (!ours)
            continue;
        const QByteArray file = encoded(folder.filePath(name));
        struct stat info {};
        if (::lstat(file.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != user)
            continue;
        if (::unlink(file.constData()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace plomvex
