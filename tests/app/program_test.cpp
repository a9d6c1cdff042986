#include "model/json_coding.h"
#include "platform/clock.h"
#include "platform/dbus_mock_bus.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>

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
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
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
    QUuid writePausedOnQuit(double secondsAgo)
    {
        TrackingData data;
        data.onboarded = true;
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

} // namespace
} // namespace plomvex
