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

    bool read(unsigned char* into, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int byte = next();
            if (byte < 0)
                return false;
            into[i] = static_cast<unsigned char>(byte);
        }
        return true;
    }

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

// The next marker's code, past any fill bytes; -1 at the end or when no marker is there.
int nextMarker(FileBytes& in)
{
    if (in.next() != 0xFF)
        return -1;
    int code = 0;
    do
        code = in.next();
    while (code == 0xFF);
    return code;
}

// Runs over a scan's coded data to the marker after it: stuffed bytes and restarts are
// part of the data.
int markerAfterScan(FileBytes& in)
{
    for (;;) {
        const int byte = in.next();
        if (byte < 0)
            return -1;
        if (byte != 0xFF)
            continue;
        int code = 0;
        do
            code = in.next();
        while (code == 0xFF);
        if (code < 0)
            return -1;
        if (code != 0 && (code < 0xD0 || code > 0xD7))
            return code;
    }
}


qint64 roundedUp(qint64 value, qint64 step) { return (value + step - 1) / step * step; }

// A progressive JPEG keeps the coefficients of the whole picture while its scans come in:
// two bytes for each of 64 per block of each component, beside the pixels.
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

// Walks a JPEG's markers: its frame's size and coefficient store, and its scans counted.
// Anything malformed is left to the decoder, which refuses it.
ImageRefusal checkJpeg(FileBytes& in, const ImageLimits& limits, bool& isJpeg)
{
    isJpeg = false;
    if (in.next() != 0xFF || in.next() != 0xD8)
        return ImageRefusal::none;
    isJpeg = true;
    int scans = 0;
    int marker = nextMarker(in);
    while (marker >= 0 && marker != 0xD9) {
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            marker = nextMarker(in);
            continue;
        }
        unsigned char lengthBytes[2];
        if (!in.read(lengthBytes, 2))
            break;
        const int length = (lengthBytes[0] << 8) | lengthBytes[1];
        if (length < 2)
            break;
        if (isFrameHeader(marker)) {
            std::vector<unsigned char> frame(size_t(length - 2));
            if (!in.read(frame.data(), length - 2))
                break;
            if (frame.size() >= 5) {
                const qint64 height = (frame[1] << 8) | frame[2];
                const qint64 width = (frame[3] << 8) | frame[4];
                if (width * height > limits.maxPixels)
                    return ImageRefusal::tooLarge;
            }
            if (isProgressive(marker) && coefficientBytes(frame) > qint64(limits.allocationMB) * 1024 * 1024)
                return ImageRefusal::tooLarge;
        } else {
            in.skip(length - 2);
        }
        if (marker == 0xDA) {
            if (++scans > limits.maxScans)
                return ImageRefusal::tooManyScans;
            marker = markerAfterScan(in);
        } else {
            marker = nextMarker(in);
        }
    }
    return ImageRefusal::none;
}

quint32 bigEndian32(const unsigned char* bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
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
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    GuardedFile file(path, guard);
    if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return refused(ImageRefusal::cannotOpen, file.errorString());
    }

    // What the headers tell is checked before a pixel is decoded: the decoders bound
    // their memory only by the picture they return, and their time not at all.
    {
        FileBytes bytes(descriptor, guard);
        bool isJpeg = false;
        if (const ImageRefusal jpeg = checkJpeg(bytes, limits, isJpeg); jpeg != ImageRefusal::none)
            return refused(jpeg);
        if (isJpeg)
            file.setReadLimit(kJpegReadLimit);
    }
    if (const ImageRefusal icon = checkIcon(descriptor); icon != ImageRefusal::none)
        return refused(icon);
    if (const ImageRefusal early = guard.check(); early != ImageRefusal::none)
        return refused(early);

    QImageReader reader(&file);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(limits.allocationMB);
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
    const QSize expected = scaled.isValid() ? scaled : stored;
    const qint64 pixels = qint64(image.width()) * image.height();
    if (pixels > limits.maxPixels || (expected.isValid() && pixels > qint64(expected.width()) * expected.height()))
        return refused(ImageRefusal::tooLarge);
    if (fit == ImageFit::within && size.isValid() && !size.isEmpty()
        && (image.width() > size.width() || image.height() > size.height()))
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return GuardedImage {std::move(image), ImageRefusal::none, {}};
}

} // namespace plomvex
