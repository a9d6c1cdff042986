#pragma once

// What the program and its picture reader (plomvex-image-reader) say to each other over
// the stream socket the reader gets as descriptor 3. Both are built from the one source
// tree, so the messages are plain structures in the machine's own byte order.
//
// The program sends one request at a time, with the open picture file attached
// (SCM_RIGHTS); the reader answers with a reply and, when it read the picture, the
// scaled pixels: `height` rows of `width` 32-bit pixels, nothing else of the file.

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace plomvex::picture_protocol {

inline constexpr int kReaderSocket = 3;
inline constexpr char kServeArgument[] = "--serve";
inline constexpr std::uint32_t kRequestMagic = 0x504c5251; // "PLRQ"
inline constexpr std::uint32_t kReplyMagic = 0x504c5250;   // "PLRP"

enum class Fit : std::int32_t { within, covering };

struct Request {
    std::uint32_t magic = kRequestMagic;
    std::int32_t width = 0; // 0 keeps the picture's own size
    std::int32_t height = 0;
    Fit fit = Fit::within;
    std::int64_t maxPixels = 0;
    std::int64_t maxInflatedMetadataBytes = 0;
    std::int32_t maxScans = 0;
    std::int32_t allocationMB = 0;
};

// The outcome codes are ImageRefusal's values (platform/guarded_image_reader.h).
struct Reply {
    std::uint32_t magic = kReplyMagic;
    std::int32_t refusal = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t hasAlpha = 0; // premultiplied ARGB when set, else RGB with an opaque first byte
    std::int32_t reserved = 0;
    std::int64_t peakKilobytes = 0; // the reader's resident peak while it read this picture
};

// The formats decoded at all, as QImageReader names them: the content decides, never the
// file's name.
inline const QList<QByteArray>& acceptedFormats()
{
    static const QList<QByteArray> formats {"jpeg", "png", "gif", "bmp", "ico", "cur", "webp", "tiff"};
    return formats;
}

} // namespace plomvex::picture_protocol
