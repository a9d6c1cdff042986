#pragma once

#include "platform/owned_pool.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <chrono>
#include <cstdint>

namespace plomvex {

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

// Why a picture was refused, in words that follow what names it ("is too large to use"
// after “beach.jpg”); empty when it was read or only stopped.
QString imageRefusalWords(ImageRefusal refusal);

// The formats read, as QImageReader names them: no other is decoded.
const QList<QByteArray>& acceptedImageFormats();

// The file dialogs' filter: the file names of the accepted formats that `readable` (the
// installed plugins' formats) holds, so nothing offered fails to read.
QString imageFileNameFilter(const QList<QByteArray>& readable);
// The same for the formats this program's plugins read.
QString imageFileNameFilter();

// Sets Qt's decode limit (kImageAllocationLimitMB) for the program's own pictures, which
// is one for the whole process: once, on the main thread, before any picture is read.
void setImageAllocationLimit();

// Pictures read one after another from one place (the cards of one listing of a folder):
// they may share a picture reader, which saves its start for each, and no picture of
// another batch is read by that reader. Its readers go when it does. Pictures read
// without a batch get a reader each.
class PictureBatch {
public:
    PictureBatch();
    ~PictureBatch();
    PictureBatch(const PictureBatch&) = delete;
    PictureBatch& operator=(const PictureBatch&) = delete;

    std::uint64_t id() const { return id_; }

private:
    std::uint64_t id_;
};

// Decodes the first picture of a user's file with its orientation applied, reduced to
// `size` as `fit` says (never enlarged); an invalid size keeps the picture's own. The file
// is opened here without waiting and must be a regular file of at most the file size
// limit; it is decoded by the picture reader (pictureReader()), outside the program, in an
// accepted format by its content (whatever its name says). Returns within the time limit,
// and soon after `stop` is raised. Any thread but the main one (it waits for the reader).
GuardedImage readImageFile(const QString& path, QSize size, ImageFit fit, const StopFlag* stop = nullptr,
                           const ImageLimits& limits = {}, const PictureBatch* batch = nullptr);
// The same for a picture that came as bytes from outside the program (a track's artwork
// from the network): handed to the picture reader as a sealed file in memory, so it is
// decoded there, in an accepted format only, never in the program. Any thread but the
// main one.
GuardedImage readImageBytes(const QByteArray& bytes, QSize size, ImageFit fit, const StopFlag* stop = nullptr,
                            const ImageLimits& limits = {});
// The reader's resident peak in kB during the calling thread's last readImageFile, as far
// as it was seen (for the bench, which reads through the program's own paths).
long lastReaderPeakKilobytes();

} // namespace plomvex
