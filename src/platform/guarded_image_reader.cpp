#include "platform/guarded_image_reader.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {
namespace {

qint64 threadCpuNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Whether the decode must give up: its owner stopped it, or it used up its processor
// time. Once it says so it keeps saying so.
class Guard {
public:
    Guard(const StopFlag* stop, std::chrono::milliseconds cpuTime)
        : stop_(stop), limit_(qint64(cpuTime.count()) * 1000000), start_(threadCpuNanoseconds())
    {
    }

    ImageRefusal check()
    {
        if (tripped_ == ImageRefusal::none) {
            if (stop_ && stop_->requested())
                tripped_ = ImageRefusal::stopped;
            else if (threadCpuNanoseconds() - start_ > limit_)
                tripped_ = ImageRefusal::tooSlow;
        }
        return tripped_;
    }

private:
    const StopFlag* stop_;
    qint64 limit_;
    qint64 start_;
    ImageRefusal tripped_ = ImageRefusal::none;
};

// The file as the decoder reads it: once the guard trips, every read fails, and every
// decoder gives up at its next read (they all read their input a few kilobytes at a time).
class GuardedFile final : public QFile {
public:
    GuardedFile(const QString& name, Guard& guard) : QFile(name), guard_(guard) {}

    // The JPEG decoder takes what a read gives. A progressive file's scans can be a few
    // bytes each and each costs a pass over the whole picture, so its reads are kept short
    // for the guard to be asked between scans; other decoders expect whole reads.
    void setReadLimit(qint64 limit) { readLimit_ = limit; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (guard_.check() != ImageRefusal::none)
            return -1;
        return QFile::readData(data, readLimit_ > 0 ? std::min(maxSize, readLimit_) : maxSize);
    }

private:
    Guard& guard_;
    qint64 readLimit_ = 0;
};

constexpr qint64 kJpegReadLimit = 512;

// The file's bytes from the start, read ahead of the decoder to look at its structure.
class FileBytes {
public:
    FileBytes(int descriptor, Guard& guard) : descriptor_(descriptor), guard_(guard) {}

    int next()
    {
        if (at_ == end_ && !fill())
            return -1;
        return buffer_[at_++];
    }

    void skip(qint64 count)
    {
        const qint64 held = end_ - at_;
        if (count <= held) {
            at_ += count;
            return;
        }
        offset_ += count - held;
        at_ = end_ = 0;
    }

    // Up to `count` bytes; fewer only at the end of the file or once the guard trips.
    qint64 read(unsigned char* into, qint64 count)
    {
        qint64 done = 0;
        while (done < count) {
            if (at_ == end_ && !fill())
                break;
            const qint64 step = std::min(count - done, end_ - at_);
            std::memcpy(into + done, buffer_.data() + at_, size_t(step));
            at_ += step;
            done += step;
        }
        return done;
    }

    bool readAll(unsigned char* into, qint64 count) { return read(into, count) == count; }

private:
    bool fill()
    {
        if (guard_.check() != ImageRefusal::none)
            return false;
        ssize_t got = 0;
        do
            got = ::pread(descriptor_, buffer_.data(), buffer_.size(), offset_);
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return false;
        offset_ += got;
        at_ = 0;
        end_ = got;
        return true;
    }

    int descriptor_;
    Guard& guard_;
    std::array<unsigned char, 65536> buffer_ {};
    qint64 offset_ = 0; // of the byte after the buffer's end
    qint64 at_ = 0;
    qint64 end_ = 0;
};

bool isFrameHeader(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressive(int marker) { return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE; }

// The next marker's code as the JPEG decoder finds it, between segments as after a scan's
// coded data: any byte but 0xFF is skipped (the decoder warns and goes on), so are fill
// 0xFF bytes, and 0xFF 0x00 is a coded byte, not a marker. -1 at the end.
int nextMarker(FileBytes& in)
{
    for (;;) {
        int byte = in.next();
        while (byte >= 0 && byte != 0xFF)
            byte = in.next();
        if (byte < 0)
            return -1;
        do
            byte = in.next();
        while (byte == 0xFF);
        if (byte != 0)
            return byte;
    }
}

qint64 roundedUp(qint64 value, qint64 step) { return (value + step - 1) / step * step; }

// A JPEG of more than one scan is decoded into a store of the whole picture's
// coefficients first: two bytes for each of 64 per block of each component.
qint64 coefficientBytes(const std::vector<unsigned char>& frame)
{
    if (frame.size() < 6)
        return 0;
    const qint64 height = (frame[1] << 8) | frame[2];
    const qint64 width = (frame[3] << 8) | frame[4];
    const int components = frame[5];
    if (frame.size() < size_t(6 + 3 * components))
        return 0;
    int maxH = 1;
    int maxV = 1;
    for (int i = 0; i < components; ++i) {
        maxH = std::max(maxH, frame[size_t(7 + 3 * i)] >> 4);
        maxV = std::max(maxV, frame[size_t(7 + 3 * i)] & 15);
    }
    qint64 bytes = 0;
    for (int i = 0; i < components; ++i) {
        const int h = std::max(1, frame[size_t(7 + 3 * i)] >> 4);
        const int v = std::max(1, frame[size_t(7 + 3 * i)] & 15);
        const qint64 blocksWide = roundedUp((roundedUp(width * h, maxH) / maxH + 7) / 8, h);
        const qint64 blocksHigh = roundedUp((roundedUp(height * v, maxV) / maxV + 7) / 8, v);
        bytes += blocksWide * blocksHigh * 64 * 2;
    }
    return bytes;
}

// Walks a JPEG's markers as its decoder does: its frame's size, its scans counted, and the
// coefficient store of a file of several scans (progressive, or sequential with a scan per
// component) weighed. A file the walk cannot follow to its first scan is refused: the
// decoder would only fail on it, or read it otherwise than the walk did.
ImageRefusal checkJpeg(FileBytes& in, const ImageLimits& limits)
{
    std::vector<unsigned char> frame;
    bool progressive = false;
    bool weighed = false;
    int scans = 0;
    for (;;) {
        const int marker = nextMarker(in);
        if (marker < 0 || marker == 0xD9 || marker == 0xD8)
            break;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        unsigned char lengthBytes[2];
        if (!in.readAll(lengthBytes, 2))
            break;
        const int length = (lengthBytes[0] << 8) | lengthBytes[1];
        if (length < 2)
            break;
        if (isFrameHeader(marker)) {
            if (!frame.empty())
                break; // a second frame: the decoder stops there
            frame.resize(size_t(length - 2));
            if (frame.size() < 6 || !in.readAll(frame.data(), length - 2))
                break;
            const qint64 height = (frame[1] << 8) | frame[2];
            const qint64 width = (frame[3] << 8) | frame[4];
            if (width * height > limits.maxPixels)
                return ImageRefusal::tooLarge;
            progressive = isProgressive(marker);
        } else if (marker == 0xDA) {
            if (frame.empty() || length < 3)
                break;
            const int scanComponents = in.next();
            in.skip(length - 3);
            if (++scans > limits.maxScans)
                return ImageRefusal::tooManyScans;
            // The store is made as soon as the file shows it has more than one scan.
            if (!weighed && (scans > 1 || progressive || scanComponents < frame[5])) {
                weighed = true;
                if (coefficientBytes(frame) > qint64(limits.allocationMB) * 1024 * 1024)
                    return ImageRefusal::tooLarge;
            }
        } else {
            in.skip(length - 2);
        }
    }
    return scans > 0 ? ImageRefusal::none : ImageRefusal::notAnImage;
}

quint32 bigEndian32(const unsigned char* bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
}

// Inflates `count` compressed bytes of the file to nowhere, adding what they give to
// `inflated`; stops early once that passes `budget`, or at the stream's end or fault.
void inflateCounting(FileBytes& in, qint64 count, qint64& inflated, qint64 budget)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return;
    std::array<unsigned char, 16384> input {};
    std::array<unsigned char, 65536> output {};
    int status = Z_OK;
    while (count > 0 && status == Z_OK && inflated <= budget) {
        const qint64 got = in.read(input.data(), std::min<qint64>(count, qint64(input.size())));
        if (got <= 0)
            break;
        count -= got;
        stream.next_in = input.data();
        stream.avail_in = uInt(got);
        do {
            stream.next_out = output.data();
            stream.avail_out = uInt(output.size());
            status = inflate(&stream, Z_NO_FLUSH);
            inflated += qint64(output.size() - stream.avail_out);
        } while (status == Z_OK && stream.avail_out == 0 && inflated <= budget);
    }
    inflateEnd(&stream);
    in.skip(count);
}

// Reads up to a chunk's next zero byte (a keyword's end) within `left` bytes.
bool skipPastZero(FileBytes& in, qint64& left)
{
    while (left > 0) {
        const int byte = in.next();
        --left;
        if (byte < 0)
            return false;
        if (byte == 0)
            return true;
    }
    return false;
}

// Walks a PNG's chunks: the compressed ones the decoder inflates before or after the
// pixels (text and the colour profile) are inflated here first and counted together.
ImageRefusal checkPng(FileBytes& in, const ImageLimits& limits)
{
    qint64 inflated = 0;
    for (;;) {
        unsigned char header[8];
        if (!in.readAll(header, 8))
            break;
        const quint32 length = bigEndian32(header);
        if (length > 0x7fffffffu)
            break;
        const QByteArray type(reinterpret_cast<const char*>(header + 4), 4);
        qint64 left = length;
        const bool text = type == "zTXt";
        const bool international = type == "iTXt";
        const bool profile = type == "iCCP";
        if ((text || international || profile) && skipPastZero(in, left) && left > 0) {
            bool compressed = true;
            if (international) {
                compressed = in.next() == 1;
                --left;
            }
            // The method byte, and an international text's language and translated keyword.
            in.skip(std::min<qint64>(left, 1));
            left = std::max<qint64>(left - 1, 0);
            if (international && !(skipPastZero(in, left) && skipPastZero(in, left)))
                compressed = false;
            if (compressed) {
                inflateCounting(in, left, inflated, limits.maxInflatedMetadataBytes);
                left = 0;
                if (inflated > limits.maxInflatedMetadataBytes)
                    return ImageRefusal::tooLarge;
            }
        }
        in.skip(left + 4); // the rest and the check sum
        if (type == "IEND")
            break;
    }
    return ImageRefusal::none;
}

// An icon's directory gives each picture's size, up to 256, but a picture stored as PNG
// carries its own, which the decoder follows: one larger than its entry says is refused.
ImageRefusal checkIcon(int descriptor)
{
    unsigned char header[6];
    if (::pread(descriptor, header, 6, 0) != 6 || header[0] || header[1] || header[3] || (header[2] != 1 && header[2] != 2))
        return ImageRefusal::none;
    const int count = header[4] | (header[5] << 8);
    for (int i = 0; i < count; ++i) {
        unsigned char entry[16];
        if (::pread(descriptor, entry, 16, 6 + 16 * i) != 16)
            break;
        const quint32 width = entry[0] ? entry[0] : 256;
        const quint32 height = entry[1] ? entry[1] : 256;
        const quint32 offset = entry[12] | (entry[13] << 8) | (entry[14] << 16) | (quint32(entry[15]) << 24);
        unsigned char png[24];
        if (::pread(descriptor, png, 24, off_t(offset)) != 24 || std::memcmp(png, "\x89PNG\r\n\x1a\n", 8) != 0)
            continue;
        if (bigEndian32(png + 16) > width || bigEndian32(png + 20) > height)
            return ImageRefusal::tooLarge;
    }
    return ImageRefusal::none;
}

ImageRefusal checkStructure(int descriptor, const ImageLimits& limits, Guard& guard)
{
    FileBytes bytes(descriptor, guard);
    unsigned char start[8];
    const qint64 got = bytes.read(start, 8);
    FileBytes walk(descriptor, guard);
    if (got >= 2 && start[0] == 0xFF && start[1] == 0xD8) {
        walk.skip(2);
        return checkJpeg(walk, limits);
    }
    if (got == 8 && std::memcmp(start, "\x89PNG\r\n\x1a\n", 8) == 0) {
        walk.skip(8);
        return checkPng(walk, limits);
    }
    return checkIcon(descriptor);
}

// The size to ask the decoder for, as stored (before the orientation is applied); invalid
// to keep the stored size.
QSize scaledSize(QSize stored, bool quarterTurn, QSize size, ImageFit fit)
{
    if (!stored.isValid() || !size.isValid() || size.isEmpty())
        return {};
    QSize upright = stored;
    if (quarterTurn)
        upright.transpose();
    QSize target;
    if (fit == ImageFit::within) {
        if (upright.width() <= size.width() && upright.height() <= size.height())
            return {};
        target = upright.scaled(size, Qt::KeepAspectRatio);
    } else {
        target = upright.scaled(size, Qt::KeepAspectRatioByExpanding);
        if (target.width() >= upright.width())
            return {};
    }
    target = target.expandedTo(QSize(1, 1));
    if (quarterTurn)
        target.transpose();
    return target;
}

GuardedImage refused(ImageRefusal why, QString reason = {}) { return GuardedImage {QImage(), why, std::move(reason)}; }

} // namespace

const QList<QByteArray>& acceptedImageFormats()
{
    static const QList<QByteArray> formats {"jpeg", "png", "gif", "bmp", "ico", "webp", "tiff"};
    return formats;
}

QString imageFileNameFilter(const QList<QByteArray>& readable)
{
    // The file names of each accepted format, under the names the plugins list it by.
    struct Names {
        const char* format;
        QStringList patterns;
    };
    const Names names[] = {
        {"jpeg", {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}},
        {"png", {QStringLiteral("*.png")}},
        {"gif", {QStringLiteral("*.gif")}},
        {"bmp", {QStringLiteral("*.bmp")}},
        {"ico", {QStringLiteral("*.ico")}},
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

bool exceedsDeclaredSize(QSize decoded, QSize declared, qint64 maxPixels)
{
    const qint64 pixels = qint64(decoded.width()) * decoded.height();
    return pixels > maxPixels || (declared.isValid() && pixels > qint64(declared.width()) * declared.height());
}

ImageRefusal checkImageStructure(int descriptor, const ImageLimits& limits, const StopFlag* stop)
{
    Guard guard(stop, limits.cpuTime);
    const ImageRefusal found = checkStructure(descriptor, limits, guard);
    // A walk cut short by the guard says nothing of the file.
    if (const ImageRefusal tripped = guard.check(); tripped != ImageRefusal::none)
        return tripped;
    return found;
}

GuardedImage readImageFile(const QString& path, QSize size, ImageFit fit, const StopFlag* stop, const ImageLimits& limits)
{
    Guard guard(stop, limits.cpuTime);
    // Opened without waiting: a FIFO would hold the thread until a writer comes.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    GuardedFile file(path, guard);
    if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return refused(ImageRefusal::cannotOpen, file.errorString());
    }

    // What the structure tells is checked before a pixel is decoded: the decoders bound
    // their memory only by the picture they return, and their time not at all.
    const ImageRefusal structure = checkStructure(descriptor, limits, guard);
    if (const ImageRefusal early = guard.check(); early != ImageRefusal::none)
        return refused(early);
    if (structure != ImageRefusal::none)
        return refused(structure);

    // The decoder is the one the content asks for, whatever the file's name says, and
    // only one whose files the guard looks into.
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (!acceptedImageFormats().contains(format))
        return refused(guard.check() != ImageRefusal::none ? guard.check() : ImageRefusal::notAnImage);
    if (format == "jpeg")
        file.setReadLimit(kJpegReadLimit);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid() && qint64(stored.width()) * stored.height() > limits.maxPixels)
        return refused(ImageRefusal::tooLarge);
    const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize scaled = scaledSize(stored, quarterTurn, size, fit);
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    QImage image = reader.read();
    // A decoder whose reads failed may still return the part it had.
    if (const ImageRefusal late = guard.check(); late != ImageRefusal::none)
        return refused(late);
    if (image.isNull())
        return refused(ImageRefusal::notAnImage);
    // The picture must be no larger than its header said (an icon's directory may say
    // less than the picture it holds).
    if (exceedsDeclaredSize(image.size(), scaled.isValid() ? scaled : stored, limits.maxPixels))
        return refused(ImageRefusal::tooLarge);
    if (fit == ImageFit::within && size.isValid() && !size.isEmpty()
        && (image.width() > size.width() || image.height() > size.height()))
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return GuardedImage {std::move(image), ImageRefusal::none, {}};
}

} // namespace plomvex
