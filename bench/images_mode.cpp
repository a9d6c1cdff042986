#include "bench/images_mode.h"

#include "bench/bench_support.h"
#include "home/wallpaper_images.h"
#include "pages/captures_page.h"
#include "platform/guarded_image_reader.h"
#include "platform/linux/heap_return.h"
#include "tests/support/hostile_images.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The process's resident memory now and at its peak since the peak was last reset, in kB.
long statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Reading {
    double ms = 0;
    long peakRiseKb = 0;
    bool refused = false;
};

Reading measure(const std::function<bool()>& read)
{
    plomvex::returnFreedMemory();
    const long before = statusKilobytes("VmRSS:");
    resetPeak();
    const auto start = std::chrono::steady_clock::now();
    Reading reading;
    reading.refused = read();
    reading.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    reading.peakRiseKb = statusKilobytes("VmHWM:") - before;
    return reading;
}

} // namespace

int imagesMode(const QStringList&)
{
    using namespace plomvex;
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString wallpapers = dir.filePath(QStringLiteral("Wallpapers"));
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        test::writeBytes(path, bytes);
        return path;
    };
    QString big = file("big.jpg", test::jpegDeclaring({16, 16}));
    QFile(big).resize(50'000'000);
    const std::pair<const char*, QString> files[] = {
        {"scan bomb, stray byte after the start marker",
         file("stray.jpg", test::withStrayByteAfterStart(test::progressiveJpeg({1024, 768}, 2000)))},
        {"sequential 8192x6144 4:4:4 JPEG, three scans",
         file("three.jpg", test::flatJpeg({8192, 6144}, 3, test::JpegScans::onePerComponent))},
        {"progressive 8192x6144 CMYK JPEG, stray byte",
         file("cmyk.jpg", test::withStrayByteAfterStart(test::flatJpeg({8192, 6144}, 4, test::JpegScans::progressiveFirst)))},
        {"PNG, 200 zTXt chunks of 8 MB inflated", file("text.png", test::pngWithText(200, 8'000'000))},
        {"PNG, the same text after the pixels", file("late.png", test::pngWithText(200, 8'000'000, true))},
        {"SVG named .png",
         file("drawing.png", R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64"/></svg>)")},
        {"50 MB file", big},
    };
    bool allRefused = true;
    for (const auto& [name, path] : files) {
        const Reading imported = measure([&] { return !importWallpaperImage(path, wallpapers).ok(); });
        const Reading card = measure([&] { return readThumbnail(path, QSize(200, 108)).isNull(); });
        allRefused = allRefused && imported.refused && card.refused;
        std::printf("%-48s import %s %7.2f ms rss_peak_rise=%ld kB | card %s %7.2f ms rss_peak_rise=%ld kB\n", name,
                    imported.refused ? "refused" : "READ", imported.ms, imported.peakRiseKb,
                    card.refused ? "refused" : "READ", card.ms, card.peakRiseKb);
    }
    std::printf("resident_after_kb=%ld\n", statusKilobytes("VmRSS:"));
    return allRefused ? 0 : bench::fail(QStringLiteral("a file was read"));
}
