#pragma once

#include "platform/guarded_image_reader.h"

#include <cstdint>

namespace plomvex {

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

// The program's picture reader: the sandboxed reader processes, made on first use and
// kept for the program's life (the quit stops them with all owned work), unless a test
// installed another.
PictureReader& pictureReader();
// Puts `reader` in place of the program's (nullptr puts the program's back). Tests only,
// before any picture is read.
void installPictureReader(PictureReader* reader);

} // namespace plomvex
