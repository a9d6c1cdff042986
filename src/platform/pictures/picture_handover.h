#pragma once

#include "platform/picture_reader.h"
#include "platform/threads/owned_pool.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace plomvex {

// The program's picture reader, chosen where the program makes its other platform
// choices (the sandboxed reader processes, on Linux) and set once at start, before any
// picture is read; it is kept for the program's life. Until one is set every picture is
// refused as one no reader could start.
void setProgramPictureReader(PictureReader* reader);
// The reader a picture goes to: the program's, unless a test installed another.
PictureReader& pictureReader();
// Puts `reader` in place of the program's (nullptr puts the program's back). Tests only,
// before any picture is read.
void installPictureReader(PictureReader* reader);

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
