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

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/socket.h>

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

// The outcome codes are ImageRefusal's values (platform/picture_reader.h).
struct Reply {
    std::uint32_t magic = kReplyMagic;
    std::int32_t refusal = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t hasAlpha = 0; // QImage's premultiplied ARGB32 when set, else its RGB32 (0xffRRGGBB)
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

// Sends the `size` bytes of `data` as one message with `descriptor` attached; true when
// all of it went.
inline bool sendWithDescriptor(int socket, const void* data, size_t size, int descriptor)
{
    iovec part {const_cast<void*>(data), size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] {};
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    ssize_t sent = 0;
    do
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == ssize_t(size);
}

// Receives `size` bytes into `data` and the descriptor attached to them (-1 when none,
// closed on exec); the count received, 0 at the end.
inline ssize_t receiveWithDescriptor(int socket, void* data, size_t size, int& descriptor)
{
    descriptor = -1;
    iovec part {data, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] {};
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = 0;
    do
        got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC | MSG_WAITALL);
    while (got < 0 && errno == EINTR);
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS && header->cmsg_len >= CMSG_LEN(sizeof(int)))
            std::memcpy(&descriptor, CMSG_DATA(header), sizeof(int));
    return got;
}

} // namespace plomvex::picture_protocol
