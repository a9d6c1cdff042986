#include "imagereader/picture_service.h"

#include "imagereader/picture_decoder.h"
#include "imagereader/sandbox.h"
#include "platform/picture_reader_protocol.h"

#include <QBuffer>
#include <QImageReader>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plomvex::image_reader {
namespace {

namespace protocol = picture_protocol;

// A reader nobody asks anything of for this long ends; the program starts another when
// it needs one.
constexpr int kIdleEndMs = 10000;

bool sendAll(int socket, const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(socket, at, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += sent;
        size -= size_t(sent);
    }
    return true;
}

// One request with its picture; false at the end of the conversation. `descriptor` is
// -1 when no file came with it.
bool receiveRequest(int socket, protocol::Request& request, int& descriptor)
{
    descriptor = -1;
    pollfd waiting {socket, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&waiting, 1, kIdleEndMs);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return false;
    const ssize_t got = protocol::receiveWithDescriptor(socket, &request, sizeof request, descriptor);
    if (got != ssize_t(sizeof request) || request.magic != protocol::kRequestMagic) {
        if (descriptor >= 0)
            ::close(descriptor);
        return false;
    }
    return true;
}

// The kernel's count of the reader's resident peak, opened before the filter is entered:
// written to reset the peak before each picture, read for the peak after it.
int peakReset = -1;
int statusFile = -1;

void resetPeak()
{
    if (peakReset >= 0)
        [[maybe_unused]] const ssize_t written = ::pwrite(peakReset, "5", 1, 0);
}

long peakKilobytes()
{
    char text[4096];
    const ssize_t got = statusFile >= 0 ? ::pread(statusFile, text, sizeof text - 1, 0) : -1;
    if (got > 0) {
        text[got] = '\0';
        if (const char* peak = std::strstr(text, "VmHWM:"))
            return std::strtol(peak + 6, nullptr, 10);
    }
    rusage used {};
    ::getrusage(RUSAGE_SELF, &used);
    return used.ru_maxrss;
}

bool answer(int socket, const protocol::Request& request, int descriptor)
{
    Limits limits;
    limits.maxPixels = request.maxPixels;
    limits.maxInflatedMetadataBytes = request.maxInflatedMetadataBytes;
    limits.maxScans = request.maxScans;
    limits.allocationMB = request.allocationMB;
    QImageReader::setAllocationLimit(std::max(1, request.allocationMB));
    Decoded decoded;
    resetPeak();
    if (descriptor >= 0) {
        allowProcessorTime(kCpuSecondsPerPicture);
        decoded = decodePicture(descriptor, QSize(request.width, request.height),
                                request.fit == protocol::Fit::covering ? Fit::covering : Fit::within, limits);
        ::close(descriptor);
    } else {
        decoded.refusal = Refusal::notAnImage;
    }
    protocol::Reply reply;
    QImage image;
    if (decoded.refusal == Refusal::none) {
        const bool alpha = decoded.image.hasAlphaChannel();
        image = decoded.image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        decoded.image = QImage();
        reply.width = image.width();
        reply.height = image.height();
        reply.hasAlpha = alpha ? 1 : 0;
    }
    reply.refusal = int(decoded.refusal);
    reply.peakKilobytes = peakKilobytes();
    // What the decoding freed goes back to the system before the answer, not after: the
    // program looks at the reader's size as it answers, to keep it for the next picture
    // only if it holds no more than a fresh reader and the picture it sends.
    ::malloc_trim(0);
    if (!sendAll(socket, &reply, sizeof reply))
        return false;
    // Rows of whole 32-bit pixels, nothing between them: one run of bytes.
    return image.isNull() || sendAll(socket, image.constBits(), size_t(image.sizeInBytes()));
}

} // namespace

int openMemoryCounts()
{
    peakReset = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    statusFile = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    return peakReset;
}

void loadImagePlugins()
{
    for (const QByteArray& format : protocol::acceptedFormats()) {
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        QImageReader reader(&nothing, format);
        reader.canRead();
    }
}

int servePictures(int socket)
{
    protocol::Request request;
    int descriptor = -1;
    while (receiveRequest(socket, request, descriptor)) {
        if (!answer(socket, request, descriptor))
            return 1;
        // What the picture's decoding freed goes back to the system before the reader
        // waits for the next.
        ::malloc_trim(0);
    }
    return 0;
}

int refusePictures(int socket, Refusal why)
{
    protocol::Request request;
    int descriptor = -1;
    while (receiveRequest(socket, request, descriptor)) {
        if (descriptor >= 0)
            ::close(descriptor);
        protocol::Reply reply;
        reply.refusal = int(why);
        if (!sendAll(socket, &reply, sizeof reply))
            return 1;
    }
    return 0;
}

} // namespace plomvex::image_reader
