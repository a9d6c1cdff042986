#include "platform/pictures/picture_handover.h"

#include "platform/picture_reader.h"
#include "platform/picture_reader_protocol.h"

#include <QFile>
#include <QImageReader>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {
namespace {

std::atomic<PictureReader*> installedReader {nullptr};
std::atomic<PictureReader*> programReader {nullptr};
std::atomic<std::uint64_t> lastBatch {0};
thread_local long lastPeakKilobytes = 0;

GuardedImage refused(ImageRefusal why, QString reason = {}) { return GuardedImage {QImage(), why, std::move(reason)}; }

// Where no reader was set: nothing is decoded, and the picture's descriptor is closed as a
// read would close it.
class NoPictureReader final : public PictureReader {
public:
    GuardedImage read(int descriptor, QSize, ImageFit, const ImageLimits&, const StopFlag*, std::uint64_t) override
    {
        ::close(descriptor);
        return refused(ImageRefusal::cannotOpen, QStringLiteral("no picture reader was set up"));
    }
};

} // namespace

PictureReader& pictureReader()
{
    if (PictureReader* installed = installedReader.load())
        return *installed;
    if (PictureReader* program = programReader.load())
        return *program;
    static NoPictureReader none;
    return none;
}

void setProgramPictureReader(PictureReader* reader) { programReader.store(reader); }

void installPictureReader(PictureReader* reader) { installedReader.store(reader); }

PictureBatch::PictureBatch() : id_(++lastBatch) {}

PictureBatch::~PictureBatch() { pictureReader().endBatch(id_); }

QString imageRefusalWords(ImageRefusal refusal)
{
    switch (refusal) {
    case ImageRefusal::none:
    case ImageRefusal::stopped:
        return {};
    case ImageRefusal::cannotOpen:
        return QStringLiteral("couldn\u2019t be opened");
    case ImageRefusal::notRegularFile:
        return QStringLiteral("isn\u2019t a regular file");
    case ImageRefusal::notAnImage:
        return QStringLiteral("isn\u2019t a picture");
    // A scan past any encoder's is refused for what it would cost, as a size is.
    case ImageRefusal::tooLarge:
    case ImageRefusal::tooManyScans:
        return QStringLiteral("is too large to use");
    case ImageRefusal::tooSlow:
        return QStringLiteral("took too long to read");
    case ImageRefusal::noSandbox:
        return QStringLiteral("couldn\u2019t be read safely on this system");
    case ImageRefusal::readerEnded:
        break;
    }
    return QStringLiteral("couldn\u2019t be read");
}

const QList<QByteArray>& acceptedImageFormats() { return picture_protocol::acceptedFormats(); }

QString imageFileNameFilter(const QList<QByteArray>& readable)
{
    // The file names of each accepted format, under the names the plugins list it by.
    struct Names {
        const char* format;
        QStringList patterns;
    };
    const Names names[] = {
        {"jpeg", {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.jpe"), QStringLiteral("*.jfif")}},
        {"png", {QStringLiteral("*.png")}},
        {"gif", {QStringLiteral("*.gif")}},
        {"bmp", {QStringLiteral("*.bmp")}},
        {"ico", {QStringLiteral("*.ico")}},
        {"cur", {QStringLiteral("*.cur")}},
        {"webp", {QStringLiteral("*.webp")}},
        {"tiff", {QStringLiteral("*.tif"), QStringLiteral("*.tiff")}},
    };
    QStringList patterns;
    for (const Names& entry : names)
        if (acceptedImageFormats().contains(entry.format) && readable.contains(entry.format))
            patterns += entry.patterns;
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QString imageFileNameFilter() { return imageFileNameFilter(QImageReader::supportedImageFormats()); }

void setImageAllocationLimit() { QImageReader::setAllocationLimit(kImageAllocationLimitMB); }

GuardedImage readImageFile(const QString& path, QSize size, ImageFit fit, const StopFlag* stop, const ImageLimits& limits,
                           const PictureBatch* batch)
{
    // Opened without waiting: a FIFO would hold the thread until a writer comes.
    lastPeakKilobytes = 0;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return refused(ImageRefusal::cannotOpen, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return refused(ImageRefusal::notRegularFile);
    }
    if (info.st_size > limits.maxFileBytes) {
        ::close(descriptor);
        return refused(ImageRefusal::tooLarge);
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    GuardedImage read = pictureReader().read(descriptor, size, fit, limits, stop, batch ? batch->id() : 0);
    lastPeakKilobytes = read.readerPeakKilobytes;
    return read;
}

GuardedImage readImageBytes(const QByteArray& bytes, QSize size, ImageFit fit, const StopFlag* stop,
                            const ImageLimits& limits)
{
    lastPeakKilobytes = 0;
    if (bytes.size() > limits.maxFileBytes)
        return refused(ImageRefusal::tooLarge);
    if (bytes.isEmpty())
        return refused(ImageRefusal::notAnImage);
    // The reader takes a regular file, from its start, which a file in memory is. Sealed
    // before it goes, so what it holds is these bytes and nothing can change them.
    const int descriptor = ::memfd_create("plomvex-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (descriptor < 0)
        return refused(ImageRefusal::cannotOpen, QString::fromLocal8Bit(std::strerror(errno)));
    const auto fail = [descriptor] {
        const int error = errno;
        ::close(descriptor);
        return refused(ImageRefusal::cannotOpen, QString::fromLocal8Bit(std::strerror(error)));
    };
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t wrote = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return fail();
        written += wrote;
    }
    if (::fcntl(descriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0
        || ::lseek(descriptor, 0, SEEK_SET) != 0)
        return fail();
    GuardedImage read = pictureReader().read(descriptor, size, fit, limits, stop);
    lastPeakKilobytes = read.readerPeakKilobytes;
    return read;
}

long lastReaderPeakKilobytes() { return lastPeakKilobytes; }

} // namespace plomvex
