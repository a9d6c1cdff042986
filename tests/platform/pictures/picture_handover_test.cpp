#include "platform/pictures/picture_handover.h"
#include "platform/picture_reader.h"

#include "support/hostile_images.h"
#include "support/stuck_fifo.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace plomvex {
namespace {

const QByteArray kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64"/></svg>)";

// A small picture in `format`, as Qt writes it.
// How many descriptors the process holds now.
int openDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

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

// A cursor (an icon of type 2) of one 16 × 16 PNG its directory lists as 256 × 256.
QByteArray cursor()
{
    QByteArray bytes = test::iconHiding(16);
    bytes[2] = 2;
    return bytes;
}

// Files that would hold a decoder for seconds to minutes, or for good, are refused from
// what their headers say, before a pixel is decoded, for a card as for a wallpaper.
TEST(PictureHandover, RefusesCostlyFilesBeforeDecoding)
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
        {"200 MB file", sized(file("big.jpg", test::jpegDeclaring({16, 16})), 200'000'000), ImageRefusal::tooLarge},
    };
    // What the structure tells costs next to nothing: a decode that got under way runs
    // out of this time instead (and is refused as too slow).
    ImageLimits limits;
    limits.timeLimit = std::chrono::milliseconds(1500);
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
TEST(PictureHandover, ReadsOrdinaryPicturesAtTheSizeAsked)
{
    test::TempDir dir;
    const QString progressive = dir.file("progressive.jpg");
    ASSERT_TRUE(test::writeBytes(progressive, test::progressiveJpeg({1600, 1200})));
    GuardedImage read = readImageFile(progressive, QSize(400, 400), ImageFit::within);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.image.size(), QSize(400, 300));
    read = readImageFile(progressive, QSize(200, 108), ImageFit::covering);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.image.size(), QSize(200, 108));

    // Scans up to the limit, counted with the ten libjpeg writes.
    ImageLimits limits;
    const QString manyScans = dir.file("many.jpg");
    ASSERT_TRUE(test::writeBytes(manyScans, test::progressiveJpeg({320, 240}, limits.maxScans - 10)));
    EXPECT_TRUE(readImageFile(manyScans, QSize(), ImageFit::within));
    ASSERT_TRUE(test::writeBytes(manyScans, test::progressiveJpeg({320, 240}, limits.maxScans - 9)));
    EXPECT_EQ(readImageFile(manyScans, QSize(), ImageFit::within).refusal, ImageRefusal::tooManyScans);

    // A camera's file of 100 MB (its picture here small, the rest of the file sparse).
    const QString camera = dir.file("camera.jpg");
    ASSERT_TRUE(test::writeBytes(camera, test::progressiveJpeg({640, 480})));
    ASSERT_TRUE(QFile(camera).resize(100'000'000));
    read = readImageFile(camera, QSize(320, 320), ImageFit::within);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.image.size(), QSize(320, 240));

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

// What the guard lets through still reads: a stray byte the decoder skips, several scans
// and compressed text within their budgets, and the formats the file dialogs offer.
TEST(PictureHandover, ReadsWhatItsChecksLetThrough)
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
        {"cursor whose PNG is smaller than its entry", cursor(), {16, 16}},
        {"icon whose PNG carries a little compressed text", test::iconWithText(1, 1000), {16, 16}},
        {"GIF", picture("gif").isEmpty() ? test::gifScreen(64, 48) : picture("gif"), {64, 48}},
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

// A 2 × 2 true-colour TGA with the footer by which Qt's plugin knows one (it reads
// them but does not write them).
QByteArray tga()
{
    QByteArray bytes(18, '\0');
    bytes[2] = 2; // uncompressed true colour
    bytes[12] = 2; // width
    bytes[14] = 2; // height
    bytes[16] = 24;
    return bytes + QByteArray(2 * 2 * 3, '\x7f') + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
}

// An MNG of one frame: the frame is a PNG's chunks between the MNG's header and end.
QByteArray mng()
{
    QByteArray header;
    for (const std::uint32_t field : {64u, 48u, 1u, 0u, 0u, 0u, 0u})
        header += test::bigEndian(field);
    const QByteArray png = picture("png");
    return QByteArray("\x8aMNG\r\n\x1a\n", 8) + test::pngChunk("MHDR", header) + png.mid(8, png.size() - 8 - 12)
           + test::pngChunk("MEND", {});
}

// Bytes that came from outside (a track's artwork) reach the picture reader as a sealed
// file in memory, and only the accepted formats come back as pictures: every other row
// is a picture Qt's own plugins decode as its format (checked here, in the test), which
// the program never decodes.
TEST(PictureHandover, ReadsBytesFromOutsideInTheAcceptedFormatsOnly)
{
    struct Case {
        const char* format;
        QByteArray bytes;
        ImageRefusal refusal;
    };
    const Case cases[] = {
        {"png", picture("png"), ImageRefusal::none},
        {"jpeg", picture("jpeg"), ImageRefusal::none},
        {"xpm", picture("xpm"), ImageRefusal::notAnImage},
        {"xbm", picture("xbm"), ImageRefusal::notAnImage},
        {"pbm", picture("pbm"), ImageRefusal::notAnImage},
        {"pgm", picture("pgm"), ImageRefusal::notAnImage},
        {"ppm", picture("ppm"), ImageRefusal::notAnImage},
        {"wbmp", picture("wbmp"), ImageRefusal::notAnImage},
        {"icns", picture("icns"), ImageRefusal::notAnImage},
        {"tga", tga(), ImageRefusal::notAnImage},
        {"mng", mng(), ImageRefusal::notAnImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_FALSE(QImage::fromData(c.bytes, c.format).isNull());
        const GuardedImage read = readImageBytes(c.bytes, QSize(32, 32), ImageFit::covering);
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_EQ(read.image.size(), c.refusal == ImageRefusal::none ? QSize(32, 32) : QSize(0, 0));
    }
    // A PNG whose text inflates to 1.6 GB, and one declaring 30000 × 30000 pixels.
    EXPECT_EQ(readImageBytes(test::pngWithText(200, 8'000'000), QSize(32, 32), ImageFit::covering).refusal,
              ImageRefusal::tooLarge);
    EXPECT_EQ(readImageBytes(test::pngDeclaring(30000, 30000), QSize(32, 32), ImageFit::covering).refusal,
              ImageRefusal::tooLarge);
    ImageLimits small;
    small.maxFileBytes = 100;
    EXPECT_EQ(readImageBytes(QByteArray(101, 'a'), QSize(), ImageFit::within, nullptr, small).refusal,
              ImageRefusal::tooLarge);
    EXPECT_EQ(readImageBytes({}, QSize(), ImageFit::within).refusal, ImageRefusal::notAnImage);
}

// What the reader is handed for bytes: a regular file of exactly them, from its start,
// which no one can write, grow or shrink any more.
TEST(PictureHandover, HandsBytesOverAsASealedFile)
{
    struct Looking final : PictureReader {
        QByteArray held;
        bool regular = false;
        bool atStart = false;
        int seals = 0;
        GuardedImage read(int descriptor, QSize, ImageFit, const ImageLimits&, const StopFlag*, std::uint64_t) override
        {
            struct stat info {};
            regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
            seals = ::fcntl(descriptor, F_GET_SEALS);
            atStart = ::lseek(descriptor, 0, SEEK_CUR) == 0;
            held = QByteArray(qsizetype(info.st_size), '\0');
            held.resize(qsizetype(std::max<ssize_t>(0, ::pread(descriptor, held.data(), size_t(held.size()), 0))));
            ::close(descriptor);
            return GuardedImage {QImage(), ImageRefusal::notAnImage, {}};
        }
    } looking;
    installPictureReader(&looking);
    const QByteArray bytes = picture("png");
    readImageBytes(bytes, QSize(16, 16), ImageFit::covering);
    installPictureReader(nullptr);
    EXPECT_TRUE(looking.regular);
    EXPECT_TRUE(looking.atStart);
    EXPECT_EQ(looking.held, bytes);
    const int wanted = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
    EXPECT_EQ(looking.seals & wanted, wanted);
}

// Until the program sets its reader nothing is decoded, in the program or anywhere: the
// picture is refused as one no reader could start, and its descriptor is not kept.
TEST(PictureHandover, WithoutAProgramReaderEveryPictureIsRefused)
{
    test::TempDir dir;
    const QString path = dir.path() + QStringLiteral("/a.png");
    QImage(8, 8, QImage::Format_RGB32).save(path);
    PictureReader& program = pictureReader();
    setProgramPictureReader(nullptr);
    const int before = openDescriptorCount();
    const GuardedImage file = readImageFile(path, QSize(8, 8), ImageFit::within);
    const GuardedImage bytes = readImageBytes(picture("png"), QSize(8, 8), ImageFit::within);
    const int after = openDescriptorCount();
    setProgramPictureReader(&program);
    EXPECT_EQ(file.refusal, ImageRefusal::cannotOpen);
    EXPECT_EQ(bytes.refusal, ImageRefusal::cannotOpen);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(readImageFile(path, QSize(8, 8), ImageFit::within));
}

// The dialogs offer the accepted formats the installed plugins read, and nothing else.
TEST(PictureHandover, OffersWhatItReads)
{
    EXPECT_EQ(imageFileNameFilter({"png", "jpeg", "jpg", "svg", "heic", "tga", "tiff", "tif"}),
              QStringLiteral("Images (*.jpg *.jpeg *.jpe *.jfif *.png *.tif *.tiff)"));
    EXPECT_EQ(imageFileNameFilter(QImageReader::supportedImageFormats()),
              QStringLiteral("Images (*.jpg *.jpeg *.jpe *.jfif *.png *.gif *.bmp *.ico *.cur *.webp *.tif *.tiff)"));
}

} // namespace
} // namespace plomvex
