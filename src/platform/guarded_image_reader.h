#pragma once

#include "platform/owned_pool.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>

namespace plomvex {

// Why a picture file was not decoded.
enum class ImageRefusal {
    none,
    cannotOpen,     // the system refused to open it (see `reason`)
    notRegularFile, // a FIFO, a device, a socket or a folder
    notAnImage,     // no decoder took it
    tooLarge,       // its declared or decoded size, or the decoder's memory, is over the limit
    tooManyScans,   // a progressive JPEG of more scans than any encoder writes
    tooSlow,        // the decode used up its processor time
    stopped,        // its owner stopped it (the program quits)
};

struct ImageLimits {
    // The largest picture decoded at all: a 50-megapixel camera's full frame.
    qint64 maxPixels = 8192 * 6144;
    // The most the decoder may allocate, the JPEG decoder's coefficient store among it.
    int allocationMB = 256;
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

// Decodes the first picture of a file with its orientation applied, reduced to `size` as
// `fit` says (never enlarged); an invalid size keeps the picture's own. The file is opened
// without waiting and must be a regular file; a picture over the limits is refused before
// its pixels are decoded where its header tells, and after otherwise; the decode gives up
// when `stop` is raised or its processor time runs out. Any thread.
GuardedImage readImageFile(const QString& path, QSize size, ImageFit fit, const StopFlag* stop = nullptr,
                           const ImageLimits& limits = {});

} // namespace plomvex
