#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <cstdint>

namespace plomvex {

class StopFlag;

// Why a picture file was not decoded. The values travel between the program and its
// picture reader (platform/picture_reader_protocol.h): new ones go at the end.
enum class ImageRefusal {
    none,
    cannotOpen,     // the system refused to open it (see `reason`), or no reader could start
    notRegularFile, // a FIFO, a device, a socket or a folder
    notAnImage,     // not a picture in a format the reader decodes, or one it cannot follow
    tooLarge,       // its file, its declared or decoded size, or the reader's memory is over the limit
    tooManyScans,   // a progressive JPEG of more scans than any encoder writes
    tooSlow,        // the reader did not answer within the time limit
    stopped,        // its owner stopped it (the program quits)
    readerEnded,    // the reader ended without an answer: a crash, or its own limits
    noSandbox,      // this system would not let the reader enter its sandbox, so nothing was read
};

// The most one decoded picture may take (Qt's own limit, which counts the picture alone).
inline constexpr int kImageAllocationLimitMB = 256;

struct ImageLimits {
    // The largest picture decoded at all: a 50-megapixel camera's full frame.
    qint64 maxPixels = 8192 * 6144;
    // The largest file read at all: a camera's largest JPEG, with room. What a file may
    // cost is bounded by the reader's sandbox, not by its size.
    qint64 maxFileBytes = 128 * 1024 * 1024;
    // What the decoder keeps beside the picture: a multi-scan JPEG's coefficient store.
    int allocationMB = kImageAllocationLimitMB;
    // What a PNG's compressed text and colour profile may inflate to, all together: the
    // decoder inflates each up to megabytes before it looks at the pixels.
    qint64 maxInflatedMetadataBytes = 4 * 1024 * 1024;
    // Encoders write about ten scans; each scan is another pass over every block.
    int maxScans = 32;
    // How long the reader may take over one picture, from the request to the last pixel:
    // past it the reader is killed.
    std::chrono::milliseconds timeLimit {3000};
};

enum class ImageFit {
    within,   // both sides at most the size asked for
    covering, // reduced only as far as still covering the size asked for
};

struct GuardedImage {
    QImage image; // null when refused
    ImageRefusal refusal = ImageRefusal::none;
    QString reason; // the system's reason for cannotOpen
    long readerPeakKilobytes = 0; // the reader's resident peak, as far as it was seen
    explicit operator bool() const { return refusal == ImageRefusal::none; }
};


// Decodes the pictures of files the user gave the program (wallpapers, captures, the
// image check) where a crafted file cannot cost the program its memory or its time.
class PictureReader {
public:
    virtual ~PictureReader() = default;

    // The picture of `descriptor`, an open regular file the read takes over (and closes),
    // reduced to `size` as `fit` says, within `limits`. Returns within `limits.timeLimit`
    // and soon after `stop` is raised. Any thread but the main one; several at once.
    // `batch` (PictureBatch::id(), 0 for none) names the pictures that may share a reader:
    // a reader never reads pictures of two batches.
    virtual GuardedImage read(int descriptor, QSize size, ImageFit fit, const ImageLimits& limits,
                              const StopFlag* stop, std::uint64_t batch = 0) = 0;
    // The batch's pictures are all read: its kept readers go.
    virtual void endBatch(std::uint64_t /*batch*/) {}
};

} // namespace plomvex
