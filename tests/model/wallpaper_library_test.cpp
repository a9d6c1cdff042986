#include "model/wallpaper_library.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

const QString kUuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
const QString kUuid2 = QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7");

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

std::vector<QString> ids(const std::vector<Wallpaper>& list)
{
    std::vector<QString> out;
    for (const Wallpaper& w : list)
        out.push_back(w.id);
    return out;
}

TEST(WallpaperLibrary, ListingKeepsOnlyWellNamedRegularFiles)
{
    test::TempDir dir;
    const QString lower = kUuid.toLower();
    touch(dir.file(kUuid + QStringLiteral("_Holiday.jpg")));
    touch(dir.file(lower + QStringLiteral("_Lake.jpg")));
    touch(dir.file(kUuid2 + QStringLiteral("__under_score.jpg"))); // title starts with "_"
    // Passed over, each for its own rule.
    touch(dir.file(kUuid + QStringLiteral("_Upper.JPG")));
    touch(dir.file(kUuid + QStringLiteral("_Long.jpeg")));
    touch(dir.file(QStringLiteral("not-a-uuid_Title.jpg")));
    touch(dir.file(kUuid + QStringLiteral("_.jpg")));
    touch(dir.file(kUuid + QStringLiteral(".jpg")));
    touch(dir.file(QStringLiteral(".") + kUuid + QStringLiteral("_Hidden.jpg")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(kUuid2 + QStringLiteral("_Folder.jpg")));
    ASSERT_TRUE(QFile::link(dir.file(kUuid + QStringLiteral("_Holiday.jpg")), dir.file(kUuid2 + QStringLiteral("_Link.jpg"))));

    const std::vector<Wallpaper> list = listImportedWallpapers(dir.path());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].title, QStringLiteral("_under_score"));
    EXPECT_EQ(list[1].title, QStringLiteral("Holiday"));
    EXPECT_EQ(list[1].id, QStringLiteral("user:") + kUuid);
    EXPECT_EQ(list[2].id, QStringLiteral("user:") + lower); // kept as written
    EXPECT_TRUE(list[2].isImported);

    EXPECT_TRUE(listImportedWallpapers(dir.file(QStringLiteral("missing"))).empty());
}

TEST(WallpaperLibrary, TitlesSortNaturallyThenById)
{
    test::TempDir dir;
    touch(dir.file(kUuid2 + QStringLiteral("_Image 10.jpg")));
    touch(dir.file(kUuid2.toLower() + QStringLiteral("_image 9.jpg")));
    touch(dir.file(kUuid2 + QStringLiteral("_Same.jpg")));
    touch(dir.file(kUuid + QStringLiteral("_Same.jpg")));
    const std::vector<Wallpaper> list = listImportedWallpapers(dir.path());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].title, QStringLiteral("image 9"));
    EXPECT_EQ(list[1].title, QStringLiteral("Image 10"));
    EXPECT_EQ(list[2].id, QStringLiteral("user:") + kUuid);
    EXPECT_EQ(list[3].id, QStringLiteral("user:") + kUuid2);
}

TEST(WallpaperLibrary, BuiltInNamesAndImportTitles)
{
    const std::vector<Wallpaper> builtIn = builtInWallpaperList(QStringLiteral("/r/AlpineStudy.jpg"),
        {QStringLiteral("/r/W/b.jpg"), QStringLiteral("/r/W/02-Lake-Shore.jpg"), QStringLiteral("/r/W/B.jpg"),
         QStringLiteral("/r/W/-Dunes.jpg"), QStringLiteral("/r/W/Dunes-.jpg")});
    const std::vector<QString> expected = {QStringLiteral("built:alpine-study"), QStringLiteral("built:-Dunes"),
        QStringLiteral("built:02-Lake-Shore"), QStringLiteral("built:B"), QStringLiteral("built:Dunes-"), QStringLiteral("built:b")};
    EXPECT_EQ(ids(builtIn), expected);
    EXPECT_EQ(builtIn[0].title, QStringLiteral("Alpine Study"));
    EXPECT_EQ(builtIn[1].title, QStringLiteral("Dunes"));
    EXPECT_EQ(builtIn[2].title, QStringLiteral("Lake-Shore"));
    EXPECT_EQ(builtIn[4].title, QStringLiteral("Dunes"));

    EXPECT_EQ(importedWallpaperTitle(QStringLiteral("  Holiday  .png")), QStringLiteral("Holiday"));
    EXPECT_EQ(importedWallpaperTitle(QStringLiteral("   .png")), QStringLiteral("Imported image"));
    EXPECT_EQ(importedWallpaperTitle(QString(50, QLatin1Char('a')) + QStringLiteral(".jpg")), QString(36, QLatin1Char('a')));
}

class WallpaperSelection : public ::testing::Test {
protected:
    std::vector<Wallpaper> builtIn = {{QStringLiteral("built:a"), QStringLiteral("A"), {}, false},
                                      {QStringLiteral("built:b"), QStringLiteral("B"), {}, false}};
    std::vector<Wallpaper> imported = {{QStringLiteral("user:c"), QStringLiteral("C"), {}, true}};
};

TEST_F(WallpaperSelection, SourcesFilterWithTheBuiltInListAsFallback)
{
    EXPECT_EQ(availableWallpapers(builtIn, imported, WallpaperSource::all).size(), 3u);
    EXPECT_EQ(availableWallpapers(builtIn, imported, WallpaperSource::bundled).size(), 2u);
    EXPECT_EQ(ids(availableWallpapers(builtIn, imported, WallpaperSource::imported)), std::vector<QString> {QStringLiteral("user:c")});
    EXPECT_EQ(availableWallpapers(builtIn, {}, WallpaperSource::imported).size(), 2u);
}

TEST_F(WallpaperSelection, CurrentAndStepping)
{
    const std::vector<Wallpaper> three = availableWallpapers(builtIn, imported, WallpaperSource::all);
    // The rotation's id wins; one that names nothing falls back to the first, not to the chosen one.
    EXPECT_EQ(currentWallpaper(three, QStringLiteral("user:c"), QStringLiteral("built:b"))->id, QStringLiteral("user:c"));
    EXPECT_EQ(currentWallpaper(three, std::nullopt, QStringLiteral("built:b"))->id, QStringLiteral("built:b"));
    EXPECT_EQ(currentWallpaper(three, QStringLiteral("gone"), QStringLiteral("built:b"))->id, QStringLiteral("built:a"));
    EXPECT_FALSE(currentWallpaper({}, std::nullopt, std::nullopt));

    const std::pair<int, const char*> steps[] = {{-1, "user:c"}, {1, "built:b"}, {4, "built:b"}, {-4, "user:c"}, {3, "built:a"}};
    for (const auto& [step, id] : steps)
        EXPECT_EQ(steppedWallpaper(three, QStringLiteral("built:a"), step)->id, QString::fromLatin1(id)) << step;
    EXPECT_EQ(steppedWallpaper(three, QStringLiteral("gone"), -1)->id, QStringLiteral("built:a"));
    EXPECT_FALSE(steppedWallpaper({}, std::nullopt, 1));
}

TEST_F(WallpaperSelection, ChoosingAHiddenImageShowsAllSources)
{
    TrackingData data;
    chooseHomeWallpaper(data, builtIn[1]);
    EXPECT_EQ(data.homeWallpaperID, QStringLiteral("built:b"));
    EXPECT_FALSE(data.homeAppearance); // the default source admits it: nothing more stored

    data.homeAppearance = HomeAppearance {};
    data.homeAppearance->source = WallpaperSource::imported;
    data.homeAppearance->arrowSize = 50;
    chooseHomeWallpaper(data, builtIn[0]);
    EXPECT_EQ(data.homeWallpaperID, QStringLiteral("built:a"));
    EXPECT_EQ(data.homeAppearance->source, WallpaperSource::all);
    EXPECT_EQ(data.homeAppearance->arrowSize, 50);
}

} // namespace
} // namespace plomvex
