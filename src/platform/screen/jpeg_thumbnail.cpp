#include "platform/screen/jpeg_thumbnail.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>

namespace plomvex {

QSize thumbnailSize(QSize size, int longestSide)
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= longestSide || longest <= 0)
        return size;
    const double scale = double(longestSide) / double(longest);
    return QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
}

Outcome<QByteArray> encodeJpegThumbnail(const QImage& image, int longestSide, int quality)
{
    if (image.isNull())
        return Outcome<QByteArray>::failure(QStringLiteral("The frame holds no image."));
    const QImage reduced = image.scaled(thumbnailSize(image.size(), longestSide), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(reduced))
        return Outcome<QByteArray>::failure(QStringLiteral("The thumbnail could not be encoded: %1").arg(writer.errorString()));
    return bytes;
}

} // namespace plomvex
