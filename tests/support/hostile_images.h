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
