#pragma once

#include "platform/picture_reader.h"

#include <QFile>
#include <QImageReader>

#include <atomic>

#include <unistd.h>

namespace plomvex {

// Decodes in the test's own process with Qt's reader, for tests of what the views do with
// a picture (their files are the tests' own), or refuses every picture as `refusal` says.
class FakePictureReader final : public PictureReader {
public:
    std::atomic<ImageRefusal> refusal {ImageRefusal::none};
    std::atomic_int reads {0};

    GuardedImage read(int descriptor, QSize size, ImageFit fit, const ImageLimits&, const StopFlag*, std::uint64_t) override
    {
        ++reads;
        GuardedImage result;
        result.refusal = refusal.load();
        if (result.refusal == ImageRefusal::none) {
            QFile file;
            file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
            QImageReader reader(&file);
            reader.setAutoTransform(true);
            result.image = reader.read();
            if (result.image.isNull())
                result.refusal = ImageRefusal::notAnImage;
            else if (size.isValid() && !size.isEmpty()) {
                result.image = result.image.scaled(
                    size, fit == ImageFit::within ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding,
                    Qt::SmoothTransformation);
                // As the real reader, a covering picture cut to the box about its middle.
                const QSize kept = result.image.size().boundedTo(size);
                result.image = result.image.copy(QRect(QPoint((result.image.width() - kept.width()) / 2,
                                                              (result.image.height() - kept.height()) / 2),
                                                       kept));
            }
        }
        ::close(descriptor);
        return result;
    }
};

} // namespace plomvex
