#pragma once

#include "platform/owned_pool.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <chrono>

namespace plomvex {

// Why a picture file was not decoded.
enum class ImageRefusal {
    none,
    cannotOpen,     // the system refused to open it (see `reason`)
    notRegularFile, // a FIFO, a device, a socket or a folder
    notAnImage,     // not a picture in a format the guard looks into, or one it cannot follow
    tooLarge,       // its file, its declared or decoded size, or the decoder's memory is over the limit
    tooManyScans,   // a progressive JPEG of more scans than any encoder writes
    tooSlow,        // the decode used up its processor time
    stopped,        // its owner stopped it (the program quits)
};

// The most one decoded picture may take (Qt's own limit, which counts the picture alone).
inline constexpr int kImageAllocationLimitMB = 256;

struct ImageLimits {
    // The largest picture decoded at all: a 50-megapixel camera's full frame.
    qint64 maxPixels = 8192 * 6144;
    // The largest file read at all: a full-frame camera JPEG is well under it.
    qint64 maxFileBytes = 40 * 1024 * 1024;
    // What the decoder keeps beside the picture: a multi-scan JPEG's coefficient store.
    int allocationMB = kImageAllocationLimitMB;
    // What a PNG's compressed text and colour profile may inflate to, all together: the
    // decoder inflates each up to megabytes before it looks at the pixels.
    qint64 maxInflatedMetadataBytes = 4 * 1024 * 1024;
    // Encoders write about ten scans; each scan is another pass over every block.
    int maxScans = 32;
    // The processor time of the reading thread one decode may take.
    std::chrono::milliseconds cpuTime {3000};
};

enum class ImageFit {
    within,   // both sides at most the size asked for
    covering, // reduced only as far as still covering the size asked for
};

struct GuardedImage {
    QImage image; // null when refused
    ImageRefusal refusal = ImageRefusal::none;
    QString reason; // the system's reason for cannotOpen
    explicit operator bool() const { return refusal == ImageRefusal::none; }
};

// The formats the guard looks into, as QImageReader names them: no other is decoded.
const QList<QByteArray>& acceptedImageFormats();

// The file dialogs' filter: the file names of the accepted formats that `readable` (the
// installed plugins' formats) holds, so nothing offered fails to read.
QString imageFileNameFilter(const QList<QByteArray>& readable);
// The same for the formats this program's plugins read.
QString imageFileNameFilter();

// Sets Qt's decode limit (kImageAllocationLimitMB), which is one for the whole process:
// once, on the main thread, before any picture is read.
void setImageAllocationLimit();

// What a picture file's own structure says before a pixel is decoded: a JPEG's markers
// walked as its decoder walks them, a PNG's chunks and an icon's directory. `none` when
// nothing there is over the limits. Reads the open `descriptor` from its start.
ImageRefusal checkImageStructure(int descriptor, const ImageLimits& limits = {}, const StopFlag* stop = nullptr);

// Whether a decoded picture is larger than it may be: over the pixel limit, or of more
// pixels than its header declared (`declared` invalid when it declared none). The icon
// check refuses the icons known to hide a larger picture before they are decoded; this
// catches any the decoder still makes larger.
bool exceedsDeclaredSize(QSize decoded, QSize declared, qint64 maxPixels);

// Decodes the first picture of a file with its orientation applied, reduced to `size` as
// `fit` says (never enlarged); an invalid size keeps the picture's own. The file is opened
// without waiting and must be a regular file of at most the file size limit, in an
// accepted format by its content (whatever its name says); a picture over the limits is
// refused before its pixels are decoded where its structure tells, and after otherwise;
// the decode gives up when `stop` is raised or its processor time runs out. Any thread
// (Qt's decode limit must have been set first: setImageAllocationLimit).
GuardedImage readImageFile(const QString& path, QSize size, ImageFit fit, const StopFlag* stop = nullptr,
                           const ImageLimits& limits = {});

} // namespace plomvex
