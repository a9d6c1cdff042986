#include "engine/atomic_file.h"
#include "engine/data_file.h"
#include "model/json_coding.h"

#include "support/failing_file_system.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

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

// A link into a folder that is not there (a synced or network folder not mounted yet)
// is no file never made: loading fails, naming the folder, and creates nothing. A link
// to a file still to be made in a folder that is there is a fresh record.
TEST(DataFileLoad, ALinkIntoAMissingFolderFailsAndMakesNothing)
{
    struct Case {
        const char* name;
        const char* link;   // in the test folder
        const char* target; // as written in the link
        const char* path;   // the data file, in the test folder
        const char* missing; // the folder named, in the test folder; none for a fresh record
    } cases[] = {
        {"file linked into a missing folder", "data/tracking.json", "../mount/plomvex/tracking.json",
         "data/tracking.json", "mount/plomvex"},
        {"folder linked to a missing folder", "data/PLOMVEX", "../mount/plomvex", "data/PLOMVEX/tracking.json",
         "mount/plomvex"},
        {"through a second link", "data/tracking.json", "second.json", "data/tracking.json", "mount/plomvex"},
        {"file linked to a file still to be made", "data/tracking.json", "../mount/new.json", "data/tracking.json",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(QDir().mkpath(dir.file("data")));
        ASSERT_TRUE(QDir().mkpath(dir.file("mount")));
        ASSERT_EQ(::symlink("../mount/plomvex/tracking.json", QFile::encodeName(dir.file("data/second.json")).constData()),
                  0);
        ASSERT_EQ(::symlink(c.target, QFile::encodeName(dir.file(c.link)).constData()), 0);
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

        Outcome<TrackingData> loaded = loadTrackingData(dir.file(c.path));
        if (!c.missing) {
            ASSERT_TRUE(loaded.ok()) << qPrintable(loaded.error());
            EXPECT_EQ(loaded.value(), TrackingData{});
            continue;
        }
        ASSERT_FALSE(loaded.ok());
        const QString missing = QFileInfo(dir.path()).canonicalFilePath() + QLatin1Char('/') + QLatin1String(c.missing);
        EXPECT_TRUE(loaded.error().contains(QStringLiteral("“") + missing + QStringLiteral("”")))
            << qPrintable(loaded.error());
        EXPECT_FALSE(QFileInfo::exists(dir.file("mount/plomvex")));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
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
        {"text after a NUL byte", QByteArray(R"({"items":[],"completed":[]})" "\0junk", 32)},
        {"a NUL byte alone", QByteArray("\0", 1)},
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

TEST(DataFileLoad, OnlyARegularFileOfSaneSizeIsRead)
{
    struct Case {
        const char* name;
        std::function<bool(const QByteArray& path)> make;
        QString reason;
    } cases[] = {
        // Opening a FIFO for reading would wait for a writer forever.
        {"a FIFO", [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; },
         QStringLiteral("it is not a regular file.")},
        {"a link to an endless device",
         [](const QByteArray& path) { return ::symlink("/dev/zero", path.constData()) == 0; },
         QStringLiteral("it is not a regular file.")},
        // Sparse, so it costs no disk.
        {"a file past the size bound",
         [](const QByteArray& path) {
             const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
             const bool made = fd >= 0 && ::ftruncate(fd, off_t(kMaxDataFileBytes) + 1) == 0;
             ::close(fd);
             return made;
         },
         QStringLiteral("it is larger than 512 MiB, too large to be a data file.")},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString path = dir.file("tracking.json");
        ASSERT_TRUE(c.make(QFile::encodeName(path))) << c.name;
        auto loading = std::async(std::launch::async, [&] { return loadTrackingData(path); });
        if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << c.name << ": the load waited on the path";
            ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK)); // set it free
        }
        const Outcome<TrackingData> loaded = loading.get();
        ASSERT_FALSE(loaded.ok()) << c.name;
        EXPECT_TRUE(loaded.error().endsWith(c.reason)) << c.name << ": " << qPrintable(loaded.error());
        EXPECT_TRUE(loaded.error().contains(path)) << c.name;
    }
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

// A save from kept session texts writes its pieces through a bounded buffer: whether the
// pieces are many and small or one is larger than a whole write, the file holds exactly the
// plain encoding, and a failed write leaves the old file whole.
TEST(DataFileSave, ASaveFromKeptTextsWritesThePlainEncoding)
{
    TrackingData many = recordNamed("Study");
    for (int i = 0; i < 20000; ++i) { // over 3 MiB: several writes
        Session s;
        s.id = QUuid::createUuid();
        s.itemID = many.items.front().id;
        s.start = i * 3600.5;
        s.end = s.start + 1800.25;
        s.endReason = EndReason::stopped;
        many.completed.push_back(s);
    }
    TrackingData longName = many;
    longName.items.front().name = QString(3 << 20, QLatin1Char('x')); // the text before the history
    longName.completed.erase(longName.completed.begin() + 10, longName.completed.end());

    for (const TrackingData* record : {&many, &longName}) {
        TempDir dir;
        const QString path = dir.file("tracking.json");
        SessionTextCache cache;
        ASSERT_TRUE(saveTrackingData(*record, path, realFileSystem(), cache).ok());
        const std::string plain = encodeTrackingData(*record).value();
        EXPECT_EQ(readFileBytes(path).toStdString(), plain);

        FailingFileSystem steps;
        steps.failAt = FailingFileSystem::Step::writeAll;
        TrackingData changed = *record;
        changed.onboarded = true;
        EXPECT_FALSE(saveTrackingData(changed, path, steps, cache).ok());
        EXPECT_EQ(readFileBytes(path).toStdString(), plain);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tracking.json"});

        ASSERT_TRUE(saveTrackingData(changed, path, realFileSystem(), cache).ok());
        EXPECT_EQ(readFileBytes(path).toStdString(), encodeTrackingData(changed).value());
        EXPECT_EQ(modeOf(path), 0600u);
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

TEST(DataFileSave, ALinkAtThePathIsSavedThrough)
{
    // A data file kept elsewhere (a synced folder) and linked into place stays linked:
    // the file it leads to gets every save, in its own folder.
    struct Case {
        const char* name;
        const char* target; // as written in the link, relative to the data folder
        const char* reached;
    } cases[] = {
        {"to an existing file", "../synced/tracking.json", "synced/tracking.json"},
        {"to a file still to be made", "../synced/new.json", "synced/new.json"},
        {"through a second link", "second.json", "synced/tracking.json"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ASSERT_TRUE(QDir().mkpath(dir.file("data")));
        ASSERT_TRUE(QDir().mkpath(dir.file("synced")));
        ASSERT_TRUE(saveTrackingData(recordNamed("Study"), dir.file("synced/tracking.json")).ok());
        ASSERT_EQ(::symlink("../synced/tracking.json", QFile::encodeName(dir.file("data/second.json")).constData()), 0);
        const QString path = dir.file("data/tracking.json");
        ASSERT_EQ(::symlink(c.target, QFile::encodeName(path).constData()), 0);

        ASSERT_TRUE(saveTrackingData(recordNamed("Admin"), path).ok()) << c.name;
        EXPECT_TRUE(QFileInfo(path).isSymLink()) << c.name;
        EXPECT_EQ(loadTrackingData(dir.file(c.reached)).value().items.at(0).name, QStringLiteral("Admin")) << c.name;
        EXPECT_EQ(loadTrackingData(path).value().items.at(0).name, QStringLiteral("Admin")) << c.name;
        EXPECT_EQ(modeOf(dir.file(c.reached)), 0600u) << c.name;
        // The temporary file lived beside the target, so the rename stayed in one folder.
        EXPECT_EQ(QDir(dir.file("data")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2) << c.name;
    }
}

TEST(DataFileSave, OnlyOurOwnStaleTemporaryFilesAreRemoved)
{
    TempDir dir;
    const QString path = dir.file("tracking.json");
    ASSERT_TRUE(saveTrackingData(recordNamed("Study"), path).ok());
    QStringList stale = {".tracking.json.a1B2c3", ".tracking.json.ZZZZZZ"};
    QStringList kept = {
        ".tracking.json.a1B2c",    // not our pattern: five characters
        ".tracking.json.a1B2c34",  // seven
        ".tracking.json.a1-2c3",   // not a letter or digit
        ".other.json.a1B2c3",      // another file's
        "tracking.json.a1B2c3",    // not hidden
        ".tracking.json.0wnedX",   // another user's
        ".tracking.json.folder",   // not a regular file
        ".tracking.json.linked",   // a link, even to a file of ours
    };
    for (const QString& name : stale + kept)
        writeBytes(dir.file(name), "{");
    // Only root can hand a file to another user; elsewhere the file stays ours.
    if (::chown(QFile::encodeName(dir.file(".tracking.json.0wnedX")).constData(), ::geteuid() + 1, ::getegid()) != 0) {
        kept.removeOne(".tracking.json.0wnedX");
        stale.append(".tracking.json.0wnedX");
    }
    QFile::remove(dir.file(".tracking.json.folder"));
    ASSERT_TRUE(QDir().mkdir(dir.file(".tracking.json.folder")));
    QFile::remove(dir.file(".tracking.json.linked"));
    ASSERT_EQ(::symlink("tracking.json", QFile::encodeName(dir.file(".tracking.json.linked")).constData()), 0);

    EXPECT_EQ(removeStaleTemporaryFiles(path), stale.size());
    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(dir.file(name))) << qPrintable(name);
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo(dir.file(name)).isSymLink() || QFileInfo::exists(dir.file(name))) << qPrintable(name);
    EXPECT_EQ(loadTrackingData(path).value().items.at(0).name, QStringLiteral("Study"));
}

// A write the quit does not wait for leaves its temporary file; the exit that skips the
// teardown removes it, and only it: a finished write and its file stay.
TEST(TrackedFileSystem, RemovesOnlyTheTemporaryFilesOfUnfinishedWrites)
{
    const test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.file("done.jpg"), std::string_view("whole"), trackedFileSystem()));
    const Outcome<FileSystemSteps::TemporaryFile> unfinished =
        trackedFileSystem().createTemporaryFile(dir.path(), QStringLiteral("cut.jpg"));
    ASSERT_TRUE(unfinished);
    ::close(unfinished.value().descriptor);
    ASSERT_TRUE(QFileInfo::exists(unfinished.value().path));

    EXPECT_EQ(removeUnfinishedTemporaryFiles(), 1);
    EXPECT_FALSE(QFileInfo::exists(unfinished.value().path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("done.jpg")});
    EXPECT_EQ(removeUnfinishedTemporaryFiles(), 0);
}

} // namespace
} // namespace plomvex
