#pragma once

#include "platform/screen/line_bands.h"
#include "platform/text_recognizer.h"

#include <QHash>

#include <cstddef>
#include <deque>
#include <functional>

namespace plomvex {

// Reads the text lines of one piece of a band (a column of one of its panels), a
// Format_Grayscale8 image.
using BandReader = std::function<Outcome<QStringList>(const QImage& band)>;

// What was read from the last few frames of one window, so that a frame seen before, or
// the pieces of a changed one seen before, are not read again. More than one frame: a
// window whose text cursor blinks alternates between two frames, and each check finds it
// in either, so with the last frame alone every check would read the cursor's line
// again. Used by one thread.
class RecognitionMemory {
public:
    // What the latest recognition through this memory did.
    struct Work {
        bool frameReused = false; // the whole frame equalled the last one
        int pieces = 0;
        int piecesRead = 0; // pieces the engine read; the others reused earlier lines
    };
    Work lastWork() const { return lastWork_; }

    // The frames remembered: the cursor's two looks and one more (the frame before a
    // line was typed, say). Each holds only its lines.
    static constexpr std::size_t kRememberedFrames = 3;

private:
    friend Outcome<QStringList> recognizeInBands(const BandReader&, const QImage&, const RecognitionCancel&,
                                                 RecognitionMemory*);
    struct Frame {
        qint64 image = 0; // the frame's image (QImage::cacheKey), handed again while unchanged
        std::size_t fingerprint = 0;
        QStringList lines;
        QHash<std::size_t, QStringList> pieceLines; // by the pixels the engine was handed
    };
    // The frame reused or read, latest first.
    Frame* frameWith(const std::function<bool(const Frame&)>& matches);
    const QStringList* knownPiece(std::size_t key) const;
    std::deque<Frame> frames_; // latest first, at most kRememberedFrames
    Work lastWork_;
};

// Reads an image band by band (lineBands), each band in pieces: panel by panel (a
// border between two grounds splits it), each panel column by column (a wide strip of
// ground parts it). The lines of each piece come in the reader's order, pieces left to
// right, bands top to bottom. Between pieces the recognition stops once cancelled, so
// no single reading keeps a cancelled recognition running for long. With a memory, a
// frame whose reduced copy equals a remembered frame's gives that frame's lines at once,
// and a piece whose pixels equal a piece of a remembered frame reuses its lines; the
// memory changes only when the whole recognition succeeds.
Outcome<QStringList> recognizeInBands(const BandReader& readBand, const QImage& image, const RecognitionCancel& cancel,
                                      RecognitionMemory* memory = nullptr);

} // namespace plomvex
