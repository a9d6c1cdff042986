#include "program_fixture.h"

#include "support/hostile_images.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {
namespace {

// Quitting never waits for the pictures being decoded or drawn: SIGTERM at any moment of
// the first seconds ends the program at once, with status zero and its data file whole.
class QuitProgramTest : public ProgramTest {
protected:
    void SetUp() override
    {
        TrackingData data;
        data.onboarded = true; // the dashboard opens on Home, which shows a wallpaper
        data.presetsInstalled = true;
        data.preferences = AccountabilityPreferences {};
        data.preferences->checkIns = false;
        essay = test::addItem(data, "Essay");
        test::addSession(data, essay, wallNow() - 7200, wallNow() - 3600);
        if (slowWallpaper) {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            QDir().mkpath(dir.file("Wallpapers"));
            // A picture within every limit whose decode takes seconds: each of its scans
            // is a pass over fifty megapixels.
            ASSERT_TRUE(test::writeBytes(dir.file("Wallpapers/" + uuid + "_Slow.jpg"),
                                         test::progressiveJpeg({8192, 6144}, 22)));
            data.homeWallpaperID = QStringLiteral("user:") + uuid;
        }
        writeData(data);
    }

    // Launches, sends SIGTERM after a random moment of the first three seconds and
    // returns how long the program took to end.
    qint64 quitOnce(int run)
    {
        SCOPED_TRACE(run);
        // An empty cache: the built-in wallpapers are drawn again.
        QDir(dir.file("cache")).removeRecursively();
        QElapsedTimer launched;
        launched.start();
        auto program = start();
        EXPECT_TRUE(waitUntil([&] { return catchesSigterm(*program); }, kProgramTimeoutMs));
        const qint64 moment = QRandomGenerator::global()->bounded(3000);
        waitUntil([] { return false; }, int(std::max<qint64>(0, moment - launched.elapsed())));
        QElapsedTimer quitting;
        quitting.start();
        program->terminate();
        const bool ended = program->waitForFinished(kProgramTimeoutMs);
        const qint64 took = quitting.elapsed();
        EXPECT_TRUE(ended);
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << "crashed";
        EXPECT_EQ(program->exitCode(), 0);
        EXPECT_LT(took, kQuitLimitMs) << "SIGTERM " << moment << " ms after the launch";
        const std::optional<TrackingData> saved = readData();
        EXPECT_TRUE(saved && saved->items.size() == 1) << "the data file loads";
        // What the wallpaper jobs were writing when the quit came goes with them.
        EXPECT_EQ(temporaryFiles(), QStringList{}) << "SIGTERM " << moment << " ms after the launch";
        // So do the picture readers it started, decoding or not.
        EXPECT_TRUE(waitUntil([&] { return pictureReaders().isEmpty(); }, kProgramTimeoutMs))
            << "readers " << pictureReaders().join(' ').toStdString() << " outlived the program";
        return took;
    }

    // The picture readers this test's program started: they carry its data file in their
    // environment.
    QStringList pictureReaders() const
    {
        QStringList found;
        const QByteArray mark = "PLOMVEX_DATA_FILE=" + QFile::encodeName(dataFile);
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!command.open(QIODevice::ReadOnly) || !command.readAll().contains("plomvex-image-reader"))
                continue;
            QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(mark))
                found << pid;
        }
        return found;
    }

    // Files left half-written under the test's folder (atomic writes name theirs ".NAME.XXXXXX").
    QStringList temporaryFiles() const
    {
        QStringList found;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileName().startsWith(QLatin1Char('.')))
                found << QDir(dir.path()).relativeFilePath(path);
        }
        return found;
    }

    void quitTwentyTimes()
    {
        qint64 longest = 0;
        for (int run = 0; run < 20 && !HasFailure(); ++run) {
            longest = std::max(longest, quitOnce(run));
        }
        RecordProperty("longest_quit_ms", int(longest));
        std::printf("longest quit: %lld ms\n", static_cast<long long>(longest));
    }

    bool slowWallpaper = false;
};

TEST_F(QuitProgramTest, QuitsAtOnceWhileTheBuiltInWallpaperIsDrawn)
{
    quitTwentyTimes();
}

class QuitProgramSlowPictureTest : public QuitProgramTest {
protected:
    void SetUp() override
    {
        slowWallpaper = true;
        QuitProgramTest::SetUp();
    }
};

TEST_F(QuitProgramSlowPictureTest, QuitsAtOnceWhileASlowPictureDecodes)
{
    quitTwentyTimes();
}

// A write of the built-in wallpaper whose disk never finishes it (its fsync never
// returns) keeps its job running past the quit's bound: the program ends without its
// teardown, with status zero, and the temporary file of that write goes with it.
TEST_F(QuitProgramTest, TheFastExitRemovesTheTemporaryFileOfAWriteUnderWay)
{
    const QString cache = dir.file("cache/plomvex/builtin-wallpapers-1");
    ASSERT_TRUE(QDir().mkpath(cache));
    extraEnvironment[QStringLiteral("LD_PRELOAD")] = QStringLiteral(PLOMVEX_STALLED_FSYNC);
    extraEnvironment[QStringLiteral("PLOMVEX_TEST_STALLED_FOLDER")] = QFileInfo(cache).canonicalFilePath();
    auto program = start({}, QProcess::SeparateChannels);
    const auto wallpaperWritten = [&] {
        return !QDir(cache).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty();
    };
    ASSERT_TRUE(waitUntil([&] { return wallpaperWritten() && catchesSigterm(*program); }, kProgramTimeoutMs))
        << "no write of the wallpaper got under way";
    QElapsedTimer quitting;
    quitting.start();
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(kProgramTimeoutMs));
    const qint64 took = quitting.elapsed();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << "crashed";
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_LT(took, kQuitLimitMs);
    EXPECT_TRUE(program->readAllStandardError().contains("ending without teardown")) << "the fast exit was taken";
    EXPECT_EQ(temporaryFiles(), QStringList {});
    const std::optional<TrackingData> saved = readData();
    EXPECT_TRUE(saved && saved->items.size() == 1) << "the data file loads";
}

// A camera that never delivers holds its capture thread where no stop flag reaches it
// (here the pictures standing in for the device come from a pipe nobody writes to).
// The quit leaves that thread behind: it ends within its bound, with status zero, and
// the session it ended is saved as ended by the quit; ten times, SIGTERM at a random
// moment of the first second of the hold.
TEST_F(QuitProgramTest, QuitsWithinItsBoundWhileTheCameraHangsAndSavesTheSession)
{
    const TrackingData first = readData().value();
    QList<qint64> times;
    for (int run = 0; run < 10 && !HasFailure(); ++run) {
        SCOPED_TRACE(run);
        TrackingData data = first;
        AccountabilityPreferences& preferences = *data.preferences;
        preferences.periodicCamera = true;
        Session& last = test::addPausedOnQuit(data, essay, wallNow() - 900, wallNow() - 10);
        writeData(data);
        const QByteArray pipe = QFile::encodeName(dir.file("camera00.png"));
        ::unlink(pipe.constData());
        ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);

        qputenv("PLOMVEX_CAMERA_IMAGES", dir.file("camera%02d.png").toLocal8Bit());
        auto program = start({QStringLiteral("--continue-after-update"), last.id.toString(QUuid::WithoutBraces)});
        qunsetenv("PLOMVEX_CAMERA_IMAGES");
        ASSERT_TRUE(waitUntil([&] { return essayRuns() && catchesSigterm(*program); }, kProgramTimeoutMs));
        // The capture thread waits in its open until a writer comes; this writer then sends
        // nothing, so the thread goes on waiting in its read.
        int writer = -1;
        ASSERT_TRUE(waitUntil([&] { return (writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK)) >= 0; },
                              kProgramTimeoutMs));
        const auto closeWriter = qScopeGuard([writer] { ::close(writer); });
        waitUntil([] { return false; }, QRandomGenerator::global()->bounded(1000));

        QElapsedTimer quitting;
        quitting.start();
        program->terminate();
        ASSERT_TRUE(program->waitForFinished(kProgramTimeoutMs));
        const qint64 took = quitting.elapsed();
        times << took;
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << "crashed";
        EXPECT_EQ(program->exitCode(), 0);
        EXPECT_LT(took, kQuitLimitMs);
        const std::optional<TrackingData> saved = readData();
        ASSERT_TRUE(saved);
        EXPECT_FALSE(saved->active);
        ASSERT_EQ(saved->completed.size(), data.completed.size() + 1) << "the resumed session was saved";
        EXPECT_EQ(saved->completed.back().endReason, EndReason::quit);
        // The claim on the data file goes with the run: no socket or lock is left.
        const QStringList claim = QDir(dir.file("runtime")).entryList({QStringLiteral("plomvex-*")}, QDir::Files | QDir::System);
        EXPECT_TRUE(claim.isEmpty()) << qPrintable(claim.join(QStringLiteral(", ")));
    }
    QStringList shown;
    for (const qint64 took : times)
        shown << QString::number(took);
    const qint64 longest = times.isEmpty() ? 0 : *std::max_element(times.begin(), times.end());
    RecordProperty("longest_quit_ms", int(longest));
    std::printf("quits with the camera held: %s ms (longest %lld ms)\n", qPrintable(shown.join(QLatin1Char(' '))),
                static_cast<long long>(longest));
}

} // namespace
} // namespace plomvex
