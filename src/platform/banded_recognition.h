#pragma once

#include "platform/line_bands.h"
#include "platform/text_recognizer.h"

#include <QHash>

#include <cstddef>
#include <functional>
#include <optional>

namespace plomvex {

// Reads the text lines of one piece of a band (a column of one of its panels), a
// Format_Grayscale8 image.
using BandReader = std::function<Outcome<QStringList>(const QImage& band)>;

// What was read from the last frame of one window, so that an unchanged frame, or
// the unchanged pieces of a changed one, are not read again. Used by one thread.
class RecognitionMemory {
public:
    // What the latest recognition through this memory did.
    struct Work {
        bool frameReused = false; // the whole frame equalled the last one
        int pieces = 0;
        int piecesRead = 0; // pieces the engine read; the others reused earlier lines
    };
    Work lastWork() const { return lastWork_; }

private:
    friend Outcome<QStringList> recognizeInBands(const BandReader&, const QImage&, const RecognitionCancel&,
                                                 RecognitionMemory*);
    qint64 frameImage_ = 0; // the last frame's image (QImage::cacheKey), handed again while unchanged
    std::optional<std::size_t> frameFingerprint_;
    QStringList frameLines_;
    QHash<std::size_t, QStringList> pieceLines_; // the last frame's pieces, by the pixels the engine was handed
    Work lastWork_;
};

// Reads an image band by band (lineBands), each band in pieces: panel by panel (a
// border between two grounds splits it), each panel column by column (a wide strip of
// ground parts it). The lines of each piece come in the reader's order, pieces left to
// right, bands top to bottom. Between pieces the recognition stops once cancelled, so
// no single reading keeps a cancelled recognition running for long. With a memory, a
// frame whose reduced copy equals the last recognised frame's gives the last lines at
// once, and a piece whose pixels equal a piece of the last frame reuses its lines; the
// memory changes only when the whole recognition succeeds.
Outcome<QStringList> recognizeInBands(const BandReader& readBand, const QImage& image, const RecognitionCancel& cancel,
                                      RecognitionMemory* memory = nullptr);

} // namespace plomvex
