#include "program_fixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSet>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {
namespace {

// Every file under `folder`, by its path relative to it.
QSet<QString> filesUnder(const QString& folder)
{
    QSet<QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(folder).relativeFilePath(it.next()));
    return files;
}

// Under the real window manager: a quit that cannot wait for a held camera thread ends
// without its teardown, and still loses nothing the user arranged. The dashboard, moved
// and resized by the window manager, comes back at that size and place, and the quit
// leaves no temporary file behind.
class X11QuitProgramTest : public X11DesktopTest {};

TEST_F(X11QuitProgramTest, AFastExitKeepsTheDashboardWhereTheUserLeftItAndNoTemporaryFile)
{
    TrackingData data;
    data.onboarded = true;
    data.presetsInstalled = true;
    data.preferences = AccountabilityPreferences {};
    data.preferences->checkIns = false;
    data.preferences->periodicCamera = true;
    essay = test::addItem(data, "Essay");
    Session& last = test::addPausedOnQuit(data, essay, wallNow() - 900, wallNow() - 10);
    writeData(data);
    // The camera's pictures come from a pipe that is opened and never written to: the
    // capture thread waits in its read, where no stop request reaches it.
    const QByteArray pipe = QFile::encodeName(dir.file("camera00.png"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);

    extraEnvironment[QStringLiteral("PLOMVEX_CAMERA_IMAGES")] = dir.file("camera%02d.png");
    auto program = start({QStringLiteral("--continue-after-update"), last.id.toString(QUuid::WithoutBraces)},
                         QProcess::SeparateChannels);
    extraEnvironment.erase(QStringLiteral("PLOMVEX_CAMERA_IMAGES"));
    QByteArray said;
    const auto listen = [&] {
        said += program->readAllStandardError();
        program->readAllStandardOutput();
    };
    ASSERT_TRUE(waitUntil([&] { listen(); return essayRuns() && listening() && catchesSigterm(*program); },
                          kProgramTimeoutMs));
    int writer = -1;
    ASSERT_TRUE(waitUntil([&] { return (writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK)) >= 0; },
                          kProgramTimeoutMs));
    const auto closeWriter = qScopeGuard([writer] { ::close(writer); });
    const QSet<QString> before = filesUnder(dir.path());

    // A continued session opens no dashboard; a second launch asks the first for it.
    auto second = start();
    ASSERT_TRUE(finishes(*second));
    QStringList windows;
    ASSERT_TRUE(waitUntil([&] { listen(); return !(windows = dashboardWindows()).isEmpty(); }, kProgramTimeoutMs));
    const QString window = windows.first();
    // The window manager moves and resizes it, as a user's drag does.
    const QRect asked(180, 140, 1150, 760);
    QRect placed;
    ASSERT_TRUE(waitUntil([&] {
        listen();
        xdotool({"windowsize", window, QString::number(asked.width()), QString::number(asked.height())});
        xdotool({"windowmove", window, QString::number(asked.x()), QString::number(asked.y())});
        return waitUntil([&] { return (placed = xClientArea(window)).size() == asked.size(); }, 1000);
    }, kProgramTimeoutMs));
    // Settled: the same place twice in a row.
    ASSERT_TRUE(waitUntil([&] {
        const QRect now = xClientArea(window);
        const bool same = now == placed;
        placed = now;
        return same;
    }, kProgramTimeoutMs));
    waitUntil([&] { listen(); return false; }, 500);

    QElapsedTimer quitting;
    quitting.start();
    program->terminate();
    ASSERT_TRUE(waitUntil([&] { listen(); return program->state() == QProcess::NotRunning; }, kProgramTimeoutMs));
    const qint64 took = quitting.elapsed();
    listen();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << "crashed";
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_LT(took, kQuitLimitMs);
    std::printf("fast exit under openbox: %lld ms, the dashboard left at %d,%d %dx%d\n", static_cast<long long>(took),
                placed.x(), placed.y(), placed.width(), placed.height());
    EXPECT_TRUE(said.contains("ending without teardown")) << "the quit waited for the held thread: " << said.constData();

    // Nothing the run wrote is left half-made beside what it meant to keep.
    QStringList left;
    const QSet<QString> after = filesUnder(dir.path()) - before;
    std::printf("files the run added: %s\n", qPrintable(QStringList(after.begin(), after.end()).join(QStringLiteral(", "))));
    for (const QString& file : after) {
        const QString name = QFileInfo(file).fileName();
        if (name.startsWith(QLatin1Char('.')) || name.contains(QStringLiteral(".lock")) || name.endsWith(QStringLiteral("~"))
            || name.contains(QStringLiteral("tmp"), Qt::CaseInsensitive))
            left << file;
    }
    EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join(QStringLiteral(", ")));
    // Nor is its claim on the data file: the socket and lock go with the run.
    const QStringList claim = QDir(dir.file("runtime")).entryList({QStringLiteral("plomvex-*")}, QDir::Files | QDir::System);
    EXPECT_TRUE(claim.isEmpty()) << qPrintable(claim.join(QStringLiteral(", ")));
    const std::optional<TrackingData> saved = readData();
    ASSERT_TRUE(saved);
    ASSERT_FALSE(saved->completed.empty());
    EXPECT_EQ(saved->completed.back().endReason, EndReason::quit);

    // The next launch opens the dashboard where it was, at the size it had.
    auto again = start();
    ASSERT_TRUE(waitUntil([&] { return !(windows = dashboardWindows()).isEmpty(); }, kProgramTimeoutMs));
    QRect reopened;
    EXPECT_TRUE(waitUntil([&] { return (reopened = xClientArea(windows.first())) == placed; }, kProgramTimeoutMs))
        << "left at " << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height()
        << ", reopened at " << reopened.x() << "," << reopened.y() << " " << reopened.width() << "x" << reopened.height();
    again->terminate();
    ASSERT_TRUE(finishes(*again));
}

} // namespace
} // namespace plomvex
