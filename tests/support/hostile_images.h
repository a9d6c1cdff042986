#pragma once

// Picture files that cost a decoder far more than their size on disk suggests, made by
// the tests themselves, each a few kilobytes to a few hundred.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QString>

#include <cstdint>

#include <zlib.h>

namespace plomvex::test {

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A small JPEG whose frame header declares `size`: the decoder would make up the
// missing pixels, slowly, for as large a picture as is declared. Empty if it cannot be made.
inline QByteArray jpegDeclaring(QSize size)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(120, 120, 120));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG"))
        return {};
    const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (frame <= 0)
        return {};
    bytes[frame + 5] = char(size.height() >> 8);
    bytes[frame + 6] = char(size.height() & 0xff);
    bytes[frame + 7] = char(size.width() >> 8);
    bytes[frame + 8] = char(size.width() & 0xff);
    return bytes;
}

// A progressive JPEG of one flat colour (4:2:0, about ten scans as libjpeg writes it),
// its last scan repeated `extraScans` more times. Every scan is another pass over every
// block of the picture, however few bytes it takes.
inline QByteArray progressiveJpeg(QSize size, int extraScans = 0)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(90, 120, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(80);
    if (!writer.write(image) || extraScans <= 0)
        return bytes;
    // In coded data a 0xFF is always followed by 0x00 or a restart: 0xFF 0xDA is a scan.
    const qsizetype lastScan = bytes.lastIndexOf(QByteArray("\xff\xda", 2));
    const qsizetype end = bytes.size() - 2; // the end-of-image marker
    const QByteArray scan = bytes.mid(lastScan, end - lastScan);
    QByteArray bomb = bytes.left(end);
    for (int i = 0; i < extraScans; ++i)
        bomb += scan;
    bomb += bytes.mid(end);
    return bomb;
}

inline std::uint32_t crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray bigEndian(std::uint32_t value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(value >> (24 - 8 * i));
    return out;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(std::uint32_t(data.size())) + typed + bigEndian(crc32(typed));
}

// A grey PNG whose header declares `width` × `height` and whose data holds `rows` rows
// of zeros: a decoder makes up the rest, as slowly as the declared size asks. Interlaced,
// the decoder holds the whole picture at once.
inline QByteArray pngDeclaring(std::uint32_t width, std::uint32_t height, int rows = 16, bool interlaced = false)
{
    QByteArray header = bigEndian(width) + bigEndian(height);
    header += char(8); // bit depth
    header += char(0); // grey
    header += QByteArray(2, '\0');
    header += char(interlaced ? 1 : 0);
    // One filter byte and `width` zeros per row, compressed (qCompress puts its own length first).
    const QByteArray raw(qsizetype(rows) * (qsizetype(width) + 1), '\0');
    const QByteArray data = qCompress(raw, 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data)
           + pngChunk("IEND", {});
}

// A black 16-bit RGBA PNG of `size`, as a camera's raw converter may write one: its
// rows compressed one by one, so a 50-megapixel file is made without holding its pixels.
inline QByteArray png16Bit(QSize size)
{
    QByteArray header = bigEndian(std::uint32_t(size.width())) + bigEndian(std::uint32_t(size.height()));
    header += char(16); // bit depth
    header += char(6);  // RGBA
    header += QByteArray(3, '\0');
    const QByteArray row(1 + qsizetype(size.width()) * 8, '\0');
    z_stream stream {};
    deflateInit(&stream, 9);
    QByteArray data;
    QByteArray out(1 << 16, '\0');
    for (int y = 0; y < size.height(); ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = uInt(row.size());
        const int flush = y + 1 == size.height() ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            status = deflate(&stream, flush);
            data.append(out.constData(), out.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }
    deflateEnd(&stream);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data)
           + pngChunk("IEND", {});
}

// The same JPEG with one stray byte after its start marker, which the decoder skips with
// a warning.
inline QByteArray withStrayByteAfterStart(QByteArray jpeg)
{
    jpeg.insert(2, '\0');
    return jpeg;
}

enum class JpegScans {
    oneInterleaved,   // sequential, all components in one scan
    onePerComponent,  // sequential, a scan for each component
    progressiveFirst, // progressive, only the first scan of the DC coefficients
};

// A flat mid-grey JPEG of `components` components (3 YCbCr, 4 CMYK), none subsampled,
// written by hand: each block is one-bit codes, so the coded data is zero bytes and a
// 50-megapixel file is made in a moment. The decoder reads it as a whole picture.
inline QByteArray flatJpeg(QSize size, int components, JpegScans scans)
{
    const auto segment = [](int marker, const QByteArray& body) {
        const int length = int(body.size()) + 2;
        return QByteArray(1, char(0xff)) + char(marker) + char(length >> 8) + char(length & 0xff) + body;
    };
    const bool progressive = scans == JpegScans::progressiveFirst;
    QByteArray out("\xff\xd8", 2);
    out += segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame(1, char(8));
    frame += char(size.height() >> 8);
    frame += char(size.height() & 0xff);
    frame += char(size.width() >> 8);
    frame += char(size.width() & 0xff);
    frame += char(components);
    for (int c = 0; c < components; ++c)
        frame += QByteArray(1, char(c + 1)) + char(0x11) + char(0);
    out += segment(progressive ? 0xc2 : 0xc0, frame);
    // One code of one bit in each table: DC difference 0 and end of block.
    QByteArray oneCode(16, '\0');
    oneCode[0] = 1;
    out += segment(0xc4, QByteArray(1, char(0x00)) + oneCode + char(0));
    out += segment(0xc4, QByteArray(1, char(0x10)) + oneCode + char(0));
    const qsizetype blocks = qsizetype((size.width() + 7) / 8) * ((size.height() + 7) / 8);
    const auto scan = [&](int first, int count, qsizetype bits) {
        QByteArray header(1, char(count));
        for (int c = first; c < first + count; ++c)
            header += QByteArray(1, char(c + 1)) + char(0);
        header += progressive ? QByteArray("\x00\x00\x00", 3) : QByteArray("\x00\x3f\x00", 3);
        // Bits past the last block are ones, as the format pads them.
        QByteArray data((bits + 7) / 8, '\0');
        if (bits % 8)
            data[data.size() - 1] = char(0xff >> (bits % 8));
        return segment(0xda, header) + data;
    };
    if (scans == JpegScans::onePerComponent)
        for (int c = 0; c < components; ++c)
            out += scan(c, 1, blocks * 2);
    else
        out += scan(0, components, blocks * components * (progressive ? 1 : 2));
    return out + QByteArray("\xff\xd9", 2);
}

// A small grey PNG carrying `chunks` compressed text chunks that inflate to `inflated`
// bytes each, before its pixels or after them.
inline QByteArray pngWithText(int chunks, qsizetype inflated, bool afterPixels = false)
{
    const QByteArray png = pngDeclaring(16, 16);
    const QByteArray text = pngChunk("zTXt", QByteArray("Comment\0\0", 9) + qCompress(QByteArray(inflated, 'a'), 9).mid(4));
    const qsizetype pixels = png.indexOf("IDAT") - 4;
    const qsizetype end = png.size() - 12;
    const qsizetype at = afterPixels ? end : pixels;
    return png.left(at) + text.repeated(chunks) + png.mid(at);
}

// An icon whose directory lists one 256 × 256 picture that is really a PNG of `size`.
inline QByteArray iconHiding(QSize size)
{
    QImage picture(size, QImage::Format_Mono);
    picture.fill(1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const auto little16 = [](int v) { return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff); };
    const auto little32 = [&](std::uint32_t v) { return little16(int(v & 0xffff)) + little16(int(v >> 16)); };
    QByteArray icon = little16(0) + little16(1) + little16(1);
    icon += char(0); // width 256
    icon += char(0); // height 256
    icon += char(0); // colours
    icon += char(0);
    icon += little16(1) + little16(32) + little32(std::uint32_t(png.size())) + little32(6 + 16);
    return icon + png;
}

// The same, its PNG `side` × `side`.
inline QByteArray iconHiding(int side) { return iconHiding(QSize(side, side)); }

// The same icon whose honest 16 × 16 PNG carries `chunks` compressed text chunks that
// inflate to `inflated` bytes each: the icon decoder inflates them from memory in one go.
inline QByteArray iconWithText(int chunks, qsizetype inflated)
{
    QByteArray icon = iconHiding(16);
    const QByteArray png = pngWithText(chunks, inflated);
    icon.truncate(6 + 16);
    for (int i = 0; i < 4; ++i)
        icon[6 + 8 + i] = char((std::uint32_t(png.size()) >> (8 * i)) & 0xff);
    return icon + png;
}

// A progressive JPEG scan bomb whose walk is cut short by an empty comment segment
// (FF FE 00 00) after its first scan: the decoder reads past it to every scan.
inline QByteArray scanBombBehindEmptyComment(QSize size, int extraScans)
{
    QByteArray bomb = progressiveJpeg(size, extraScans);
    const qsizetype first = bomb.indexOf(QByteArray("\xff\xda", 2));
    const qsizetype second = bomb.indexOf(QByteArray("\xff\xda", 2), first + 2);
    bomb.insert(second, QByteArray("\xff\xfe\x00\x00", 4));
    return bomb;
}

// A progressive JPEG scan bomb whose scans are each preceded by a restart marker RST7,
// which is a marker of its own and no segment: a walk that reads it as one loses count.
inline QByteArray scanBombBehindRestarts(QSize size, int extraScans)
{
    QByteArray bomb = progressiveJpeg(size, extraScans);
    for (qsizetype at = bomb.indexOf(QByteArray("\xff\xda", 2)); at >= 0;
         at = bomb.indexOf(QByteArray("\xff\xda", 2), at + 4)) {
        bomb.insert(at, QByteArray("\xff\xd7", 2));
        at += 2;
    }
    return bomb;
}

inline QByteArray little16(int value) { return QByteArray(1, char(value & 0xff)) + char((value >> 8) & 0xff); }
inline QByteArray little32(std::uint32_t value) { return little16(int(value & 0xffff)) + little16(int(value >> 16)); }

// A GIF of one pixel on a logical screen of `width` × `height`: the decoder makes a canvas
// of the whole screen. 43 bytes.
inline QByteArray gifScreen(int width, int height)
{
    QByteArray gif("GIF89a", 6);
    gif += little16(width) + little16(height);
    gif += char(0x80); // a global colour table of two entries
    gif += char(0);
    gif += char(0);
    gif += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    gif += char(0x2c); // one image of one pixel
    gif += little16(0) + little16(0) + little16(1) + little16(1);
    gif += char(0);
    gif += QByteArray("\x02\x02\x44\x01\x00", 5); // LZW: clear, 0, end
    gif += char(0x3b);
    return gif;
}

// A BMP declaring `width` × `height` at 8 bits, run-length coded, whose data is only the
// end-of-picture code: a kilobyte for a picture of that size.
inline QByteArray rleBmp(int width, int height)
{
    const QByteArray palette(256 * 4, '\0');
    const QByteArray data("\x00\x01", 2);
    const std::uint32_t offset = 14 + 40 + std::uint32_t(palette.size());
    QByteArray bmp("BM", 2);
    bmp += little32(offset + std::uint32_t(data.size())) + little32(0) + little32(offset);
    bmp += little32(40) + little32(std::uint32_t(width)) + little32(std::uint32_t(height));
    bmp += little16(1) + little16(8) + little32(1) /* RLE8 */ + little32(std::uint32_t(data.size()));
    bmp += little32(2835) + little32(2835) + little32(256) + little32(0);
    return bmp + palette + data;
}

// An animated WebP whose canvas is `width` × `height` and whose one frame is a single
// pixel: the decoder makes the whole canvas. Empty if Qt cannot write WebP here.
inline QByteArray webpCanvas(int width, int height)
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(QColor(10, 20, 30));
    QByteArray still;
    QBuffer buffer(&still);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(100);
    if (!writer.write(pixel) || still.size() < 20)
        return {};
    const QByteArray frame = still.mid(12); // its VP8 or VP8L chunk
    const auto chunk = [](const char* type, QByteArray data) {
        const std::uint32_t size = std::uint32_t(data.size());
        if (data.size() % 2)
            data += char(0);
        return QByteArray(type, 4) + little32(size) + data;
    };
    const auto little24 = [](int value) { return little16(value & 0xffff).append(char((value >> 16) & 0xff)); };
    const QByteArray canvas = QByteArray(1, char(0x02)) + QByteArray(3, '\0') + little24(width - 1) + little24(height - 1);
    const QByteArray animation = little32(0) + little16(0);
    const QByteArray animationFrame = little24(0) + little24(0) + little24(0) + little24(0) + little24(100) + char(0) + frame;
    const QByteArray body = QByteArray("WEBP", 4) + chunk("VP8X", canvas) + chunk("ANIM", animation)
                            + chunk("ANMF", animationFrame);
    return QByteArray("RIFF", 4) + little32(std::uint32_t(body.size())) + body;
}

// A PNG of `chunks` empty text chunks before its pixels: each costs a decoder a round of
// reading however little it holds.
inline QByteArray pngOfManyChunks(int chunks)
{
    const QByteArray png = pngDeclaring(16, 16);
    const qsizetype pixels = png.indexOf("IDAT") - 4;
    return png.left(pixels) + pngChunk("tEXt", QByteArray("a\0", 2)).repeated(chunks) + png.mid(pixels);
}

} // namespace plomvex::test
