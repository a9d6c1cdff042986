#include "platform/guarded_image_reader.h"

#include "support/hostile_images.h"
#include "support/stuck_fifo.h"
#include "support/temp_dir.h"

#include <QElapsedTimer>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ImageFit fit : {ImageFit::within, ImageFit::covering}) {
            QElapsedTimer timer;
            timer.start();
            const GuardedImage read = readImageFile(c.path, QSize(315, 315), fit);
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

// A decode gives up once its owner stops it or its processor time is spent, and a
// picture it had half read is not passed off as the picture.
TEST(GuardedImageReader, GivesUpWhenStoppedOrOutOfTime)
{
    test::TempDir dir;
    const QString path = dir.file("picture.png");
    QImage picture(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    ASSERT_TRUE(picture.save(path));

    const StopFlag stop;
    EXPECT_TRUE(readImageFile(path, QSize(), ImageFit::within, &stop));
    stop.request();
    EXPECT_EQ(readImageFile(path, QSize(), ImageFit::within, &stop).refusal, ImageRefusal::stopped);

    ImageLimits limits;
    limits.cpuTime = std::chrono::milliseconds(1);
    const GuardedImage late = readImageFile(path, QSize(), ImageFit::within, nullptr, limits);
    EXPECT_EQ(late.refusal, ImageRefusal::tooSlow);
    EXPECT_TRUE(late.image.isNull());
}

} // namespace
} // namespace plomvex
