#include "home/wallpaper_images.h"

#include "engine/atomic_file.h"
#include "engine/regular_file.h"
#include "platform/pictures/picture_handover.h"
#include "platform/linux/system/heap_return.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUuid>

#include <cmath>
#include <mutex>

#include <sys/mman.h>

namespace plomvex {

namespace {

const QString kLeadName = QStringLiteral("AlpineStudy.jpg");
// The files of the built-in folder; the title is the part after the first hyphen.
const QStringList kFolderNames = {
    QStringLiteral("01-Dawn Haze.jpg"),
    QStringLiteral("02-Still Lake.jpg"),
    QStringLiteral("03-Evening Dunes.jpg"),
    QStringLiteral("04-Night Tide.jpg"),
};

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

void fillSky(QPainter& p, QSize size, const QColor& top, const QColor& middle, const QColor& bottom)
{
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, top);
    sky.setColorAt(0.55, middle);
    sky.setColorAt(1, bottom);
    p.fillRect(QRect(QPoint(0, 0), size), sky);
}

void glow(QPainter& p, QPointF centre, double radius, QColor colour)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0, colour);
    colour.setAlphaF(0);
    g.setColorAt(1, colour);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

// A ridge line of soft sine waves across the width, filled down to the bottom.
void ridge(QPainter& p, QSize size, double baseline, double height, double seed, const QColor& colour)
{
    const double w = size.width();
    QPainterPath path(QPointF(0, size.height()));
    for (int x = 0; x <= int(w); x += 8) {
        const double t = x / w;
        const double y = baseline - height * (0.55 * std::sin(t * 5.1 + seed) + 0.3 * std::sin(t * 11.3 + seed * 2.1)
                                              + 0.15 * std::sin(t * 23.7 + seed * 0.7));
        path.lineTo(x, y);
    }
    path.lineTo(w, size.height());
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// Sharp peaks for the alpine picture.
void peaks(QPainter& p, QSize size, double baseline, double height, int count, double seed, const QColor& colour)
{
    const double w = size.width();
    QPainterPath path(QPointF(0, size.height()));
    path.lineTo(0, baseline);
    for (int i = 0; i <= count * 2; ++i) {
        const double x = w * i / (count * 2.0);
        const double jitter = 0.6 + 0.4 * std::abs(std::sin(i * 1.7 + seed));
        const double y = i % 2 ? baseline - height * jitter : baseline - height * 0.25 * jitter;
        path.lineTo(x, y);
    }
    path.lineTo(w, size.height());
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

void drawScene(QPainter& p, QSize size, int scene)
{
    const double w = size.width();
    const double h = size.height();
    switch (scene) {
    case 0: { // Alpine Study: cool peaks under a pale morning sky
        fillSky(p, size, QColor(58, 86, 120), QColor(150, 172, 190), QColor(226, 214, 196));
        glow(p, QPointF(0.72 * w, 0.3 * h), 0.35 * w, QColor(255, 236, 200, 150));
        peaks(p, size, 0.62 * h, 0.3 * h, 5, 0.4, QColor(96, 116, 140));
        peaks(p, size, 0.74 * h, 0.22 * h, 7, 1.9, QColor(62, 80, 102));
        ridge(p, size, 0.86 * h, 0.05 * h, 3.1, QColor(34, 48, 60));
        break;
    }
    case 1: { // Dawn Haze: warm layered hills
        fillSky(p, size, QColor(70, 72, 112), QColor(214, 150, 140), QColor(246, 206, 160));
        glow(p, QPointF(0.3 * w, 0.55 * h), 0.3 * w, QColor(255, 220, 170, 190));
        const QColor far(170, 120, 130);
        const QColor near(60, 44, 62);
        for (int i = 0; i < 4; ++i)
            ridge(p, size, (0.6 + i * 0.1) * h, 0.06 * h, i * 1.3, mix(far, near, i / 3.0));
        break;
    }
    case 2: { // Still Lake: a calm horizon with its reflection
        fillSky(p, size, QColor(38, 70, 98), QColor(120, 164, 182), QColor(196, 214, 210));
        glow(p, QPointF(0.5 * w, 0.5 * h), 0.25 * w, QColor(255, 246, 220, 140));
        ridge(p, size, 0.52 * h, 0.04 * h, 0.9, QColor(52, 84, 96));
        QLinearGradient water(0, 0.52 * h, 0, h);
        water.setColorAt(0, QColor(86, 124, 140));
        water.setColorAt(1, QColor(22, 40, 52));
        p.fillRect(QRectF(0, 0.52 * h + 0.02 * h, w, h), water);
        p.setPen(QPen(QColor(255, 255, 255, 36), 3));
        for (int i = 0; i < 12; ++i) {
            const double y = 0.58 * h + i * 0.03 * h;
            p.drawLine(QPointF(0.5 * w - (40 + i * 18), y), QPointF(0.5 * w + (40 + i * 18), y));
        }
        break;
    }
    case 3: { // Evening Dunes: soft amber curves
        fillSky(p, size, QColor(44, 38, 70), QColor(170, 104, 92), QColor(232, 168, 112));
        glow(p, QPointF(0.64 * w, 0.48 * h), 0.22 * w, QColor(255, 210, 150, 200));
        ridge(p, size, 0.64 * h, 0.05 * h, 0.3, QColor(170, 102, 70));
        ridge(p, size, 0.74 * h, 0.07 * h, 2.2, QColor(128, 72, 54));
        ridge(p, size, 0.86 * h, 0.05 * h, 4.4, QColor(74, 42, 40));
        break;
    }
    default: { // Night Tide: deep blues with a moon and scattered stars
        fillSky(p, size, QColor(8, 14, 30), QColor(20, 40, 70), QColor(36, 64, 92));
        QRandomGenerator stars(7);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 260; ++i) {
            p.setBrush(QColor(255, 255, 255, 40 + int(stars.bounded(140))));
            const double r = 0.8 + stars.bounded(1.6);
            p.drawEllipse(QPointF(stars.bounded(w), stars.bounded(0.55 * h)), r, r);
        }
        glow(p, QPointF(0.78 * w, 0.22 * h), 0.12 * w, QColor(220, 230, 255, 120));
        p.setBrush(QColor(236, 238, 246));
        p.drawEllipse(QPointF(0.78 * w, 0.22 * h), 0.03 * w, 0.03 * w);
        ridge(p, size, 0.72 * h, 0.03 * h, 1.2, QColor(18, 34, 54));
        ridge(p, size, 0.84 * h, 0.04 * h, 3.7, QColor(10, 20, 34));
        break;
    }
    }
}

} // namespace

QString builtInWallpaperFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/plomvex/builtin-wallpapers-1");
}

std::vector<Wallpaper> builtInWallpapersIn(const QString& folder)
{
    std::vector<QString> files;
    for (const QString& name : kFolderNames)
        files.push_back(folder + QStringLiteral("/Wallpapers/") + name);
    return builtInWallpaperList(folder + QLatin1Char('/') + kLeadName, files);
}

const std::vector<Wallpaper>& builtInWallpapers()
{
    static const std::vector<Wallpaper> list = builtInWallpapersIn(builtInWallpaperFolder());
    return list;
}

namespace {

struct Mapping {
    void* data;
    size_t bytes;
};

// The full-size picture's pixels in memory of their own, mapped from the system: released,
// they go back to it at once. From the heap, a picture drawn on a pool thread can stay
// resident at the top of that thread's malloc arena, which not even malloc_trim returns.
QImage mappedCanvas(QSize size)
{
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    void* data = bytes ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : MAP_FAILED;
    if (data == MAP_FAILED)
        return QImage(size, QImage::Format_RGB32);
    return QImage(
        static_cast<uchar*>(data), size.width(), size.height(), bytesPerLine, QImage::Format_RGB32,
        [](void* info) {
            const auto* mapping = static_cast<Mapping*>(info);
            munmap(mapping->data, mapping->bytes);
            delete mapping;
        },
        new Mapping {data, bytes});
}

// Tiles and the Home page ask for the built-in files from several pool threads at once:
// one draws while the others wait and then find the file written, so each is drawn once
// and only one full-size picture is in memory at a time.
std::mutex& builtInDrawing()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

// Thumbnails decode side by side; the built-in pictures are drawn one at a time anyway.
constexpr int kWallpaperThreads = 2;

QImage drawBuiltInWallpaper(const QString& fileName, QSize size)
{
    QImage image = mappedCanvas(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qsizetype index = kFolderNames.indexOf(fileName);
    drawScene(painter, size, index < 0 ? 0 : int(index) + 1);
    return image;
}

OwnedPool& wallpaperWork()
{
    // Made on first use and kept for the program's life; the quit stops it with every
    // other pool, and one first asked for during the quit is made stopped.
    static OwnedPool* pool = new OwnedPool(kWallpaperThreads);
    return *pool;
}

bool ensureBuiltInWallpaper(const QString& path, const StopFlag* stop)
{
    if (QFileInfo::exists(path))
        return true;
    const std::lock_guard<std::mutex> drawing(builtInDrawing());
    if (QFileInfo::exists(path))
        return true;
    // A quit waits for the drawing no longer than it must.
    if (stop && stop->requested())
        return false;
    QByteArray bytes;
    {
        const QImage image = drawBuiltInWallpaper(QFileInfo(path).fileName(), QSize(kBuiltInWidth, kBuiltInHeight));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(90);
        if (!writer.write(image))
            return false;
    }
    if (stop && stop->requested())
        return false;
    return writeFileAtomically(path, std::string_view(bytes.constData(), size_t(bytes.size())), trackedFileSystem()).ok();
}

namespace {

// Decodes as `downsampledImage` does; the failure is the import's text.
Outcome<QImage> decodeImageFile(const QString& path, int maxPixels, const StopFlag* stop)
{
    if (path.startsWith(builtInWallpaperFolder() + QLatin1Char('/')))
        ensureBuiltInWallpaper(path, stop);
    ImageLimits limits;
    limits.maxPixels = kMaxImagePixels;
    limits.allocationMB = kPhotoAllocationMB;
    GuardedImage read = readImageFile(path, QSize(maxPixels, maxPixels), ImageFit::within, stop, limits);
    switch (read.refusal) {
    case ImageRefusal::none:
        return std::move(read.image);
    case ImageRefusal::cannotOpen:
        return Outcome<QImage>::failure(QStringLiteral("The file couldn’t be opened. ") + read.reason + QLatin1Char('.'));
    case ImageRefusal::notRegularFile:
        return Outcome<QImage>::failure(QString::fromUtf8(kNotARegularFile));
    default:
        // Named, so that a message about several files tells which one.
        return Outcome<QImage>::failure(QStringLiteral("\u201c%1\u201d %2.")
                                            .arg(QFileInfo(path).fileName(), imageRefusalWords(read.refusal)));
    }
}

} // namespace

QImage downsampledImage(const QString& path, int maxPixels, const StopFlag* stop)
{
    Outcome<QImage> image = decodeImageFile(path, maxPixels, stop);
    // The full-size picture and the decoder's buffers, freed into this thread's heap.
    returnFreedMemory();
    return image ? std::move(image).value() : QImage();
}

Outcome<Wallpaper> importWallpaperImage(const QString& picked, const QString& folder, const StopFlag* stop)
{
    const Outcome<QImage> decoded = decodeImageFile(picked, kImportPixels, stop);
    if (!decoded)
        return Outcome<Wallpaper>::failure(decoded.error());
    const QImage& image = decoded.value();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(kImportQuality);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return Outcome<Wallpaper>::failure(QStringLiteral("The file couldn’t be saved."));
    if (QFileInfo(folder).isSymLink())
        return Outcome<Wallpaper>::failure(QStringLiteral("The wallpaper folder is a symbolic link."));
    if (const Status made = realFileSystem().createFolders(folder); !made)
        return Outcome<Wallpaper>::failure(made.error());
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString title = importedWallpaperTitle(QFileInfo(picked).fileName());
    const QString path = QDir(folder).filePath(uuid + QLatin1Char('_') + title + QStringLiteral(".jpg"));
    if (const Status written = writeFileAtomically(path, std::string_view(bytes.constData(), size_t(bytes.size())),
                                                   trackedFileSystem());
        !written)
        return Outcome<Wallpaper>::failure(written.error());
    return Wallpaper {QStringLiteral("user:") + uuid, title, path, true};
}

} // namespace plomvex
