#include "imagereader/picture_decoder.h"

#include "platform/picture_reader_protocol.h"

#include <QIODevice>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include <zlib.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plomvex::image_reader {
namespace {

// The file's bytes from `start` up to `end` (the file's end when negative), read ahead of
// the decoder to look at its structure.
class FileBytes {
public:
    FileBytes(int descriptor, qint64 start = 0, qint64 end = -1) : descriptor_(descriptor), offset_(start), end_(end) {}

    int next()
    {
        if (at_ == held_ && !fill())
            return -1;
        return buffer_[at_++];
    }

    // Skips to the next 0xFF byte and returns it; -1 at the end. A scan's coded data is
    // most of a file and holds few of them.
    int nextFF()
    {
        for (;;) {
            if (at_ == held_ && !fill())
                return -1;
            const void* found = std::memchr(buffer_.data() + at_, 0xFF, size_t(held_ - at_));
            if (found) {
                at_ = static_cast<const unsigned char*>(found) - buffer_.data() + 1;
                return 0xFF;
            }
            at_ = held_;
        }
    }

    void skip(qint64 count)
    {
        const qint64 left = held_ - at_;
        if (count <= left) {
            at_ += count;
            return;
        }
        offset_ += count - left;
        at_ = held_ = 0;
    }

    // Up to `count` bytes; fewer only at the end.
    qint64 read(unsigned char* into, qint64 count)
    {
        qint64 done = 0;
        while (done < count) {
            if (at_ == held_ && !fill())
                break;
            const qint64 step = std::min(count - done, held_ - at_);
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
        qint64 want = qint64(buffer_.size());
        if (end_ >= 0)
            want = std::min(want, end_ - offset_);
        if (want <= 0)
            return false;
        ssize_t got = 0;
        do
            got = ::pread(descriptor_, buffer_.data(), size_t(want), offset_);
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return false;
        offset_ += got;
        at_ = 0;
        held_ = got;
        return true;
    }

    int descriptor_;
    std::array<unsigned char, 65536> buffer_ {};
    qint64 offset_; // of the byte after the buffer's end
    qint64 end_;
    qint64 at_ = 0;
    qint64 held_ = 0;
};

// The picture's file as the decoders read it: by the descriptor alone, where they are.
// (QFile asks the file system about its descriptor with calls that may name any path
// instead, which the reader's filter does not let through.) Small reads are served from a
// block read ahead: a file of millions of tiny pieces would otherwise cost a call each.
class DescriptorDevice final : public QIODevice {
public:
    explicit DescriptorDevice(int descriptor) : descriptor_(descriptor), size_(::lseek(descriptor, 0, SEEK_END)) {}

    bool open() { return size_ >= 0 && QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }

protected:
    // Unbuffered, so the position is where this read starts. All that is asked is read
    // unless the file ends first.
    qint64 readData(char* data, qint64 most) override
    {
        if (most >= qint64(ahead_.size()))
            return readAt(data, most, pos());
        qint64 at = pos();
        qint64 done = 0;
        while (done < most) {
            if (at < aheadStart_ || at >= aheadStart_ + aheadHeld_) {
                const qint64 got = readAt(ahead_.data(), qint64(ahead_.size()), at);
                if (got <= 0)
                    return done > 0 ? done : got;
                aheadStart_ = at;
                aheadHeld_ = got;
            }
            const qint64 step = std::min(most - done, aheadStart_ + aheadHeld_ - at);
            std::memcpy(data + done, ahead_.data() + (at - aheadStart_), size_t(step));
            at += step;
            done += step;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 readAt(char* into, qint64 most, qint64 at) const
    {
        ssize_t got = 0;
        do
            got = ::pread(descriptor_, into, size_t(most), at);
        while (got < 0 && errno == EINTR);
        return got;
    }

    int descriptor_;
    qint64 size_;
    std::array<char, 65536> ahead_ {};
    qint64 aheadStart_ = 0;
    qint64 aheadHeld_ = 0;
};

// Whether the descriptor is of a regular file, asked of the descriptor itself: the C
// library's fstat goes through the call that takes a path.
bool isRegularFile(int descriptor)
{
    struct stat info {};
    return ::syscall(SYS_fstat, descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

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
        int byte = in.nextFF();
        if (byte < 0)
            return -1;
        do
            byte = in.next();
        while (byte == 0xFF);
        if (byte != 0)
            return byte;
    }
}

// The decoder keeps every comment and every Exif and colour-profile segment for the
// toolkit, appending each to its list by walking the list from its head: a file of
// hundreds of thousands of them takes seconds. Encoders write a few, a colour profile at
// most 255.
constexpr int kMaxKeptSegments = 4096;

bool isKeptSegment(int marker) { return marker == 0xFE || marker == 0xE1 || marker == 0xE2; }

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
Refusal checkJpeg(FileBytes& in, const Limits& limits)
{
    std::vector<unsigned char> frame;
    bool progressive = false;
    bool weighed = false;
    int scans = 0;
    int kept = 0;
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
        if (isFrameHeader(marker)) {
            if (!frame.empty() || length < 8)
                break; // a second frame, or one the decoder refuses: it stops there
            frame.resize(size_t(length - 2));
            if (!in.readAll(frame.data(), length - 2))
                break;
            const qint64 height = (frame[1] << 8) | frame[2];
            const qint64 width = (frame[3] << 8) | frame[4];
            if (width * height > limits.maxPixels)
                return Refusal::tooLarge;
            progressive = isProgressive(marker);
        } else if (marker == 0xDA) {
            if (frame.empty() || length < 3)
                break;
            const int scanComponents = in.next();
            in.skip(length - 3);
            if (++scans > limits.maxScans)
                return Refusal::tooManyScans;
            // The store is made as soon as the file shows it has more than one scan.
            if (!weighed && (scans > 1 || progressive || scanComponents < frame[5])) {
                weighed = true;
                if (coefficientBytes(frame) > qint64(limits.allocationMB) * 1024 * 1024)
                    return Refusal::tooLarge;
            }
        } else {
            if (isKeptSegment(marker) && ++kept > kMaxKeptSegments)
                return Refusal::tooLarge;
            // The decoder skips a segment's length less its own two bytes, and nothing
            // when that leaves none: a length of 0 or 1 is read past as an empty segment.
            in.skip(std::max(length - 2, 0));
        }
    }
    return scans > 0 ? Refusal::none : Refusal::notAnImage;
}

quint32 bigEndian32(const unsigned char* bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
}

quint32 littleEndian32(const unsigned char* bytes)
{
    return bytes[0] | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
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

// Walks a PNG's chunks after its signature: the compressed ones the decoder inflates
// before or after the pixels (text and the colour profile) are inflated here first and
// counted together, and the header's size is held to the pixel limit. `declared` gets
// the header's size.
Refusal checkPng(FileBytes& in, const Limits& limits, QSize* declared = nullptr)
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
        if (type == "IHDR" && length >= 8) {
            unsigned char size[8];
            if (!in.readAll(size, 8))
                break;
            left -= 8;
            const qint64 width = bigEndian32(size);
            const qint64 height = bigEndian32(size + 4);
            if (declared)
                *declared = QSize(int(std::min<qint64>(width, INT_MAX)), int(std::min<qint64>(height, INT_MAX)));
            // Each side first: two of up to 2^32 would overflow their product.
            if (width > limits.maxPixels || height > limits.maxPixels || width * height > limits.maxPixels)
                return Refusal::tooLarge;
        }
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
                    return Refusal::tooLarge;
            }
        }
        in.skip(left + 4); // the rest and the check sum
        if (type == "IEND")
            break;
    }
    return Refusal::none;
}

const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// An icon's directory gives each picture's size, up to 256, but a picture stored as PNG
// carries its own, which the decoder follows, and its own chunks, which it inflates from
// memory in one go: each such picture is walked as a PNG file is, within its entry's
// bytes, and may be no larger than its entry says.
Refusal checkIcon(int descriptor, const Limits& limits)
{
    unsigned char header[6];
    if (::pread(descriptor, header, 6, 0) != 6 || header[0] || header[1] || header[3] || (header[2] != 1 && header[2] != 2))
        return Refusal::none;
    const int count = header[4] | (header[5] << 8);
    for (int i = 0; i < count; ++i) {
        unsigned char entry[16];
        if (::pread(descriptor, entry, 16, 6 + 16 * i) != 16)
            break;
        const quint32 width = entry[0] ? entry[0] : 256;
        const quint32 height = entry[1] ? entry[1] : 256;
        const quint32 bytes = littleEndian32(entry + 8);
        const quint32 offset = littleEndian32(entry + 12);
        unsigned char signature[8];
        if (::pread(descriptor, signature, 8, off_t(offset)) != 8 || std::memcmp(signature, kPngSignature, 8) != 0)
            continue;
        FileBytes png(descriptor, qint64(offset) + 8, qint64(offset) + bytes);
        QSize declared;
        if (const Refusal found = checkPng(png, limits, &declared); found != Refusal::none)
            return found;
        if (quint32(declared.width()) > width || quint32(declared.height()) > height)
            return Refusal::tooLarge;
    }
    return Refusal::none;
}

// A GIF's decoder makes a canvas of its logical screen, whatever its frames hold.
Refusal checkGif(const unsigned char* start, qint64 got, const Limits& limits)
{
    if (got < 10)
        return Refusal::none;
    const qint64 width = start[6] | (start[7] << 8);
    const qint64 height = start[8] | (start[9] << 8);
    return width * height > limits.maxPixels ? Refusal::tooLarge : Refusal::none;
}

QSize gifScreen(int descriptor)
{
    unsigned char start[10];
    if (::pread(descriptor, start, sizeof start, 0) != ssize_t(sizeof start))
        return {};
    return QSize(start[6] | (start[7] << 8), start[8] | (start[9] << 8));
}

// The size to ask the decoder for, as stored (before the orientation is applied); invalid
// to keep the stored size.
QSize scaledSize(QSize stored, bool quarterTurn, QSize size, Fit fit)
{
    if (!stored.isValid() || !size.isValid() || size.isEmpty())
        return {};
    QSize upright = stored;
    if (quarterTurn)
        upright.transpose();
    QSize target;
    if (fit == Fit::within) {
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

Decoded refused(Refusal why) { return Decoded {QImage(), why}; }

} // namespace

Refusal checkStructure(int descriptor, const Limits& limits)
{
    unsigned char start[10];
    qint64 got = 0;
    do
        got = ::pread(descriptor, start, sizeof start, 0);
    while (got < 0 && errno == EINTR);
    if (got >= 2 && start[0] == 0xFF && start[1] == 0xD8) {
        FileBytes walk(descriptor, 2);
        return checkJpeg(walk, limits);
    }
    if (got >= 8 && std::memcmp(start, kPngSignature, 8) == 0) {
        FileBytes walk(descriptor, 8);
        return checkPng(walk, limits);
    }
    if (got >= 6 && (std::memcmp(start, "GIF87a", 6) == 0 || std::memcmp(start, "GIF89a", 6) == 0))
        return checkGif(start, got, limits);
    return checkIcon(descriptor, limits);
}

bool exceedsDeclaredSize(QSize decoded, QSize declared, qint64 maxPixels)
{
    const qint64 pixels = qint64(decoded.width()) * decoded.height();
    return pixels > maxPixels || (declared.isValid() && pixels > qint64(declared.width()) * declared.height());
}

Decoded decodePicture(int descriptor, QSize size, Fit fit, const Limits& limits)
{
    if (!isRegularFile(descriptor))
        return refused(Refusal::notAnImage);
    // What the structure tells is checked before a pixel is decoded: the decoders bound
    // their memory only by the picture they return.
    if (const Refusal structure = checkStructure(descriptor, limits); structure != Refusal::none)
        return refused(structure);
    DescriptorDevice file(descriptor);
    if (!file.open())
        return refused(Refusal::notAnImage);

    // The decoder is the one the content asks for, whatever the file's name says, and
    // only one of the accepted formats.
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (!picture_protocol::acceptedFormats().contains(reader.format()))
        return refused(Refusal::notAnImage);
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    // A GIF's decoder paints every frame onto its logical screen: that is its size.
    if (reader.format() == "gif")
        stored = stored.expandedTo(gifScreen(descriptor));
    if (stored.isValid() && qint64(stored.width()) * stored.height() > limits.maxPixels)
        return refused(Refusal::tooLarge);
    const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize scaled = scaledSize(stored, quarterTurn, size, fit);
    // A picture of 16 bits a channel is read whole and reduced here once it is 8 bits a
    // channel: its decoder would reduce it through a copy at its full size and depth.
    const bool decoderScales = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel() <= 32;
    if (scaled.isValid() && decoderScales)
        reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull())
        return refused(Refusal::notAnImage);
    // The picture must be no larger than its header said (an icon's directory may say
    // less than the picture it holds).
    QSize expected = scaled.isValid() && decoderScales ? scaled : stored;
    if (quarterTurn && expected.isValid())
        expected.transpose();
    if (exceedsDeclaredSize(image.size(), expected, limits.maxPixels))
        return refused(Refusal::tooLarge);
    if (image.depth() > 32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (size.isValid() && !size.isEmpty()) {
        if (fit == Fit::within && (image.width() > size.width() || image.height() > size.height()))
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        else if (fit == Fit::covering && image.width() > size.width() && image.height() > size.height())
            image = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // A covering picture is cut to the box, its middle kept: a thin panorama would
        // otherwise come back as long as it is thin.
        if (fit == Fit::covering && (image.width() > size.width() || image.height() > size.height())) {
            const QSize kept = image.size().boundedTo(size);
            image = image.copy(QRect(QPoint((image.width() - kept.width()) / 2, (image.height() - kept.height()) / 2), kept));
        }
    }
    return Decoded {std::move(image), Refusal::none};
}

} // namespace plomvex::image_reader
