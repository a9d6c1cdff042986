#pragma once

#include "engine/tracker.h"
#include "model/json_coding.h"
#include "platform/clock.h"
#include "platform/fake/manual_clock.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QRect>
#include <QSize>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <map>

#include <memory>
#include <vector>
#include <optional>

namespace plomvex {

using test::waitUntil;

inline const QString kProgram = QStringLiteral(PLOMVEX_BINARY_DIR "/bin/plomvex");
inline constexpr int kProgramTimeoutMs = 10000;
// What the quit tests hold a quit to, from SIGTERM to the process's end. The program's own
// bound is well under a second and an idle machine quits within it, but on two busy cores
// the scheduler alone has stretched a good quit to nearly two seconds. A quit that waits on
// what does not answer takes longer than this: an unanswered D-Bus call gives up after
// three seconds, and the tests' stalled disk, hung camera and slow decode do not end at all
// or only after seconds. The times each test measures are printed beside it.
inline constexpr qint64 kQuitLimitMs = 3000;

inline Date wallNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffset;
}

// True once the process catches SIGTERM, that is, its termination handler is set.
inline bool processCatchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGTERM - 1));
    }
    return false;
}

// How one run of the program ended.
struct ProgramRun {
    qint64 pid = 0;
    std::optional<QProcess::ExitStatus> ended;
    int exitCode = 0;
    int expectedCode = 0;
    bool signalExpected = false; // a test ends it with a signal it does not catch
    bool killed = false; // it did not end in time after SIGTERM
};

// A run of the program that ends as a user's does when it is let go: asked to quit with
// SIGTERM (once it catches it, so a launch still on its way is not simply killed) and
// waited for, killed only when it does not end in time. How it ended is kept in `run`.
class ProgramProcess : public QProcess {
public:
    ProgramProcess() : run(std::make_shared<ProgramRun>())
    {
        connect(this, &QProcess::finished, [run = run](int code, QProcess::ExitStatus status) {
            run->ended = status;
            run->exitCode = code;
        });
        connect(this, &QProcess::started, [this] { run->pid = processId(); });
    }
    ~ProgramProcess() override { endPolitely(); }

    void endPolitely()
    {
        if (state() == QProcess::NotRunning)
            return;
        // A process that already ended is collected by the wait.
        waitUntil([&] { return waitForFinished(0) || state() == QProcess::NotRunning || processCatchesSigterm(processId()); },
                  kProgramTimeoutMs);
        if (state() == QProcess::NotRunning)
            return;
        terminate();
        if (waitForFinished(kProgramTimeoutMs))
            return;
        run->killed = true;
        kill();
        waitForFinished(kProgramTimeoutMs);
    }

    std::shared_ptr<ProgramRun> run;
};

// The built program run headless on a data file in a temporary folder: no display, no
// session bus, its settings, runtime files and default data folder in the same folder.
// Every program a test starts must end cleanly: one still running when the test ends is
// asked to quit (SIGTERM) and must exit with status 0; one that ended during the test must
// not have crashed, and its exit status must be 0 unless the test expects another one.
class ProgramTest : public ::testing::Test {
protected:
    void TearDown() override { checkProgramsEnded(); }

    // This run is meant to end with `code` (a refused launch).
    void expectExitCode(const QProcess& process, int code)
    {
        for (const auto& [running, run] : launched_) {
            if (running == &process)
                run->expectedCode = code;
        }
    }

    // This run is meant to be ended by a signal it does not catch.
    void expectEndBySignal(const QProcess& process)
    {
        for (const auto& [running, run] : launched_) {
            if (running == &process)
                run->signalExpected = true;
        }
    }

    void checkProgramsEnded()
    {
        for (const auto& [running, run] : launched_) {
            if (running)
                running->endPolitely();
            if (run->killed) {
                ADD_FAILURE() << "program " << run->pid << " did not end within " << kProgramTimeoutMs
                              << " ms of SIGTERM and was killed";
            } else if (!run->ended) {
                ADD_FAILURE() << "program " << run->pid << " was never seen to end";
            } else if (run->signalExpected) {
                if (*run->ended != QProcess::CrashExit)
                    ADD_FAILURE() << "program " << run->pid << " was not ended by the signal";
            } else if (*run->ended == QProcess::CrashExit) {
                ADD_FAILURE() << "program " << run->pid << " crashed (ended by a signal)";
            } else if (run->exitCode != run->expectedCode) {
                ADD_FAILURE() << "program " << run->pid << " exited with status " << run->exitCode << ", expected "
                              << run->expectedCode;
            }
        }
        launched_.clear();
    }

    void writeData(const TrackingData& data)
    {
        QFile file(dataFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(encodeTrackingData(data).value()));
    }

    std::optional<TrackingData> readData() const
    {
        QFile file(dataFile);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        Outcome<TrackingData> decoded = decodeTrackingData(std::string_view(bytes.constData(), size_t(bytes.size())));
        if (!decoded)
            return std::nullopt;
        return std::move(decoded).value();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (onWayland) {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        } else if (onDisplay) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        } else {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus);
        if (!onDefaultDataFile)
            environment.insert(QStringLiteral("PLOMVEX_DATA_FILE"), dataFile);
        for (const auto& [name, value] : extraEnvironment)
            environment.insert(name, value);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.file("runtime"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.file("data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.file("cache"));
        return environment;
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments = {},
                                    QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
    {
        QDir().mkpath(dir.file("runtime"));
        QFile::setPermissions(dir.file("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto process = std::make_unique<ProgramProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(channels);
        if (openFileLimits) {
            const rlimit limits = *openFileLimits;
            process->setChildProcessModifier([limits] { ::setrlimit(RLIMIT_NOFILE, &limits); });
        }
        process->start(kProgram, arguments);
        EXPECT_TRUE(process->waitForStarted(kProgramTimeoutMs));
        launched_.emplace_back(process.get(), process->run);
        return process;
    }

    // True once the program has claimed its data file and listens for later launches.
    bool listening() const
    {
        return !QDir(dir.file("runtime")).entryList({QStringLiteral("plomvex-*.socket")}, QDir::System).isEmpty();
    }

    // True once the process catches SIGTERM, that is, its termination handler is set.
    static bool catchesSigterm(const QProcess& process) { return processCatchesSigterm(process.processId()); }

    static bool finishes(QProcess& process)
    {
        return process.waitForFinished(kProgramTimeoutMs) && process.exitStatus() == QProcess::NormalExit;
    }

    // A session of "Essay" the last run paused on quit, `secondsAgo` ago.
    QUuid writePausedOnQuit(double secondsAgo, std::optional<bool> pauseOnSystemEvents = std::nullopt)
    {
        TrackingData data;
        data.onboarded = true;
        if (pauseOnSystemEvents) {
            data.preferences = AccountabilityPreferences {};
            data.preferences->pauseOnSystemEvents = pauseOnSystemEvents;
        }
        essay = test::addItem(data, "Essay");
        Session& last = test::addPausedOnQuit(data, essay, wallNow() - 900, wallNow() - secondsAgo);
        writeData(data);
        return last.id;
    }

    bool essayRuns() const
    {
        const std::optional<TrackingData> data = readData();
        return data && data->active && data->active->itemID == essay.id;
    }

    test::TempDir dir;
    QString dataFile = dir.file("tracking.json");
    QString systemBus = QStringLiteral("unix:path=/nonexistent");
    QString sessionBus = QStringLiteral("unix:path=/nonexistent");
    bool onDisplay = false; // on the test's X display instead of offscreen
    bool onWayland = false; // on the test's Wayland compositor, with no X server at all
    // On the default data file (under the temporary XDG_DATA_HOME) instead of naming one:
    // the program then also starts its phone link and writes the blocker lease.
    bool onDefaultDataFile = false;
    std::map<QString, QString> extraEnvironment;
    // The open-file limits (soft, hard) of the programs started, when set (as `prlimit
    // --nofile` sets them).
    std::optional<rlimit> openFileLimits;

    // The soft open-file limit of a running program, from its /proc limits.
    static std::optional<qulonglong> softOpenFileLimit(qint64 pid)
    {
        QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
        if (!limits.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QByteArray& line : limits.readAll().split('\n'))
            if (line.startsWith("Max open files"))
                return line.mid(26).simplified().split(' ').value(0).toULongLong();
        return std::nullopt;
    }

    // The descriptor numbers a running program holds.
    static std::vector<int> openDescriptors(qint64 pid)
    {
        std::vector<int> numbers;
        for (const QString& name : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System))
            numbers.push_back(name.toInt());
        return numbers;
    }
    WorkItem essay;

private:
    // Every program started, while it lives, and how it ended.
    std::vector<std::pair<QPointer<ProgramProcess>, std::shared_ptr<ProgramRun>>> launched_;
};

// Reads one X window's size from xwininfo.
inline std::optional<QSize> windowSize(const QString& window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (!info.waitForFinished(kProgramTimeoutMs) || info.exitCode() != 0)
        return std::nullopt;
    int width = -1;
    int height = -1;
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QStringLiteral("Width:")))
            width = trimmed.mid(6).trimmed().toInt();
        else if (trimmed.startsWith(QStringLiteral("Height:")))
            height = trimmed.mid(7).trimmed().toInt();
    }
    if (width < 0 || height < 0)
        return std::nullopt;
    return QSize(width, height);
}

// What a helper program prints; null when it failed or did not finish in time.
inline QString toolOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kProgramTimeoutMs) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs xdotool; true when it succeeded.
inline bool xdotool(const QStringList& arguments)
{
    return !toolOutput(QStringLiteral("xdotool"), arguments).isNull();
}

// An X window's frame, from xdotool.
inline QRect xWindowGeometry(const QString& id)
{
    QRect rect;
    for (const QString& line : toolOutput(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", id}).split('\n')) {
        const QStringList pair = line.split(QLatin1Char('='));
        if (pair.size() != 2)
            continue;
        const int value = pair[1].toInt();
        if (pair[0] == "X")
            rect.moveLeft(value);
        else if (pair[0] == "Y")
            rect.moveTop(value);
        else if (pair[0] == "WIDTH")
            rect.setWidth(value);
        else if (pair[0] == "HEIGHT")
            rect.setHeight(value);
    }
    return rect;
}

// A window's inside on the screen, from xwininfo (xdotool counts the frame in twice
// under some window managers).
inline QRect xClientArea(const QString& id)
{
    QRect area;
    for (const QString& line : toolOutput(QStringLiteral("xwininfo"), {"-id", id}).split('\n')) {
        const QString trimmed = line.trimmed();
        const int value = trimmed.section(':', 1).trimmed().toInt();
        if (trimmed.startsWith(QStringLiteral("Absolute upper-left X:")))
            area.moveLeft(value);
        else if (trimmed.startsWith(QStringLiteral("Absolute upper-left Y:")))
            area.moveTop(value);
        else if (trimmed.startsWith(QStringLiteral("Width:")))
            area.setWidth(value);
        else if (trimmed.startsWith(QStringLiteral("Height:")))
            area.setHeight(value);
    }
    return area;
}

// The visible X windows named exactly "PLOMVEX".
inline QStringList dashboardWindows()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^PLOMVEX$")});
    if (!search.waitForFinished(kProgramTimeoutMs))
        return {};
    return QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class X11ProgramTest : public ProgramTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        onDisplay = true;
    }
};

// The program on the test display, driven as a user would with xdotool, under a window
// manager (openbox, started for these tests when none runs) so that the window-manager
// state of the panels is real.
class X11DesktopTest : public X11ProgramTest {
protected:
    static void SetUpTestSuite()
    {
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            startWindowManager();
    }

    static void TearDownTestSuite() { stopWindowManager(); }

    void SetUp() override
    {
        X11ProgramTest::SetUp();
        if (IsSkipped())
            return;
        // A window manager that went away since the suite began (ended by another
        // program, or crashed) is started again rather than the test passed over.
        if (!windowManagerRunning())
            startWindowManager();
        if (!windowManagerRunning()) {
            if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
                GTEST_SKIP() << "needs a window manager (openbox)";
            // openbox is installed with the test tools, so a window manager that does
            // not come up is a fault to see, not a test to leave out quietly.
            FAIL() << "openbox did not come up on the test display";
        }
    }

    // Starts openbox unless a window manager runs. One that is still going away (its
    // check window not yet destroyed by the server) can make openbox give up at once, as
    // a second manager would; it is then started again once the screen is free.
    static void startWindowManager()
    {
        for (int attempt = 0; attempt < kWindowManagerAttempts; ++attempt) {
            if (windowManagerRunning())
                return;
            stopWindowManager();
            windowManager_ = new QProcess;
            windowManager_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            if (!windowManager_->waitForStarted(kProgramTimeoutMs)) {
                stopWindowManager();
                return;
            }
            const auto ours = [] { return windowManager_->state() == QProcess::Running; };
            waitUntil([&] { return !ours() || windowManagerRunning(); }, kProgramTimeoutMs);
            if (ours() && windowManagerRunning())
                return;
            waitUntil([] { return !windowManagerRunning(); }, kProgramTimeoutMs);
        }
    }

    static void stopWindowManager()
    {
        if (!windowManager_)
            return;
        windowManager_->terminate();
        if (!windowManager_->waitForFinished(kProgramTimeoutMs))
            windowManager_->kill();
        windowManager_->waitForFinished(kProgramTimeoutMs);
        delete windowManager_;
        windowManager_ = nullptr;
    }

    // A window manager runs when the root names a check window that still exists and
    // names itself (a manager that died may leave the root's property behind).
    static bool windowManagerRunning()
    {
        static const QRegularExpression windowId(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
        const QRegularExpressionMatch onRoot =
            windowId.match(run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}));
        if (!onRoot.hasMatch())
            return false;
        const QString id = onRoot.captured(1);
        const QRegularExpressionMatch onCheck =
            windowId.match(run(QStringLiteral("xprop"), {"-id", id, "_NET_SUPPORTING_WM_CHECK"}));
        return onCheck.hasMatch() && onCheck.captured(1) == id;
    }

    static QString run(const QString& program, const QStringList& arguments)
    {
        return toolOutput(program, arguments);
    }

    static bool xdotool(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        return process.waitForFinished(kProgramTimeoutMs) && process.exitCode() == 0;
    }

    // The visible window with exactly this name, when there is one.
    static std::optional<QString> window(const QString& name)
    {
        const QStringList found = run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^" + name + "$"})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return found.isEmpty() ? std::nullopt : std::optional<QString>(found.first());
    }

    static QRect geometry(const QString& id) { return xWindowGeometry(id); }

    static bool clickAt(const QPoint& point)
    {
        return xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
    }

    // A Tracker in this process on a copy of the record, to find where the program's
    // window draws a control: its views lay out the same in both.
    std::unique_ptr<Tracker> localTracker(const TrackingData& data)
    {
        local.emplace(wallNow(), 1000);
        const QString file = dir.file("local/tracking.json");
        QDir().mkpath(dir.file("local"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(encodeTrackingData(data).value()));
        out.close();
        auto tracker = std::make_unique<Tracker>(TrackerEnvironment {
            .clock = *local,
            .dataFile = file,
            .defaultDataFile = file,
            .writeLease = [](const auto&, const auto&, double) { return Status::success(); },
            .constructionSteps = {},
        });
        tracker->setNow(local->now());
        return tracker;
    }

    std::optional<ManualClock> local;
    static constexpr int kWindowManagerAttempts = 3;
    static inline QProcess* windowManager_ = nullptr;
};

} // namespace plomvex
