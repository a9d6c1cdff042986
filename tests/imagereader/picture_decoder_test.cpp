#include "imagereader/picture_decoder.h"

#include "support/hostile_images.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace plomvex::image_reader {
namespace {

Refusal structureOf(const QByteArray& bytes)
{
    test::TempDir dir;
    EXPECT_TRUE(test::writeBytes(dir.file("file"), bytes));
    QFile file(dir.file("file"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return checkStructure(file.handle());
}

// The cheap checks refuse early what their structure already tells, and mistake no other
// file for one they look into.
TEST(PictureStructure, TellsFromTheStructureAlone)
{
    QByteArray cursor = test::iconHiding(7000);
    cursor[2] = 2;
    QByteArray notAnIcon = test::iconHiding(7000);
    notAnIcon[2] = 3;
    // Sides whose product passes what 64 bits hold.
    QByteArray overflowing = test::pngDeclaring(16, 16);
    overflowing.replace(16, 8, test::bigEndian(0xdcdcdcdcu) + test::bigEndian(0xdcdcdcdcu));
    // A small JPEG behind `count` comments: the decoder keeps each one.
    const auto behindComments = [](int count) {
        const QByteArray jpeg = test::jpegDeclaring({16, 16});
        return jpeg.left(2) + QByteArray("\xff\xfe\x00\x02", 4).repeated(count) + jpeg.mid(2);
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        Refusal refusal;
    };
    const Case cases[] = {
        {"JPEG behind 400,000 empty comments", behindComments(400'000), Refusal::tooLarge},
        {"JPEG behind 255 comments, as many as a colour profile's segments", behindComments(255), Refusal::none},
        {"JPEG declaring 65500 × 65500", test::jpegDeclaring({65500, 65500}), Refusal::tooLarge},
        {"cursor listing 256 × 256 that holds a 7000 × 7000 PNG", cursor, Refusal::tooLarge},
        // Each side against its entry's: a narrow picture may still be too tall.
        {"icon listing 256 × 256 that holds a 16 × 7000 PNG", test::iconHiding(QSize(16, 7000)), Refusal::tooLarge},
        {"icon listing 256 × 256 that holds a 7000 × 16 PNG", test::iconHiding(QSize(7000, 16)), Refusal::tooLarge},
        {"icon listing 256 × 256 that holds a 256 × 256 PNG", test::iconHiding(256), Refusal::none},
        {"no icon, though shaped like one", notAnIcon, Refusal::none},
        {"JPEG that ends before its first scan", test::jpegDeclaring({16, 16}).left(200), Refusal::notAnImage},
        {"JPEG with a stray byte after the start marker", test::withStrayByteAfterStart(test::jpegDeclaring({16, 16})),
         Refusal::none},
        {"sequential JPEG of one scan for all components", test::flatJpeg({8192, 6144}, 3, test::JpegScans::oneInterleaved),
         Refusal::none},
        {"8192 × 6144 JPEG whose only scan holds one of its three components",
         test::flatJpeg({8192, 6144}, 3, test::JpegScans::onePerComponent).left(1000), Refusal::tooLarge},
        {"scan bomb behind an empty comment after its first scan",
         test::scanBombBehindEmptyComment({1024, 768}, 2000), Refusal::tooManyScans},
        {"scan bomb whose scans follow restart markers", test::scanBombBehindRestarts({1024, 768}, 2000),
         Refusal::tooManyScans},
        {"icon whose PNG carries compressed text", test::iconWithText(20, 1'000'000), Refusal::tooLarge},
        {"icon whose PNG carries a little text", test::iconWithText(1, 1000), Refusal::none},
        {"GIF of a 9000 × 9000 screen", test::gifScreen(9000, 9000), Refusal::tooLarge},
        {"GIF of a 7000 × 7000 screen, within the pixel limit", test::gifScreen(7000, 7000), Refusal::none},
        {"PNG declaring 30000 × 30000", test::pngDeclaring(30000, 30000), Refusal::tooLarge},
        {"PNG whose sides overflow their product", overflowing, Refusal::tooLarge},
        {"PNG of 200 text chunks inflating to 8 MB each", test::pngWithText(200, 8'000'000), Refusal::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(structureOf(c.bytes), c.refusal);
    }
}

// A decoded picture larger than its header said, or than the limit, is not passed on.
TEST(PictureStructure, KnowsAPictureLargerThanDeclared)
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

// The decode itself, in the reader's own process: the picture reduced as asked, its
// proportions kept.
TEST(PictureDecoder, ReducesToTheSizeAsked)
{
    test::TempDir dir;
    ASSERT_TRUE(test::writeBytes(dir.file("photo.jpg"), test::progressiveJpeg({1600, 1200})));
    QFile file(dir.file("photo.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Decoded decoded = decodePicture(file.handle(), QSize(400, 400), Fit::within);
    EXPECT_EQ(decoded.refusal, Refusal::none);
    EXPECT_EQ(decoded.image.size(), QSize(400, 300));
}

// A covering read comes back no larger than the box, cut to it about the picture's middle,
// however thin the picture: never enlarged, never longer than asked.
TEST(PictureDecoder, CutsACoveringPictureToTheBox)
{
    test::TempDir dir;
    struct Case {
        const char* name;
        QSize picture;
        QSize shown;
    };
    const Case cases[] = {
        {"a photo", {1600, 1200}, {200, 108}},
        {"a thin panorama, reduced to the box's height", {6000, 216}, {200, 108}},
        {"a panorama thinner than the box", {4000, 100}, {200, 100}},
        {"a tall strip", {150, 5000}, {150, 108}},
        {"a picture within the box", {120, 80}, {120, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Its middle column red, the rest blue: the cut keeps the middle.
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (int y = 0; y < c.picture.height(); ++y)
            for (int x = c.picture.width() / 2 - c.picture.width() / 40 - 1; x <= c.picture.width() / 2 + c.picture.width() / 40; ++x)
                picture.setPixel(x, y, qRgb(255, 0, 0));
        const QString path = dir.file(QStringLiteral("%1.png").arg(c.name));
        ASSERT_TRUE(picture.save(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const Decoded decoded = decodePicture(file.handle(), QSize(200, 108), Fit::covering);
        ASSERT_EQ(decoded.refusal, Refusal::none);
        EXPECT_EQ(decoded.image.size(), c.shown);
        EXPECT_GT(qRed(decoded.image.pixel(decoded.image.width() / 2, decoded.image.height() / 2)), 200);
    }
}

// A GIF's logical screen is its size: its first frame painted on it, the whole reduced.
TEST(PictureDecoder, ReadsAGifAtItsLogicalScreen)
{
    test::TempDir dir;
    ASSERT_TRUE(test::writeBytes(dir.file("screen.gif"), test::gifScreen(640, 480)));
    QFile file(dir.file("screen.gif"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Decoded decoded = decodePicture(file.handle(), QSize(320, 320), Fit::within);
    EXPECT_EQ(decoded.refusal, Refusal::none);
    EXPECT_EQ(decoded.image.size(), QSize(320, 240));
}

} // namespace
} // namespace plomvex::image_reader
