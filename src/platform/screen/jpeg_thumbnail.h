#pragma once

#include "model/outcome.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace plomvex {

// The size an image is reduced to so that its longer side is at most `longestSide`
// (never enlarged; each side at least one pixel).
QSize thumbnailSize(QSize size, int longestSide);

// The image reduced to `longestSide`, without alpha, encoded as JPEG at `quality`
// (0 to 100).
Outcome<QByteArray> encodeJpegThumbnail(const QImage& image, int longestSide, int quality);

} // namespace plomvex
