#include "program_fixture.h"

#include "engine/data_file_location.h"
#include "platform/dbus_mock_bus.h"
#include "platform/linux/system/local_socket_single_instance.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {
namespace {

TEST_F(ProgramTest, RecoversAnOpenSessionAndQuitsOnSigtermWithStatusZero)
{
    TrackingData data;
    data.onboarded = true;
    essay = test::addItem(data, "Essay");
    test::addSession(data, essay, wallNow() - 3600, std::nullopt);
    writeData(data);

    auto program = start();
    // Construction closed the session left open and saved the file.
    ASSERT_TRUE(waitUntil([&] { const auto d = readData(); return d && !d->active && !d->completed.empty(); },
                          kProgramTimeoutMs));
    program->terminate();
    ASSERT_TRUE(finishes(*program));
    EXPECT_EQ(program->exitCode(), 0);
}

// SIGTERM in a launch's /proc status: held (blocked), waiting to be delivered, and caught.
struct QuitSignalState {
    bool held = false;
    bool pending = false;
    bool caught = false;
};
QuitSignalState quitSignalState(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    QuitSignalState state;
    if (!status.open(QIODevice::ReadOnly))
        return state;
    const auto has = [](const QByteArray& line) {
        return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGTERM - 1))) != 0;
    };
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigBlk:"))
            state.held = has(line);
        else if (line.startsWith("ShdPnd:"))
            state.pending = has(line);
        else if (line.startsWith("SigCgt:"))
            state.caught = has(line);
    }
    return state;
}

// SIGTERM in the first moments of a launch, after main's first line but before the
// handler is in place (Qt started, its threads running): it waits for the handler and
// ends the program as any quit does, with status zero, instead of killing it. The launch
// is stopped at that point and let go once the signal is sent, so the moment is not left
// to the scheduler.
TEST_F(ProgramTest, ASigtermBeforeTheHandlerIsInPlaceEndsTheProgramAsAQuit)
{
    TrackingData data;
    data.onboarded = true;
    essay = test::addItem(data, "Essay");
    writeData(data);
    extraEnvironment[QStringLiteral("PLOMVEX_TEST_HOLD_BEFORE_QUIT_HANDLER")] = QStringLiteral("1");
    auto program = start({}, QProcess::SeparateChannels);
    ASSERT_TRUE(waitUntil([&] { return program->canReadLine() || program->state() != QProcess::Running; },
                          kProgramTimeoutMs));
    ASSERT_EQ(program->readLine(), "holding the quit signals\n");
    const QuitSignalState before = quitSignalState(program->processId());
    ASSERT_TRUE(before.held && !before.caught) << "SIGTERM is not held, or already caught, before its handler";
    ::kill(pid_t(program->processId()), SIGTERM);
    // Sent to a process that holds it, it waits there, and the program runs on.
    ASSERT_TRUE(quitSignalState(program->processId()).pending) << "the early SIGTERM did not wait for its handler";
    EXPECT_EQ(program->state(), QProcess::Running);
    program->closeWriteChannel();
    ASSERT_TRUE(program->waitForFinished(kProgramTimeoutMs));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << "killed by the early SIGTERM";
    EXPECT_EQ(program->exitCode(), 0);
    const std::optional<TrackingData> saved = readData();
    EXPECT_TRUE(saved && saved->items.size() >= 1) << "the data file loads";
}

// The user's soft open-file limit holds as long as the link does not listen: here with a
// data file of its own, which starts no link.
TEST_F(ProgramTest, WithoutTheLinkTheOpenFileLimitStaysTheUsers)
{
    TrackingData data;
    data.onboarded = true;
    writeData(data);
    openFileLimits = rlimit {1024, 20'000};
    auto program = start();
    ASSERT_TRUE(waitUntil([&] { return catchesSigterm(*program); }, kProgramTimeoutMs));
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(softOpenFileLimit(program->processId()), 1024u);
    program->terminate();
    ASSERT_TRUE(finishes(*program));
}

// The hold is a test seam: only the value 1 stops a launch (an empty or another value
// starts the program as usual), and while it holds, a Ctrl-C (SIGINT) ends it at once.
TEST_F(ProgramTest, TheTestHoldTakesOnlyOneAndACtrlCEndsIt)
{
    TrackingData data;
    data.onboarded = true;
    writeData(data);
    for (const char* value : {"", "yes"}) {
        SCOPED_TRACE(value);
        extraEnvironment[QStringLiteral("PLOMVEX_TEST_HOLD_BEFORE_QUIT_HANDLER")] = QString::fromLatin1(value);
        auto program = start({}, QProcess::SeparateChannels);
        ASSERT_TRUE(waitUntil([&] { return catchesSigterm(*program) || program->state() != QProcess::Running; },
                              kProgramTimeoutMs));
        EXPECT_EQ(program->state(), QProcess::Running);
        EXPECT_FALSE(program->readAllStandardOutput().contains("holding")) << "held on the value";
        program->terminate();
        ASSERT_TRUE(finishes(*program));
    }
    extraEnvironment[QStringLiteral("PLOMVEX_TEST_HOLD_BEFORE_QUIT_HANDLER")] = QStringLiteral("1");
    auto program = start({}, QProcess::SeparateChannels);
    ASSERT_TRUE(waitUntil([&] { return program->canReadLine() || program->state() != QProcess::Running; },
                          kProgramTimeoutMs));
    ASSERT_EQ(program->readLine(), "holding the quit signals\n");
    expectEndBySignal(*program);
    ::kill(pid_t(program->processId()), SIGINT);
    ASSERT_TRUE(program->waitForFinished(kProgramTimeoutMs)) << "a Ctrl-C did not end the held launch";
    EXPECT_EQ(program->exitStatus(), QProcess::CrashExit);
}

// What the command line alone answers: printed, with the status the case expects, and
// nothing made on the way: no data folder, no one-copy lock or socket, no settings, no log.
// Every answer needs no display (a terminal on another machine, a mistyped autostart line):
// Qt's own options are known before the application object opens one.
TEST_F(ProgramTest, TheCommandLineAloneIsAnsweredWithoutTouchingAnything)
{
    struct Case {
        const char* name;
        QStringList arguments;
        bool withoutDisplay;
        int exitCode;
        QString printed; // a pattern, on standard output, or on standard error for a mistake
        bool noDisplayNamed = false; // neither DISPLAY nor WAYLAND_DISPLAY, no platform chosen
    };
    const Case cases[] = {
        {"help", {"--help"}, false, 0,
         // The test hooks are no part of it (it is the manual page too), the files are.
         R"(^(?!(.|\n)*-reverse)(?!(.|\n)*PLOMVEX_CAMERA_IMAGES)(?!(.|\n)*PLOMVEX_KEYRING_CALL_BOUND_MS))"
         R"(Usage: plomvex \[options\]\n(.|\n)*PLOMVEX_DATA_FILE(.|\n)*PLOMVEX_LINK_PORT)"
         R"((.|\n)*\nFiles:\n  \$XDG_DATA_HOME/PLOMVEX/tracking\.json\n(.|\n)*/Wallpapers/\n(.|\n)*/Captures/\n)"
         R"((.|\n)*--version(.|\n)*--continue-after-update <session>)"},
        {"help with no display to open", {"-h"}, true, 0, "PLOMVEX_DATA_FILE"},
        {"help after one of Qt's own options", {"-platform", "offscreen", "--help"}, true, 0, "PLOMVEX_DATA_FILE"},
        {"help with Qt's own options", {"--help-all"}, true, 0,
         "PLOMVEX_DATA_FILE(.|\n)*--continue-after-update <session>(.|\n)*--platform <platformName(.|\n)*--reverse"},
        {"version", {"--version"}, false, 0, "^PLOMVEX \\d+\\.\\d+\\.\\d+\n$"},
        {"version with no display to open", {"-v"}, true, 0, "^PLOMVEX \\d+\\.\\d+\\.\\d+\n$"},
        {"an unknown option", {"--no-such-option"}, true, 1, "^PLOMVEX: Unknown option 'no-such-option'.\n$"},
        {"an unknown option after Qt's own", {"-platform", "offscreen", "-bogus"}, true, 1, "Unknown option 'bogus'"},
        {"an unknown option beside help", {"--help", "--bogus"}, true, 1, "Unknown option 'bogus'"},
        {"the relaunch without its session", {"--continue-after-update"}, true, 1,
         "Missing value after '--continue-after-update'"},
        {"one of Qt's own options without its value", {"-platform"}, true, 1, "Missing value after '-platform'"},
        // Where Qt would abort: one line that says how to name a display.
        {"a start with no display named", {}, false, 1,
         "^PLOMVEX: no display found: [^\n]*DISPLAY=:0[^\n]*WAYLAND_DISPLAY=wayland-0[^\n]*\n$", true},
    };
    onDefaultDataFile = true;
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        extraEnvironment.clear();
        if (one.withoutDisplay) {
            extraEnvironment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("xcb");
            extraEnvironment[QStringLiteral("DISPLAY")] = QStringLiteral(":no-such-display");
        }
        if (one.noDisplayNamed)
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                extraEnvironment[QString::fromLatin1(name)] = QString();
        auto program = start(one.arguments, QProcess::SeparateChannels);
        expectExitCode(*program, one.exitCode);
        ASSERT_TRUE(finishes(*program));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << "crashed";
        EXPECT_EQ(program->exitCode(), one.exitCode);
        const QString printed =
            QString::fromLocal8Bit(one.exitCode == 0 ? program->readAllStandardOutput() : program->readAllStandardError());
        EXPECT_TRUE(QRegularExpression(one.printed).match(printed).hasMatch()) << qPrintable(printed);
        QStringList made;
        QDirIterator found(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (found.hasNext())
            made.append(QDir(dir.path()).relativeFilePath(found.next()));
        EXPECT_EQ(made, QStringList {"runtime"}) << "the program made " << qPrintable(made.join(", "));
    }
}

// Qt's own options on the line start the program as usual: each is one option, never a
// run of short ones (-reverse holds a v, which would print the version and end).
TEST_F(ProgramTest, QtsOwnOptionsStartTheProgram)
{
    TrackingData data;
    data.onboarded = true;
    writeData(data);
    const QStringList cases[] = {
        {"-reverse"},
        {"-style", "Fusion"},
        {"--qwindowtitle", "PLOMVEX"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(qPrintable(arguments.join(u' ')));
        auto program = start(arguments, QProcess::SeparateChannels);
        ASSERT_TRUE(waitUntil([&] { return catchesSigterm(*program) || program->state() != QProcess::Running; },
                              kProgramTimeoutMs));
        EXPECT_EQ(program->state(), QProcess::Running) << qPrintable(QString::fromLocal8Bit(
            program->readAllStandardOutput() + program->readAllStandardError()));
        program->terminate();
        ASSERT_TRUE(finishes(*program));
        EXPECT_EQ(program->exitCode(), 0);
    }
}

// The browser extension's host, once set up, is set up again at launch: for a browser
// started since (its folder new) and in place of a manifest that names another host.
TEST_F(ProgramTest, ALaunchSetsTheBrowserHostUpForBrowsersThatCameSinceItsSetUp)
{
    const auto manifestOf = [this](const char* browser) {
        return dir.file(QStringLiteral("config/%1/NativeMessagingHosts/com.plomvex.focus.json").arg(QLatin1String(browser)));
    };
    ASSERT_TRUE(QDir().mkpath(QFileInfo(manifestOf("google-chrome")).absolutePath()));
    {
        QFile old(manifestOf("google-chrome"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(R"({"name":"com.plomvex.focus","path":"/moved/plomvex-focus-host"})");
    }
    ASSERT_TRUE(QDir().mkpath(dir.file("config/chromium")));
    auto program = start();
    ASSERT_TRUE(waitUntil([&] { return listening() && catchesSigterm(*program); }, kProgramTimeoutMs));
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray host = QStringLiteral(PLOMVEX_BINARY_DIR "/bin/plomvex-focus-host").toUtf8();
    EXPECT_TRUE(waitUntil([&] { return read(manifestOf("chromium")).contains(host); }, kProgramTimeoutMs))
        << read(manifestOf("chromium")).constData();
    EXPECT_TRUE(read(manifestOf("google-chrome")).contains(host)) << read(manifestOf("google-chrome")).constData();
    program->terminate();
    ASSERT_TRUE(finishes(*program));
    EXPECT_EQ(program->exitCode(), 0);
}

// A data file linked into a folder that is not there (a synced or network folder not
// mounted yet) is a file that could not be read: the program runs on and writes nothing,
// neither the folder nor a fresh record.
TEST_F(ProgramTest, ADataFileLinkedIntoAMissingFolderIsNotWrittenAnew)
{
    ASSERT_TRUE(QDir().mkpath(dir.file("mount")));
    ASSERT_EQ(::symlink("mount/plomvex/tracking.json", QFile::encodeName(dataFile).constData()), 0);
    auto program = start();
    ASSERT_TRUE(waitUntil([&] { return listening() && catchesSigterm(*program); }, kProgramTimeoutMs));
    // A fresh record is written at launch (the preset items): give it that time.
    EXPECT_FALSE(waitUntil([&] { return QFileInfo::exists(dir.file("mount/plomvex")); }, 2000));
    EXPECT_TRUE(QFileInfo(dataFile).isSymLink());
    EXPECT_EQ(program->state(), QProcess::Running);
    program->terminate();
    ASSERT_TRUE(finishes(*program));
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.file("mount/plomvex"))) << "nor when it quit";
}

TEST_F(ProgramTest, ContinuesAfterAnUpdateAndPausesOnSigterm)
{
    const QUuid id = writePausedOnQuit(20);
    auto program = start({QStringLiteral("--continue-after-update"), id.toString(QUuid::WithoutBraces)});
    ASSERT_TRUE(waitUntil([&] { return essayRuns(); }, kProgramTimeoutMs));

    // A second copy on the same file leaves the first one running.
    auto second = start();
    ASSERT_TRUE(finishes(*second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(program->state(), QProcess::Running);
    EXPECT_TRUE(essayRuns());

    program->terminate();
    ASSERT_TRUE(finishes(*program));
    EXPECT_EQ(program->exitCode(), 0);
    const std::optional<TrackingData> after = readData();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->active);
    EXPECT_EQ(after->completed.back().endReason, EndReason::quit);
    EXPECT_EQ(after->pausedItemID, essay.id);
}

TEST_F(ProgramTest, ASessionPausedTooLongAgoIsNotContinued)
{
    const QUuid id = writePausedOnQuit(300);
    auto program = start({QStringLiteral("--continue-after-update"), id.toString(QUuid::WithoutBraces)});
    // Up once it holds its one-copy lock in the runtime folder (its signal handlers follow at
    // once); a loaded machine can take longer than any fixed wait to get there.
    ASSERT_TRUE(waitUntil([&] { return !QDir(dir.file("runtime")).isEmpty(); }, kProgramTimeoutMs));
    waitUntil([] { return false; }, 1500);
    EXPECT_FALSE(essayRuns());
    program->terminate();
    ASSERT_TRUE(finishes(*program));
    EXPECT_EQ(program->exitCode(), 0);
}

// logind on a private bus standing in for the system bus.
TEST_F(ProgramTest, AFifoAtTheDataFileIsAReadFailureNotAHang)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(dataFile).constData(), 0600), 0);
    auto program = start();
    ASSERT_TRUE(waitUntil([&] { return catchesSigterm(*program); }, kProgramTimeoutMs));
    // A program stuck opening the FIFO would never get to act on the request.
    program->terminate();
    ASSERT_TRUE(finishes(*program));
    EXPECT_EQ(program->exitCode(), 0);
    struct stat info {};
    EXPECT_TRUE(::lstat(QFile::encodeName(dataFile).constData(), &info) == 0 && S_ISFIFO(info.st_mode))
        << "the FIFO is left as it was";
}

TEST_F(ProgramTest, OneCopyPerFileWhicheverPathLeadsToIt)
{
    ASSERT_TRUE(QDir().mkpath(dir.file("real")));
    ASSERT_EQ(::symlink(QFile::encodeName(dir.file("real")).constData(), QFile::encodeName(dir.file("linked")).constData()), 0);
    dataFile = dir.file("real/tracking.json");
    writePausedOnQuit(300);
    auto first = start();
    ASSERT_TRUE(waitUntil([&] { return listening(); }, kProgramTimeoutMs));

    dataFile = dir.file("linked/tracking.json");
    auto second = start();
    ASSERT_TRUE(finishes(*second)) << "a second copy ran on the same file";
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    first->terminate();
    ASSERT_TRUE(finishes(*first));
}

TEST_F(ProgramTest, ALockPathThatIsNoFileEndsTheLaunchWithAMessageNamingIt)
{
    const QString key = LocalSocketSingleInstance::keyForDataFile(resolvedFilePath(dataFile));
    const QString lockPath = dir.file(QStringLiteral("runtime/plomvex-%1.lock").arg(key));
    ASSERT_TRUE(QDir().mkpath(lockPath));
    auto program = start({}, QProcess::SeparateChannels);
    expectExitCode(*program, 1);
    ASSERT_TRUE(finishes(*program));
    EXPECT_EQ(program->exitCode(), 1);
    const QString said = QString::fromLocal8Bit(program->readAllStandardError());
    EXPECT_TRUE(said.contains(lockPath)) << qPrintable(said);
}

TEST_F(ProgramTest, TemporaryFilesLeftByAKilledSaveAreRemovedAtLaunch)
{
    writePausedOnQuit(300);
    const QString litter = dir.file(".tracking.json.Ab12Cd");
    QFile file(litter);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"items\":[");
    file.close();
    auto program = start();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(litter); }, kProgramTimeoutMs));
    EXPECT_TRUE(readData()) << "the data file itself is kept";
    program->terminate();
    ASSERT_TRUE(finishes(*program));
}

class ProgramLogindTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(bus.startMock(QStringLiteral("org.freedesktop.login1"), {"-t", "logind"}));
        ASSERT_TRUE(bus.call("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.DBus.Mock",
            "AddSession", {"c1", "seat0", QVariant::fromValue(quint32(1000)), "worker", true}));
        systemBus = bus.address();
    }

    void sleepFrom(bool logind)
    {
        const QString path = QStringLiteral("/org/freedesktop/login1");
        const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
        if (logind)
            ASSERT_TRUE(bus.emitFromService("org.freedesktop.login1", path, manager, "PrepareForSleep", "b", {true}));
        else
            ASSERT_TRUE(bus.forge(path, manager, "PrepareForSleep", {true}));
    }

    test::MockBus bus;
};

TEST_F(ProgramLogindTest, SleepPausesWithMacSleptOrLockedOnlyFromLogind)
{
    const QUuid id = writePausedOnQuit(10);
    auto program = start({QStringLiteral("--continue-after-update"), id.toString(QUuid::WithoutBraces)});
    ASSERT_TRUE(waitUntil([&] { return essayRuns(); }, kProgramTimeoutMs));
    waitUntil([] { return false; }, 500); // the program is listening by now

    sleepFrom(false);
    waitUntil([] { return false; }, 700);
    EXPECT_TRUE(essayRuns());

    sleepFrom(true);
    ASSERT_TRUE(waitUntil([&] { return !essayRuns(); }, kProgramTimeoutMs));
    const std::optional<TrackingData> after = readData();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->completed.back().endReason, EndReason::sleep);
    program->terminate();
    ASSERT_TRUE(finishes(*program));
    EXPECT_EQ(program->exitCode(), 0);
}

// The screen savers of GNOME and freedesktop on a private session bus.
class ProgramScreenSaverTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ok());
        for (const QString& name : {kFreedesktop, kGnome})
            ASSERT_TRUE(bus.startMock(name, {name, pathOf(name), name}));
        sessionBus = bus.address();
    }

    static QString pathOf(const QString& name) { return QLatin1Char('/') + QString(name).replace('.', '/'); }

    inline static const QString kFreedesktop = QStringLiteral("org.freedesktop.ScreenSaver");
    inline static const QString kGnome = QStringLiteral("org.gnome.ScreenSaver");
    test::MockBus bus;
};

TEST_F(ProgramScreenSaverTest, ActivationPausesWithMacSleptOrLockedOnlyFromTheOwnerAndWhenAllowed)
{
    struct Case {
        const char* name;
        QString service;
        bool forged;
        std::optional<bool> pauseOnSystemEvents;
        bool pauses;
    };
    const Case cases[] = {
        {"forged freedesktop signal", kFreedesktop, true, std::nullopt, false},
        {"forged GNOME signal", kGnome, true, std::nullopt, false},
        {"freedesktop owner", kFreedesktop, false, std::nullopt, true},
        {"GNOME owner", kGnome, false, true, true},
        {"owner, pausing on system events off", kFreedesktop, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = writePausedOnQuit(10, c.pauseOnSystemEvents);
        auto program = start({QStringLiteral("--continue-after-update"), id.toString(QUuid::WithoutBraces)});
        ASSERT_TRUE(waitUntil([&] { return essayRuns(); }, kProgramTimeoutMs));
        waitUntil([] { return false; }, 500); // the program is listening by now

        const QString path = pathOf(c.service);
        if (c.forged)
            ASSERT_TRUE(bus.forge(path, c.service, "ActiveChanged", {true}));
        else
            ASSERT_TRUE(bus.emitFromService(c.service, path, c.service, "ActiveChanged", "b", {true}));
        if (c.pauses) {
            ASSERT_TRUE(waitUntil([&] { return !essayRuns(); }, kProgramTimeoutMs));
            const std::optional<TrackingData> after = readData();
            ASSERT_TRUE(after);
            EXPECT_EQ(after->completed.back().endReason, EndReason::sleep);
            EXPECT_EQ(after->pausedItemID, essay.id);
        } else {
            waitUntil([] { return false; }, 700);
            EXPECT_TRUE(essayRuns());
        }
        program->terminate();
        ASSERT_TRUE(finishes(*program));
        EXPECT_EQ(program->exitCode(), 0);
    }
}


TEST_F(X11ProgramTest, TheDashboardWindowOpensAtItsSizeAndSigtermEndsTheProgram)
{
    TrackingData data;
    data.onboarded = true;
    essay = test::addItem(data, "Essay");
    writeData(data);

    auto program = start();
    QStringList windows;
    ASSERT_TRUE(waitUntil([&] { return !(windows = dashboardWindows()).isEmpty(); }, kProgramTimeoutMs));
    ASSERT_EQ(windows.size(), 1);
    std::optional<QSize> size;
    // The window may still be settling to its size right after it is mapped.
    EXPECT_TRUE(waitUntil([&] { return (size = windowSize(windows.first())) == QSize(1000, 690); }, kProgramTimeoutMs));
    EXPECT_EQ(size, QSize(1000, 690));

    program->terminate();
    ASSERT_TRUE(finishes(*program));
    EXPECT_EQ(program->exitCode(), 0);
}

// The visible X windows named exactly `name`.
QStringList visibleWindows(const QString& name)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QLatin1Char('^') + name + QLatin1Char('$')});
    if (!search.waitForFinished(kProgramTimeoutMs))
        return {};
    return QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool xdotool(const QStringList& arguments)
{
    QProcess run;
    run.start(QStringLiteral("xdotool"), arguments);
    return run.waitForFinished(kProgramTimeoutMs) && run.exitCode() == 0;
}

TEST_F(X11ProgramTest, TheSetUpSheetOfAFreshFileStoresTheFirstGoalAndDoesNotComeBack)
{
    const QString setUp = QStringLiteral("Set up PLOMVEX");
    auto program = start();
    QStringList sheets;
    ASSERT_TRUE(waitUntil([&] { return !(sheets = visibleWindows(setUp)).isEmpty(); }, kProgramTimeoutMs));

    // The target field has the focus; Return finishes.
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), sheets.first()}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("50")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    std::optional<TrackingData> data;
    ASSERT_TRUE(waitUntil([&] { return (data = readData()) && data->onboarded == true; }, kProgramTimeoutMs));
    ASSERT_TRUE(data->weeklyGoals);
    ASSERT_EQ(data->weeklyGoals->size(), 1u);
    EXPECT_DOUBLE_EQ(data->weeklyGoals->front().targetHours, 50);
    EXPECT_EQ(data->weeklyGoals->front().scope.group, WorkGroup::quarnel);
    ASSERT_TRUE(data->preferences);
    EXPECT_TRUE(data->preferences->checkIns);
    EXPECT_TRUE(waitUntil([&] { return visibleWindows(setUp).isEmpty(); }, kProgramTimeoutMs));
    program->terminate();
    ASSERT_TRUE(finishes(*program));

    // The next launch opens the dashboard without the sheet.
    program = start();
    ASSERT_TRUE(waitUntil([&] { return !dashboardWindows().isEmpty(); }, kProgramTimeoutMs));
    EXPECT_FALSE(waitUntil([&] { return !visibleWindows(setUp).isEmpty(); }, 1500));
    program->terminate();
    ASSERT_TRUE(finishes(*program));
}

} // namespace
} // namespace plomvex
