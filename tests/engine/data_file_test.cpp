#include "engine/data_file.h"

#include "support/failing_file_system.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

namespace plomvex {
namespace {

using test::FailingFileSystem;
using test::readFileBytes;
using test::TempDir;

constexpr const char* kSessionID = "6F1E8B0A-8C0B-4C49-9E51-1B2D1D9E0A01";
constexpr const char* kItemID = "0B7A3E55-23C4-4E0B-8D7F-5C1A3F2B9D02";

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

unsigned modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

TrackingData recordNamed(const QString& name)
{
    TrackingData data;
    data.items.push_back(WorkItem{QUuid::createUuid(), name, WorkGroup::school, std::nullopt});
    return data;
}

TEST(DataFileLoad, MissingFileOrFolderGivesTheEmptyRecord)
{
    TempDir dir;
    for (const QString& path : {dir.file("tracking.json"), dir.file("no/such/folder/tracking.json")}) {
        Outcome<TrackingData> loaded = loadTrackingData(path);
        ASSERT_TRUE(loaded.ok()) << qPrintable(loaded.error());
        EXPECT_EQ(loaded.value(), TrackingData{});
    }
}

TEST(DataFileLoad, AnythingButAWholeValidRecordFails)
{
    const QByteArray badSession = QStringLiteral(
        R"({"items":[],"completed":[{"id":"%1","itemID":"%2","start":0,"end":10,"endReason":"Nope"}]})")
        .arg(kSessionID, kItemID).toUtf8();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"zero bytes", ""},
        {"not JSON", "items: []"},
        {"truncated", R"({"items":[],"compl)"},
        {"top level not an object", "[]"},
        {"missing completed", R"({"items":[]})"},
        {"unknown end reason", badSession},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeBytes(dir.file("tracking.json"), c.bytes);
        Outcome<TrackingData> loaded = loadTrackingData(dir.file("tracking.json"));
        EXPECT_FALSE(loaded.ok()) << c.name;
        EXPECT_FALSE(loaded.error().isEmpty()) << c.name;
    }
}

TEST(DataFileLoad, AFolderAtThePathFails)
{
    TempDir dir;
    QDir(dir.path()).mkdir("tracking.json");
    Outcome<TrackingData> loaded = loadTrackingData(dir.file("tracking.json"));
    ASSERT_FALSE(loaded.ok());
    EXPECT_TRUE(loaded.error().contains(QStringLiteral("folder"))) << qPrintable(loaded.error());
}

TEST(DataFileLoad, ValidFileGivesItsRecordAndDropsUnknownKeys)
{
    TempDir dir;
    writeBytes(dir.file("tracking.json"), R"({"items":[],"completed":[],"onboarded":true,"extra":1})");
    Outcome<TrackingData> loaded = loadTrackingData(dir.file("tracking.json"));
    ASSERT_TRUE(loaded.ok()) << qPrintable(loaded.error());
    TrackingData expected;
    expected.onboarded = true;
    EXPECT_EQ(loaded.value(), expected);
}

TEST(DataFileSave, CreatesPrivateFoldersAndKeepsTheFilePrivateAcrossReplaces)
{
    TempDir dir;
    const QString path = dir.file("a/b/tracking.json");
    ASSERT_TRUE(saveTrackingData(recordNamed("Study"), path).ok());
    EXPECT_EQ(modeOf(dir.file("a")), 0700u);
    EXPECT_EQ(modeOf(dir.file("a/b")), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);

    // A file left readable by others is private again after the next save.
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ASSERT_TRUE(saveTrackingData(recordNamed("Admin"), path).ok());
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(loadTrackingData(path).value().items.at(0).name, QStringLiteral("Admin"));
    EXPECT_EQ(QDir(dir.file("a/b")).entryList(QDir::Files | QDir::Hidden), QStringList{"tracking.json"});
}

TEST(DataFileSave, AFailedStepLeavesTheOldFileWholeAndNoLitter)
{
    using Step = FailingFileSystem::Step;
    for (Step step : {Step::createFolders, Step::createTemporaryFile, Step::writeAll, Step::syncFile,
                      Step::closeFile, Step::replace}) {
        TempDir dir;
        const QString path = dir.file("tracking.json");
        ASSERT_TRUE(saveTrackingData(recordNamed("Study"), path).ok());
        const QByteArray before = readFileBytes(path);

        FailingFileSystem steps;
        steps.failAt = step;
        const Status saved = saveTrackingData(recordNamed("Admin"), path, steps);
        EXPECT_FALSE(saved.ok()) << int(step);
        EXPECT_EQ(saved.error(), FailingFileSystem::failureText(step));
        EXPECT_EQ(readFileBytes(path), before) << int(step);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tracking.json"}) << int(step);
    }
}

TEST(DataFileSave, AFolderThatCannotBeFlushedKeepsTheSavedFile)
{
    // The rename has happened by then; failing would disown a change already on disk.
    TempDir dir;
    FailingFileSystem steps;
    steps.failAt = FailingFileSystem::Step::syncFolder;
    ASSERT_TRUE(saveTrackingData(recordNamed("Study"), dir.file("tracking.json"), steps).ok());
    EXPECT_EQ(loadTrackingData(dir.file("tracking.json")).value().items.at(0).name, QStringLiteral("Study"));
}

TEST(DataFileSave, NonFiniteNumberFailsWithoutTouchingTheFile)
{
    TempDir dir;
    const QString path = dir.file("tracking.json");
    ASSERT_TRUE(saveTrackingData(recordNamed("Study"), path).ok());
    const QByteArray before = readFileBytes(path);
    TrackingData broken = recordNamed("Study");
    broken.timerCarry = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(saveTrackingData(broken, path).ok());
    EXPECT_EQ(readFileBytes(path), before);
}

TEST(DataFileSave, APathNamingAFolderFails)
{
    TempDir dir;
    QDir(dir.path()).mkdir("tracking.json");
    EXPECT_FALSE(saveTrackingData(TrackingData{}, dir.file("tracking.json")).ok());
}

} // namespace
} // namespace plomvex
