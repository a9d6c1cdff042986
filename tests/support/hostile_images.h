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
// of zeros: a decoder makes up the rest, as slowly as the declared size asks.
inline QByteArray pngDeclaring(std::uint32_t width, std::uint32_t height, int rows = 16)
{
    QByteArray header = bigEndian(width) + bigEndian(height);
    header += char(8); // bit depth
    header += char(0); // grey
    header += QByteArray(3, '\0');
    // One filter byte and `width` zeros per row, compressed (qCompress puts its own length first).
    const QByteArray raw(qsizetype(rows) * (qsizetype(width) + 1), '\0');
    const QByteArray data = qCompress(raw, 9).mid(4);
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

// An icon whose directory lists one 256 × 256 picture that is really a `side` × `side` PNG.
inline QByteArray iconHiding(int side)
{
    QImage picture(side, side, QImage::Format_Mono);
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

} // namespace plomvex::test
