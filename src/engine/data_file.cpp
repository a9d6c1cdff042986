#include "engine/data_file.h"

#include "engine/data_file_location.h"
#include "model/json_coding.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {

namespace {

constexpr size_t kReadChunkBytes = 64 * 1024;

QString readFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("The file “%1” couldn’t be read: %2").arg(path, reason);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

// The folder that a symbolic link on `path` (the file itself or one of its folders)
// leads into when that folder is not there: a data file kept in a synced or network
// folder that is not mounted yet. Nothing when every link on the path leads somewhere
// that exists, when the link at the file leads to a file still to be made in a folder
// that exists, or when the missing folders are named by the path as written (saving
// makes those).
std::optional<QString> missingLinkedFolder(const QString& path)
{
    const QString standard = standardisedFilePath(path);
    const QStringList parts = standard.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        prefix += QLatin1Char('/') + parts[i];
        const QByteArray name = QFile::encodeName(prefix);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0)
            return std::nullopt; // missing as written: saving makes it
        if (!S_ISLNK(info.st_mode) || ::stat(name.constData(), &info) == 0)
            continue;
        // A link that leads nowhere.
        const QString target = resolvedFilePath(prefix);
        if (i + 1 < parts.size())
            return target;
        const QString folder = QFileInfo(target).absolutePath();
        if (QFileInfo(folder).isDir())
            return std::nullopt;
        return folder;
    }
    return std::nullopt;
}

// The bytes of the file, nothing when it does not exist, or a failure.
Outcome<std::optional<std::string>> readWholeFile(const QString& path)
{
    using Result = Outcome<std::optional<std::string>>;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENOENT) {
            // A file kept behind a link in a folder not mounted yet is not a file that
            // was never made: a fresh one there would be written over the real data, or
            // into folders made where the mount belongs.
            if (const std::optional<QString> folder = missingLinkedFolder(path))
                return Result::failure(
                    readFailure(path, QStringLiteral("it leads into the folder “%1”, which is not there.").arg(*folder)));
            return Result(std::nullopt);
        }
        return Result::failure(readFailure(path, systemReason(error)));
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(descriptor);
        return Result::failure(readFailure(path, folder ? QStringLiteral("it is a folder, not a file.")
                                                        : QStringLiteral("it is not a regular file.")));
    }
    const QString tooLarge = readFailure(path, QStringLiteral("it is larger than %1 MiB, too large to be a data file.")
                                                   .arg(kMaxDataFileBytes >> 20));
    if (info.st_size > off_t(kMaxDataFileBytes)) {
        ::close(descriptor);
        return Result::failure(tooLarge);
    }
    // Read straight into the text, with room for one more chunk: a file that grew while
    // being read is noticed and still read whole.
    std::string bytes(size_t(info.st_size) + kReadChunkBytes, '\0');
    size_t used = 0;
    for (;;) {
        if (bytes.size() - used < kReadChunkBytes)
            bytes.resize(bytes.size() + bytes.size() / 2 + kReadChunkBytes);
        const ssize_t count = ::read(descriptor, bytes.data() + used, bytes.size() - used);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(descriptor);
            return Result::failure(readFailure(path, systemReason(error)));
        }
        used += static_cast<size_t>(count);
        if (used > kMaxDataFileBytes) { // grew while being read
            ::close(descriptor);
            return Result::failure(tooLarge);
        }
    }
    bytes.resize(used);
    ::close(descriptor);
    return Result(std::optional<std::string>(std::move(bytes)));
}

} // namespace

Outcome<TrackingData> loadTrackingData(const QString& path)
{
    Outcome<std::optional<std::string>> read = readWholeFile(path);
    if (!read)
        return Outcome<TrackingData>::failure(read.error());
    if (!read.value())
        return TrackingData{};
    std::string& bytes = *read.value();
    if (bytes.empty())
        return Outcome<TrackingData>::failure(readFailure(path, QStringLiteral("the file is empty.")));
    Outcome<TrackingData> decoded = decodeTrackingDataInPlace(bytes);
    if (!decoded)
        return Outcome<TrackingData>::failure(
            QStringLiteral("The data in “%1” isn’t valid: %2.").arg(path, decoded.error()));
    return decoded;
}

Status saveTrackingData(const TrackingData& data, const QString& path, FileSystemSteps& steps)
{
    // The folder comes first so that a save fails the same way whatever the record holds.
    if (Status made = steps.createFolders(QFileInfo(path).absolutePath()); !made)
        return made;
    Outcome<std::string> encoded = encodeTrackingData(data);
    if (!encoded)
        return Status::failure(encoded.error());
    return writeFileAtomically(path, encoded.value(), steps);
}

Status saveTrackingData(const TrackingData& data, const QString& path, FileSystemSteps& steps,
                        SessionTextCache& cache)
{
    if (Status made = steps.createFolders(QFileInfo(path).absolutePath()); !made)
        return made;
    Outcome<EncodedPieces> encoded = encodeTrackingData(data, cache);
    if (!encoded)
        return Status::failure(encoded.error());
    const std::vector<std::string_view> pieces = encoded.value().pieces();
    return writeFileAtomically(path, pieces, steps);
}

} // namespace plomvex
