// Plays the browser against the built focus host over its standard input and output.
#include "blocker/focus_blocker_lease.h"
#include "focushost/focus_host.h"
#include "model/focus_blocker_preferences.h"

#include "support/native_messaging_reader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plomvex {
namespace {

// Generous bounds for a loaded machine; the host polls every 0.75 s.
constexpr int kFrameTimeoutMs = 5000;
// Two passes and a bit: long enough for the host to have noticed a change.
constexpr int kQuietWindowMs = 1800;

class FocusHostProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(leaseFolder_));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.file(QStringLiteral("data")));
        host_.setProcessEnvironment(environment);
        host_.start(QStringLiteral(PLOMVEX_BINARY_DIR "/bin/plomvex-focus-host"), {});
        ASSERT_TRUE(host_.waitForStarted(kFrameTimeoutMs));
    }
    void TearDown() override
    {
        if (host_.state() != QProcess::NotRunning) {
            host_.kill();
            host_.waitForFinished(kFrameTimeoutMs);
        }
    }

    std::optional<QByteArray> nextFrame(int timeoutMs = kFrameTimeoutMs) { return reader_.nextFrame(timeoutMs); }
    std::optional<QByteArray> nextBody(int timeoutMs = kFrameTimeoutMs) { return reader_.nextBody(timeoutMs); }

    void writeRawLease(const QByteArray& json)
    {
        QFile file(QDir(leaseFolder_).filePath(QStringLiteral("focus-blocker.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    static FocusBlockerPreferences blocking()
    {
        FocusBlockerPreferences preferences;
        preferences.enabled = true;
        preferences.youtube = true;
        preferences.customDomains = {QStringLiteral("news.example"), QStringLiteral("a.example")};
        return preferences;
    }

    test::TempDir home_;
    QString leaseFolder_ = home_.file(QStringLiteral("data/PLOMVEX"));
    QProcess host_;
    test::NativeMessagingReader reader_ {host_};
};

const QByteArray kBlockingBody =
    R"({"adult":false,"customDomains":["news.example","a.example"],"enabled":true,"social":false,"tiktok":false,"youtube":true})";

TEST_F(FocusHostProgram, FollowsTheLeaseAndExitsWhenInputEnds)
{
    EXPECT_EQ(nextFrame(), QByteArray("\x02\x00\x00\x00\x7b\x7d", 6));

    ASSERT_TRUE(writeFocusBlockerLease(blocking(), leaseFolder_, focushost::monotonicUptime()));
    EXPECT_EQ(nextBody(), kBlockingBody);

    ASSERT_TRUE(writeFocusBlockerLease(blocking(), leaseFolder_, focushost::monotonicUptime() + 5));
    EXPECT_EQ(nextBody(kQuietWindowMs), std::nullopt) << "a renewal alone sends nothing";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    writeRawLease(QStringLiteral(R"({"pid":%1,"expiresAt":%2,"preferences":{"enabled":true}})")
                      .arg(child)
                      .arg(focushost::monotonicUptime() + 60)
                      .toUtf8());
    EXPECT_EQ(nextBody(), "{}") << "the writer has exited";

    // A living writer's lease that lapses one second from now.
    ASSERT_TRUE(writeFocusBlockerLease(blocking(), leaseFolder_, focushost::monotonicUptime() - 15));
    EXPECT_EQ(nextBody(), kBlockingBody);
    EXPECT_EQ(nextBody(), "{}") << "the lease expired";

    host_.closeWriteChannel();
    ASSERT_TRUE(host_.waitForFinished(kFrameTimeoutMs));
    EXPECT_EQ(host_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host_.exitCode(), 0);
}

TEST(FocusHostProgramOutput, EndsWithAnErrorWhenTheBrowserStopsReading)
{
    // An output pipe nobody reads from: the very first frame cannot be written.
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    const int writeEnd = fds[1];
    QProcess host;
    host.setChildProcessModifier([writeEnd] { dup2(writeEnd, STDOUT_FILENO); });
    host.start(QStringLiteral(PLOMVEX_BINARY_DIR "/bin/plomvex-focus-host"), {});
    const bool finished = host.waitForFinished(kFrameTimeoutMs);
    close(writeEnd);
    ASSERT_TRUE(finished);
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 1);
    EXPECT_TRUE(host.readAllStandardError().contains("Broken pipe"));
}

} // namespace
} // namespace plomvex
