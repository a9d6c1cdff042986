#include "checks/camera/capture_library.h"
#include "engine/atomic_file.h"
#include "platform/clock.h"
#include "platform/screen/jpeg_thumbnail.h"
#include "support/failing_file_system.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plomvex {
namespace {

const QString kUuid = QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

class CaptureLibraryTest : public ::testing::Test {
protected:
    // An empty file with this name in the folder; its path.
    QString touch(const QString& name)
    {
        QDir().mkpath(library.root());
        const QString path = QDir(library.root()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    static unsigned mode(const QString& path)
    {
        struct stat status {};
        ::lstat(QFile::encodeName(path).constData(), &status);
        return status.st_mode & 07777;
    }

    test::TempDir dir;
    CaptureLibrary library = CaptureLibrary::besideDataFile(dir.file("PLOMVEX/tracking.json"));
};

TEST_F(CaptureLibraryTest, NamesReadBackWithTheirKindRoleAndTime)
{
    const QString seconds = QStringLiteral("1765880000.25");
    const Date date = 1765880000.25 - kReferenceDateOffset;
    struct Case {
        const char* name;
        QString file;
        std::optional<CaptureKind> kind;
        std::optional<ScreenFrameRole> role;
    };
    const Case cases[] = {
        {"checked window", "Screen_" + seconds + '_' + kUuid + "_window.jpg", CaptureKind::screen, ScreenFrameRole::checked},
        {"display", "Screen_" + seconds + '_' + kUuid + "_display.jpg", CaptureKind::screen, ScreenFrameRole::snapshot},
        {"other role", "Screen_" + seconds + '_' + kUuid + "_other.jpg", CaptureKind::screen, std::nullopt},
        {"camera ignores a role", "Camera_" + seconds + '_' + kUuid + "_window.jpg", CaptureKind::camera, std::nullopt},
        {"double underscore", "Screen__" + seconds + '_' + kUuid + ".jpg", CaptureKind::screen, std::nullopt},
        {"lower-case kind", "screen_" + seconds + '_' + kUuid + ".jpg", std::nullopt, std::nullopt},
        {"seconds not a number", "Screen_soon_" + kUuid + ".jpg", std::nullopt, std::nullopt},
        {"infinite seconds", "Screen_inf_" + kUuid + ".jpg", std::nullopt, std::nullopt},
        {"bad uuid", "Screen_" + seconds + "_0A1B2C3D.jpg", std::nullopt, std::nullopt},
        {"jpeg extension", "Screen_" + seconds + '_' + kUuid + ".jpeg", std::nullopt, std::nullopt},
        {"JPG extension", "Screen_" + seconds + '_' + kUuid + ".JPG", std::nullopt, std::nullopt},
        {"two parts", "Screen_" + seconds + ".jpg", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<CaptureFile> parsed = CaptureLibrary::parse(touch(c.file));
        ASSERT_EQ(parsed.has_value(), c.kind.has_value()) << c.name;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->kind, *c.kind) << c.name;
        EXPECT_EQ(parsed->screenRole, c.role) << c.name;
        EXPECT_DOUBLE_EQ(parsed->date, date) << c.name;
    }

    // A link and a folder with good names are not captures.
    const QString target = touch("Screen_" + seconds + '_' + kUuid + ".jpg");
    const QString link = QDir(library.root()).filePath("Camera_" + seconds + '_' + kUuid + ".jpg");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(CaptureLibrary::parse(link));
    const QString folder = QDir(library.root()).filePath("Camera_1.0_" + kUuid + ".jpg");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(CaptureLibrary::parse(folder));

    // Whole seconds keep a fraction; the name reads back to the same date.
    const QString name = CaptureLibrary::fileName(CaptureKind::screen, 700000000, QUuid(kUuid), ScreenFrameRole::checked);
    EXPECT_EQ(name, "Screen_1678307200.0_" + kUuid + "_window.jpg");
    EXPECT_EQ(CaptureLibrary::fileName(CaptureKind::camera, 700000000.5, QUuid(kUuid), ScreenFrameRole::checked),
        "Camera_1678307200.5_" + kUuid + ".jpg");
}

TEST_F(CaptureLibraryTest, ListsNewestFirstUpToALimitAndAnAbsentFolderIsEmpty)
{
    const Outcome<std::vector<CaptureFile>> none = library.list(10);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none.value().empty());

    for (int i = 0; i < 5; ++i)
        touch(CaptureLibrary::fileName(CaptureKind::screen, 1000 + i, QUuid::createUuid(), std::nullopt));
    touch(".Screen_1.0_" + kUuid + ".jpg");
    touch("notes.txt");
    const Outcome<std::vector<CaptureFile>> three = library.list(3);
    ASSERT_TRUE(three);
    ASSERT_EQ(three.value().size(), 3u);
    EXPECT_EQ(three.value()[0].date, 1004);
    EXPECT_EQ(three.value()[2].date, 1002);
    EXPECT_TRUE(library.list(0).value().empty());
}

TEST_F(CaptureLibraryTest, RetentionKeepsTheNewest500AndNothingOlderThanTheDays)
{
    const Date now = 800000000;
    for (int i = 0; i < 600; ++i)
        touch(CaptureLibrary::fileName(CaptureKind::camera, now - i, QUuid::createUuid(), std::nullopt));
    ASSERT_TRUE(library.applyRetention(1, now));
    std::vector<CaptureFile> left = library.list(1000).value();
    ASSERT_EQ(left.size(), 500u);
    EXPECT_EQ(left.back().date, now - 499);

    ASSERT_TRUE(library.applyRetention(1, now + 86400 - 99.5));
    left = library.list(1000).value();
    ASSERT_EQ(left.size(), 100u); // everything from before the cutoff is gone
    EXPECT_EQ(left.back().date, now - 99);
}

TEST_F(CaptureLibraryTest, RetentionTriesEveryDeletionAndReportsTheFirstFailure)
{
    const Date now = 800000000;
    for (int i = 0; i < 4; ++i)
        touch(CaptureLibrary::fileName(CaptureKind::camera, now - 10 * 86400 - i, QUuid::createUuid(), std::nullopt));
    const std::vector<CaptureFile> all = library.list(10).value();
    const QString stuck = all[1].path;
    const Status pruned = library.applyRetention(7, now, [&](const QString& path) {
        return path != stuck && QFile::remove(path);
    });
    EXPECT_FALSE(pruned);
    EXPECT_TRUE(pruned.error().contains(QFileInfo(stuck).fileName()));
    const std::vector<CaptureFile> left = library.list(10).value();
    ASSERT_EQ(left.size(), 1u); // the files after the stuck one went too
    EXPECT_EQ(left[0].path, stuck);
}

TEST_F(CaptureLibraryTest, SavesPrivateThumbnailsOnlyIntoAPrivateFolderOfTheUser)
{
    QImage frame(3840, 2160, QImage::Format_ARGB32);
    frame.fill(Qt::darkCyan);
    const Outcome<QByteArray> jpeg = encodeJpegThumbnail(frame, CaptureLibrary::kThumbnailLongestSide,
        CaptureLibrary::kThumbnailQuality);
    ASSERT_TRUE(jpeg);
    ASSERT_TRUE(library.save(jpeg.value(), CaptureKind::screen, 700000000, ScreenFrameRole::snapshot, realFileSystem()));
    const std::vector<CaptureFile> saved = library.list(10).value();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].screenRole, ScreenFrameRole::snapshot);
    EXPECT_EQ(QImageReader(saved[0].path).size(), QSize(960, 540));
    EXPECT_EQ(mode(saved[0].path), 0600u);
    EXPECT_EQ(mode(library.root()), 0700u);

    // An existing folder is tightened; a link where the folder belongs is refused.
    ASSERT_TRUE(QFile::setPermissions(library.root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(library.createFolder());
    EXPECT_EQ(mode(library.root()), 0700u);

    const CaptureLibrary linked(dir.file("elsewhere/Captures"));
    QDir().mkpath(dir.file("elsewhere"));
    ASSERT_TRUE(QFile::link(library.root(), linked.root()));
    const Status refused = linked.save(jpeg.value(), CaptureKind::camera, 1, std::nullopt, realFileSystem());
    EXPECT_FALSE(refused);
    EXPECT_EQ(library.list(10).value().size(), 1u);

    // A failed write leaves no file behind.
    test::FailingFileSystem failing;
    failing.failAt = test::FailingFileSystem::Step::writeAll;
    EXPECT_FALSE(library.save(jpeg.value(), CaptureKind::camera, 2, std::nullopt, failing));
    EXPECT_EQ(QDir(library.root()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(CaptureThumbnails, TheLongerSideIsAtMost960AndNeverEnlarged)
{
    EXPECT_EQ(thumbnailSize(QSize(3840, 2160), 960), QSize(960, 540));
    EXPECT_EQ(thumbnailSize(QSize(640, 480), 960), QSize(640, 480));
    EXPECT_EQ(thumbnailSize(QSize(1, 5000), 960), QSize(1, 960));
}

} // namespace
} // namespace plomvex
