#include "bench/images_mode.h"

#include "bench/bench_support.h"
#include "home/wallpaper_images.h"
#include "pages/captures_page.h"
#include "platform/pictures/picture_handover.h"
#include "platform/linux/system/heap_return.h"
#include "tests/support/hostile_images.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace plomvex;

// A read ends within the reader's time limit; this is that limit with the margin of a
// loaded machine.
constexpr double kBoundMs = 3500;
// What the program may keep beyond the pictures it gets back.
constexpr long kResidentSlackKb = 30 * 1024;
constexpr QSize kCardSize {180, 108};
// A stop takes effect within this; a read that lasts longer than kStopTriedPastMs is
// read once more and stopped halfway through.
constexpr double kStopBoundMs = 100;
constexpr double kStopTriedPastMs = 100;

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
    QString verdict;
    double ms = 0;
    long peakRiseKb = 0;
    long readerPeakKb = 0;
};

Reading measure(const std::function<QString()>& read)
{
    returnFreedMemory();
    const long before = statusKilobytes("VmRSS:");
    resetPeak();
    const auto start = std::chrono::steady_clock::now();
    Reading reading;
    reading.verdict = read();
    reading.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    reading.peakRiseKb = statusKilobytes("VmHWM:") - before;
    reading.readerPeakKb = lastReaderPeakKilobytes();
    return reading;
}

// How long a card's read takes to return after a stop raised `after` into it, in ms.
double stopLatency(const QString& path, std::chrono::duration<double, std::milli> after)
{
    StopFlag stop;
    std::chrono::steady_clock::time_point returned;
    std::thread reading([&] {
        readImageFile(path, kCardSize, ImageFit::covering, &stop);
        returned = std::chrono::steady_clock::now();
    });
    std::this_thread::sleep_for(after);
    const auto raised = std::chrono::steady_clock::now();
    stop.request();
    reading.join();
    return std::max(0.0, std::chrono::duration<double, std::milli>(returned - raised).count());
}

const char* refusalName(ImageRefusal refusal)
{
    switch (refusal) {
    case ImageRefusal::none:
        return "read";
    case ImageRefusal::cannotOpen:
        return "refused: cannot open";
    case ImageRefusal::notRegularFile:
        return "refused: not a regular file";
    case ImageRefusal::notAnImage:
        return "refused: not an image";
    case ImageRefusal::tooLarge:
        return "refused: too large";
    case ImageRefusal::tooManyScans:
        return "refused: too many scans";
    case ImageRefusal::tooSlow:
        return "refused: too slow (killed)";
    case ImageRefusal::stopped:
        return "refused: stopped";
    case ImageRefusal::readerEnded:
        return "refused: reader ended";
    case ImageRefusal::noSandbox:
        return "refused: no sandbox on this system";
    }
    return "?";
}

// The costly and unfit files of the tests, made in `dir`.
std::vector<std::pair<QString, QString>> builtInFiles(const QDir& dir)
{
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        test::writeBytes(path, bytes);
        return path;
    };
    QString big = file("big.jpg", test::jpegDeclaring({16, 16}));
    QFile(big).resize(50'000'000);
    QString huge = file("huge.jpg", test::jpegDeclaring({16, 16}));
    QFile(huge).resize(200'000'000);
    return {
        {"scan bomb, stray byte after the start marker",
         file("stray.jpg", test::withStrayByteAfterStart(test::progressiveJpeg({1024, 768}, 2000)))},
        {"scan bomb behind an empty comment", file("comment.jpg", test::scanBombBehindEmptyComment({8192, 6144}, 2000))},
        {"sequential 8192x6144 4:4:4 JPEG, three scans",
         file("three.jpg", test::flatJpeg({8192, 6144}, 3, test::JpegScans::onePerComponent))},
        {"progressive 8192x6144 CMYK JPEG, stray byte",
         file("cmyk.jpg", test::withStrayByteAfterStart(test::flatJpeg({8192, 6144}, 4, test::JpegScans::progressiveFirst)))},
        {"PNG, 200 zTXt chunks of 8 MB inflated", file("text.png", test::pngWithText(200, 8'000'000))},
        {"PNG, the same text after the pixels", file("late.png", test::pngWithText(200, 8'000'000, true))},
        {"icon whose PNG carries 40 zTXt of 8 MB", file("text.ico", test::iconWithText(40, 8'000'000))},
        {"interlaced PNG declaring 7000x7000", file("interlaced.png", test::pngDeclaring(7000, 7000, 7016, true))},
        {"animated WebP, 8000x6000 canvas", file("canvas.webp", test::webpCanvas(8000, 6000))},
        {"RLE BMP declaring 8000x6000", file("rle.bmp", test::rleBmp(8000, 6000))},
        {"GIF, 7000x7000 logical screen", file("screen.gif", test::gifScreen(7000, 7000))},
        {"PNG, 400000 empty text chunks", file("chunks.png", test::pngOfManyChunks(400'000))},
        {"SVG named .png",
         file("drawing.png", R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64"/></svg>)")},
        {"50 MB file (16x16 JPEG and padding)", big},
        {"200 MB file", huge},
    };
}

} // namespace

int imagesMode(const QStringList& args)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString wallpapers = dir.filePath(QStringLiteral("Wallpapers"));
    std::vector<std::pair<QString, QString>> files;
    for (const QString& path : args)
        files.emplace_back(QFileInfo(path).fileName(), path);
    if (files.empty())
        files = builtInFiles(dir);
    bool withinBounds = true;
    for (const auto& [name, path] : files) {
        const Reading imported = measure([&] {
            const Outcome<Wallpaper> made = importWallpaperImage(path, wallpapers);
            return made ? QStringLiteral("imported") : QStringLiteral("refused: ") + made.error();
        });
        long resultKb = 0;
        const Reading card = measure([&] {
            const GuardedImage read = readImageFile(path, kCardSize, ImageFit::covering);
            resultKb = long(read.image.sizeInBytes() / 1024);
            return QString::fromLatin1(refusalName(read.refusal));
        });
        withinBounds = withinBounds && imported.ms < kBoundMs && card.ms < kBoundMs
                       && card.peakRiseKb < resultKb + kResidentSlackKb;
        std::printf("%s\n  wallpaper: %s | %.1f ms | rss_peak_rise=%ld kB | reader_peak=%ld kB\n"
                    "  card:      %s | %.1f ms | rss_peak_rise=%ld kB | reader_peak=%ld kB\n",
                    qPrintable(name), qPrintable(imported.verdict), imported.ms, imported.peakRiseKb,
                    imported.readerPeakKb, qPrintable(card.verdict), card.ms, card.peakRiseKb, card.readerPeakKb);
        if (card.ms > kStopTriedPastMs) {
            const double stopMs = stopLatency(path, std::chrono::duration<double, std::milli>(card.ms / 2));
            withinBounds = withinBounds && stopMs < kStopBoundMs;
            std::printf("  stop:      returned %.1f ms after a stop at %.0f ms\n", stopMs, card.ms / 2);
        }
        std::fflush(stdout);
    }
    returnFreedMemory();
    std::printf("resident_after_kb=%ld\n", statusKilobytes("VmRSS:"));
    return withinBounds ? 0 : bench::fail(QStringLiteral("a file took longer or more memory than its bound"));
}
