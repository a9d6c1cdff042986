#pragma once

#include <QImage>
#include <QSize>

namespace plomvex::image_reader {

// Why a picture was not decoded; the same values as the program's ImageRefusal.
enum class Refusal : int {
    none = 0,
    notAnImage = 3,   // not a picture in an accepted format, or one the walk cannot follow
    tooLarge = 4,     // its declared or decoded size, or the decoder's memory, over the limit
    tooManyScans = 5, // a progressive JPEG of more scans than any encoder writes
    noSandbox = 9,    // the reader could not enter its system-call filter, so it reads nothing
};

enum class Fit { within, covering };

struct Limits {
    qint64 maxPixels = 8192 * 6144;
    // What a PNG's compressed text and colour profile may inflate to, all together.
    qint64 maxInflatedMetadataBytes = 4 * 1024 * 1024;
    int maxScans = 32;
    // What the JPEG decoder keeps beside the picture: a multi-scan file's coefficients.
    int allocationMB = 256;
};

struct Decoded {
    QImage image; // null when refused
    Refusal refusal = Refusal::none;
};

// What a picture file's own structure says before a pixel is decoded: a JPEG's markers
// walked as its decoder walks them, a PNG's chunks, an icon's directory and the PNG
// pictures in it, a GIF's logical screen. `none` when nothing there is over the limits.
// Reads the open `descriptor` from its start.
Refusal checkStructure(int descriptor, const Limits& limits = {});

// Whether a decoded picture is larger than it may be: over the pixel limit, or of more
// pixels than its header declared (`declared` invalid when it declared none).
bool exceedsDeclaredSize(QSize decoded, QSize declared, qint64 maxPixels);

// The first picture of the open file `descriptor`, with its orientation applied, reduced
// to `size` as `fit` says (never enlarged; an invalid size keeps its own), after the
// structure's checks; a covering picture is then cut to `size` about its middle, so
// either fit gives no more than `size`. Only the accepted formats are decoded, by content.
Decoded decodePicture(int descriptor, QSize size, Fit fit, const Limits& limits = {});

} // namespace plomvex::image_reader
