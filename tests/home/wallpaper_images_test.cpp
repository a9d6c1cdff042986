#include "home/wallpaper_images.h"
#include "support/resident_memory.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QFuture>
#include <QImageReader>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {
namespace {

using test::residentKilobytes;

// A new profile: the Home page decodes its wallpaper, then the settings grid asks for
// every thumbnail at once, each drawing its missing built-in file on a pool thread.
// What is left resident afterwards is the thumbnails, not the full-size pictures.
TEST(WallpaperImages, DrawingTheBuiltInsForTheGridLeavesNoFullSizePictureResident)
{
    // A two-core machine's pool: Qt's painting of the pictures borrows it, so wallpaper
    // jobs waiting for their turn to draw must not be holding it.
    QThreadPool* qtPool = QThreadPool::globalInstance();
    const int qtPoolThreads = qtPool->maxThreadCount();
    qtPool->setMaxThreadCount(2);
    const auto restore = qScopeGuard([&] { qtPool->setMaxThreadCount(qtPoolThreads); });
    const test::TempDir dir;
    const std::vector<Wallpaper> home = builtInWallpapersIn(dir.file(QStringLiteral("home")));
    ASSERT_TRUE(wallpaperWork().run([&] {
        return ensureBuiltInWallpaper(home[0].path) && !downsampledImage(home[0].path, kHomeImagePixels).isNull();
    }).result());

    const std::vector<Wallpaper> grid = builtInWallpapersIn(dir.file(QStringLiteral("grid")));
    const long before = residentKilobytes();
    std::vector<QFuture<QImage>> thumbnails;
    for (const Wallpaper& w : grid) {
        const QString path = w.path;
        thumbnails.push_back(wallpaperWork().run([path] {
            return ensureBuiltInWallpaper(path) ? downsampledImage(path, kTilePixels) : QImage();
        }));
    }
    for (QFuture<QImage>& thumbnail : thumbnails) {
        const QImage image = thumbnail.result();
        EXPECT_EQ(std::max(image.width(), image.height()), kTilePixels);
    }
    for (const Wallpaper& w : grid) {
        EXPECT_EQ(QImageReader(w.path).size(), QSize(kBuiltInWidth, kBuiltInHeight)) << qPrintable(w.path);
    }
    const long fullSizeKilobytes = long(kBuiltInWidth) * kBuiltInHeight * 4 / 1024;
    EXPECT_LT(residentKilobytes() - before, fullSizeKilobytes / 2);
}

// The program has long freed big blocks (its data file's text, a decoded picture), after
// which glibc serves pictures from the threads' own arenas; drawing a built-in file
// there leaves nothing of the full-size picture behind.
TEST(WallpaperImages, DrawingABuiltInOnAPoolThreadLeavesNothingResident)
{
    QByteArray(64 * 1024 * 1024, 'x').clear();
    const test::TempDir dir;
    const QString path = builtInWallpapersIn(dir.path())[2].path;
    const long before = residentKilobytes();
    ASSERT_TRUE(wallpaperWork().run([path] { return ensureBuiltInWallpaper(path); }).result());
    const long fullSizeKilobytes = long(kBuiltInWidth) * kBuiltInHeight * 4 / 1024;
    EXPECT_LT(residentKilobytes() - before, fullSizeKilobytes / 2);
}

// Several threads asking for the same missing file: it is drawn and written once. Each
// keeps the file it found open, so a file written again would show another inode.
TEST(WallpaperImages, ABuiltInFileAskedForByManyThreadsIsWrittenOnce)
{
    const test::TempDir dir;
    const QString path = builtInWallpapersIn(dir.path())[1].path;
    QThreadPool askers;
    askers.setMaxThreadCount(4);
    std::vector<QFuture<int>> asks;
    for (int i = 0; i < 4; ++i)
        asks.push_back(QtConcurrent::run(&askers, [path] {
            return ensureBuiltInWallpaper(path) ? ::open(QFile::encodeName(path).constData(), O_RDONLY) : -1;
        }));
    std::set<ino_t> written;
    for (QFuture<int>& ask : asks) {
        const int fd = ask.result();
        ASSERT_GE(fd, 0);
        struct stat info {};
        ASSERT_EQ(::fstat(fd, &info), 0);
        written.insert(info.st_ino);
        ::close(fd);
    }
    EXPECT_EQ(written.size(), 1u);
}

} // namespace
} // namespace plomvex
