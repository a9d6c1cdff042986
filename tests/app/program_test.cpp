#include "model/json_coding.h"
#include "platform/clock.h"
#include "platform/dbus_mock_bus.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSize>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::waitUntil;

const QString kProgram = QStringLiteral(PLOMVEX_BINARY_DIR "/bin/plomvex");
constexpr int kProgramTimeoutMs = 10000;

Date wallNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffset;
}

// The built program run headless on a data file in a temporary folder: no display, no
// session bus, its settings, runtime files and default data folder in the same folder.
class ProgramTest : public ::testing::Test {
protected:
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
        if (onDisplay) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        } else {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus);
        environment.insert(QStringLiteral("PLOMVEX_DATA_FILE"), dataFile);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.file("runtime"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.file("data"));
        return environment;
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments = {})
    {
        QDir().mkpath(dir.file("runtime"));
        QFile::setPermissions(dir.file("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(kProgram, arguments);
        EXPECT_TRUE(process->waitForStarted(kProgramTimeoutMs));
        return process;
    }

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
        Session& last = test::addSession(data, essay, wallNow() - 900, wallNow() - secondsAgo);
        last.endReason = EndReason::quit;
        data.pausedItemID = essay.id;
        data.pausedReason = EndReason::quit;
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
    WorkItem essay;
};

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

// Reads one X window's size from xwininfo.
std::optional<QSize> windowSize(const QString& window)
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

// The visible X windows named exactly "PLOMVEX".
QStringList dashboardWindows()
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
