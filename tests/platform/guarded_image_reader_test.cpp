#include "platform/guarded_image_reader.h"

#include "support/hostile_images.h"
#include "support/stuck_fifo.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <pthread.h>
#include <time.h>

namespace plomvex {
namespace {

const QByteArray kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64"/></svg>)";

// A small picture in `format`, as Qt writes it.
QByteArray picture(const char* format, QSize size = {64, 48})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 140, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

// Files that would hold a decoder for seconds to minutes, or for good, are refused from
// what their headers say, before a pixel is decoded, for a card as for a wallpaper.
TEST(GuardedImageReader, RefusesCostlyFilesBeforeDecoding)
{
    test::TempDir dir;
    const test::StuckFifo fifo(dir.file("fifo.jpg"));
    ASSERT_TRUE(fifo.made());
    struct Case {
        const char* name;
        QString path;
        ImageRefusal refusal;
    };
    const auto file = [&](const char* name, const QByteArray& bytes) {
        EXPECT_TRUE(test::writeBytes(dir.file(name), bytes));
        return dir.file(name);
    };
    const auto sized = [](const QString& path, qint64 bytes) {
        QFile grown(path); // sparse: nothing is written
        EXPECT_TRUE(grown.resize(bytes));
        return path;
    };
    const Case cases[] = {
        {"progressive JPEG, a scan repeated 2000 times",
         file("scans.jpg", test::progressiveJpeg({1024, 768}, 2000)), ImageRefusal::tooManyScans},
        {"PNG declaring 30000 × 30000", file("wide.png", test::pngDeclaring(30000, 30000)), ImageRefusal::tooLarge},
        {"icon listing 256 × 256 that holds a 7000 × 7000 PNG", file("hiding.ico", test::iconHiding(7000)),
         ImageRefusal::tooLarge},
        {"JPEG declaring 65500 × 65500", file("huge.jpg", test::jpegDeclaring({65500, 65500})), ImageRefusal::tooLarge},
        {"a FIFO", dir.file("fifo.jpg"), ImageRefusal::notRegularFile},
        {"a folder", dir.path(), ImageRefusal::notRegularFile},
        {"missing", dir.file("missing.png"), ImageRefusal::cannotOpen},
        {"not a picture", file("text.png", "not a picture"), ImageRefusal::notAnImage},
        {"scan bomb with a stray byte after the start marker",
         file("stray.jpg", test::withStrayByteAfterStart(test::progressiveJpeg({1024, 768}, 2000))),
         ImageRefusal::tooManyScans},
        {"sequential 8192 × 6144 4:4:4 JPEG of three scans",
         file("three.jpg", test::flatJpeg({8192, 6144}, 3, test::JpegScans::onePerComponent)), ImageRefusal::tooLarge},
        {"progressive 8192 × 6144 CMYK JPEG with a stray byte",
         file("cmyk.jpg", test::withStrayByteAfterStart(test::flatJpeg({8192, 6144}, 4, test::JpegScans::progressiveFirst))),
         ImageRefusal::tooLarge},
        {"PNG of 200 text chunks inflating to 8 MB each", file("notes.png", test::pngWithText(200, 8'000'000)),
         ImageRefusal::tooLarge},
        {"the same with the text after the pixels", file("late.png", test::pngWithText(200, 8'000'000, true)),
         ImageRefusal::tooLarge},
        {"SVG named .png", file("drawing.png", kSvg), ImageRefusal::notAnImage},
        {"XPM named .png", file("pixmap.png", picture("XPM")), ImageRefusal::notAnImage},
        {"50 MB file", sized(file("big.jpg", test::jpegDeclaring({16, 16})), 50'000'000), ImageRefusal::tooLarge},
    };
    // What the structure tells costs next to nothing: a decode that got under way runs
    // out of this time instead (and is refused as too slow).
    ImageLimits limits;
    limits.cpuTime = std::chrono::milliseconds(250);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ImageFit fit : {ImageFit::within, ImageFit::covering}) {
            QElapsedTimer timer;
            timer.start();
            const GuardedImage read = readImageFile(c.path, QSize(315, 315), fit, nullptr, limits);
            EXPECT_LT(timer.elapsed(), 2000);
            EXPECT_EQ(read.refusal, c.refusal);
            EXPECT_TRUE(read.image.isNull());
        }
    }
}

// What encoders write is still read: a progressive JPEG of up to the scan limit, an icon
// whose PNG is the size its entry says, a picture at the pixel limit.
TEST(GuardedImageReader, ReadsOrdinaryPicturesAtTheSizeAsked)
{
    test::TempDir dir;
    const QString progressive = dir.file("progressive.jpg");
    ASSERT_TRUE(test::writeBytes(progressive, test::progressiveJpeg({1600, 1200})));
    GuardedImage read = readImageFile(progressive, QSize(400, 400), ImageFit::within);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.image.size(), QSize(400, 300));
    read = readImageFile(progressive, QSize(200, 108), ImageFit::covering);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.image.size(), QSize(200, 150));

    // Scans up to the limit, counted with the ten libjpeg writes.
    ImageLimits limits;
    const QString manyScans = dir.file("many.jpg");
    ASSERT_TRUE(test::writeBytes(manyScans, test::progressiveJpeg({320, 240}, limits.maxScans - 10)));
    EXPECT_TRUE(readImageFile(manyScans, QSize(), ImageFit::within));
    ASSERT_TRUE(test::writeBytes(manyScans, test::progressiveJpeg({320, 240}, limits.maxScans - 9)));
    EXPECT_EQ(readImageFile(manyScans, QSize(), ImageFit::within).refusal, ImageRefusal::tooManyScans);

    const QString icon = dir.file("honest.ico");
    ASSERT_TRUE(test::writeBytes(icon, test::iconHiding(256)));
    read = readImageFile(icon, QSize(), ImageFit::within);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.image.size(), QSize(256, 256));

    // A picture of exactly the pixel limit is read; one row more is refused.
    limits.maxPixels = 1000 * 600;
    const QString atLimit = dir.file("limit.png");
    ASSERT_TRUE(test::writeBytes(atLimit, test::pngDeclaring(1000, 600, 600)));
    EXPECT_TRUE(readImageFile(atLimit, QSize(), ImageFit::within, nullptr, limits));
    ASSERT_TRUE(test::writeBytes(atLimit, test::pngDeclaring(1000, 601, 601)));
    EXPECT_EQ(readImageFile(atLimit, QSize(), ImageFit::within, nullptr, limits).refusal, ImageRefusal::tooLarge);
}

// Where the reader would also refuse a file after looking further, the structure alone
// already tells, and it mistakes no other file for one it looks into.
TEST(GuardedImageReader, TellsFromTheStructureAlone)
{
    QByteArray cursor = test::iconHiding(7000);
    cursor[2] = 2;
    QByteArray notAnIcon = test::iconHiding(7000);
    notAnIcon[2] = 3;
    struct Case {
        const char* name;
        QByteArray bytes;
        ImageRefusal refusal;
    };
    const Case cases[] = {
        {"JPEG declaring 65500 × 65500", test::jpegDeclaring({65500, 65500}), ImageRefusal::tooLarge},
        {"cursor listing 256 × 256 that holds a 7000 × 7000 PNG", cursor, ImageRefusal::tooLarge},
        {"no icon, though shaped like one", notAnIcon, ImageRefusal::none},
        {"JPEG that ends before its first scan", test::jpegDeclaring({16, 16}).left(200), ImageRefusal::notAnImage},
        {"JPEG with a stray byte after the start marker", test::withStrayByteAfterStart(test::jpegDeclaring({16, 16})),
         ImageRefusal::none},
        {"sequential JPEG of one scan for all components", test::flatJpeg({8192, 6144}, 3, test::JpegScans::oneInterleaved),
         ImageRefusal::none},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::writeBytes(dir.file("file"), c.bytes));
        QFile file(dir.file("file"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(checkImageStructure(file.handle()), c.refusal);
    }
}

// What the guard lets through still reads: a stray byte the decoder skips, several scans
// and compressed text within their budgets, and the formats the file dialogs offer.
TEST(GuardedImageReader, ReadsWhatItsChecksLetThrough)
{
    test::TempDir dir;
    ImageLimits limits;
    limits.maxInflatedMetadataBytes = 3000;
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;
    };
    const Case cases[] = {
        {"JPEG with a stray byte after the start marker", test::withStrayByteAfterStart(picture("JPEG")), {64, 48}},
        {"sequential JPEG of a scan per component", test::flatJpeg({640, 480}, 3, test::JpegScans::onePerComponent),
         {640, 480}},
        {"progressive CMYK JPEG", test::flatJpeg({640, 480}, 4, test::JpegScans::progressiveFirst), {640, 480}},
        {"PNG with text inflating to its budget", test::pngWithText(3, 1000), {16, 16}},
        {"WebP", picture("webp"), {64, 48}},
        {"TIFF", picture("tiff"), {64, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        ASSERT_TRUE(test::writeBytes(dir.file("picture"), c.bytes));
        const GuardedImage read = readImageFile(dir.file("picture"), QSize(), ImageFit::within, nullptr, limits);
        EXPECT_EQ(read.refusal, ImageRefusal::none);
        EXPECT_EQ(read.image.size(), c.size);
    }
    ASSERT_TRUE(test::writeBytes(dir.file("over.png"), test::pngWithText(3, 1001)));
    EXPECT_EQ(readImageFile(dir.file("over.png"), QSize(), ImageFit::within, nullptr, limits).refusal,
              ImageRefusal::tooLarge);
}

// A decoded picture larger than its header said, or than the limit, is not passed on.
TEST(GuardedImageReader, KnowsAPictureLargerThanDeclared)
{
    struct Case {
        const char* name;
        QSize decoded;
        QSize declared;
        bool exceeds;
    };
    const Case cases[] = {
        {"as declared", {256, 256}, {256, 256}, false},
        {"larger than declared", {257, 256}, {256, 256}, true},
        {"nothing declared, within the limit", {1000, 600}, {}, false},
        {"nothing declared, over the limit", {1000, 601}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exceedsDeclaredSize(c.decoded, c.declared, 1000 * 600), c.exceeds);
    }
}

// The dialogs offer the accepted formats the installed plugins read, and nothing else.
TEST(GuardedImageReader, OffersWhatItReads)
{
    EXPECT_EQ(imageFileNameFilter({"png", "jpeg", "jpg", "svg", "heic", "tga", "tiff", "tif"}),
              QStringLiteral("Images (*.jpg *.jpeg *.png *.tif *.tiff)"));
    EXPECT_EQ(imageFileNameFilter(QImageReader::supportedImageFormats()),
              QStringLiteral("Images (*.jpg *.jpeg *.png *.gif *.bmp *.ico *.webp *.tif *.tiff)"));
}

qint64 threadCpuMilliseconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A decode under way gives up soon after its owner stops it or its processor time is
// spent, and a picture it had half read is not passed off as the picture.
TEST(GuardedImageReader, AStopOrTheTimeLimitEndsADecodeUnderWay)
{
    test::TempDir dir;
    // Let through by raised limits, its scans keep the decoder busy for seconds, reading
    // a few bytes between passes over the picture.
    const QString path = dir.file("slow.jpg");
    ASSERT_TRUE(test::writeBytes(path, test::progressiveJpeg({2048, 1536}, 2000)));
    ImageLimits limits;
    limits.maxScans = 5000;
    limits.cpuTime = std::chrono::seconds(60);
    // How long the decode may go on once it should stop: a few passes over the picture,
    // each some milliseconds (reads of a few kilobytes would hold dozens).
    constexpr qint64 kOvershootMs = 150;

    {
        SCOPED_TRACE("stopped from another thread");
        const StopFlag stop;
        std::atomic<clockid_t> clock {0};
        std::atomic_bool started {false};
        qint64 endedAt = 0;
        GuardedImage read;
        std::thread decoding([&] {
            clockid_t own {};
            pthread_getcpuclockid(pthread_self(), &own);
            clock = own;
            started = true;
            read = readImageFile(path, QSize(315, 315), ImageFit::within, &stop, limits);
            endedAt = threadCpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        });
        while (!started)
            std::this_thread::yield();
        // Well past the structure's walk, which takes a millisecond.
        while (threadCpuMilliseconds(clock) < 300)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const qint64 stoppedAt = threadCpuMilliseconds(clock);
        stop.request();
        decoding.join();
        EXPECT_EQ(read.refusal, ImageRefusal::stopped);
        EXPECT_TRUE(read.image.isNull());
        EXPECT_LT(endedAt - stoppedAt, kOvershootMs);
    }
    {
        SCOPED_TRACE("out of processor time");
        limits.cpuTime = std::chrono::milliseconds(300);
        qint64 used = 0;
        GuardedImage read;
        std::thread decoding([&] {
            read = readImageFile(path, QSize(315, 315), ImageFit::within, nullptr, limits);
            used = threadCpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        });
        decoding.join();
        EXPECT_EQ(read.refusal, ImageRefusal::tooSlow);
        EXPECT_TRUE(read.image.isNull());
        EXPECT_LT(used, 300 + kOvershootMs);
    }
}

} // namespace
} // namespace plomvex
