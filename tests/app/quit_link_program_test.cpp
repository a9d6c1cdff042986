#include "app/link_program_fixture.h"

#include "link/link_endpoint.h"
#include "platform/private_avahi.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace plomvex {
namespace {

// How many quits each test makes; each keeps kQuitLimitMs.
constexpr int kQuits = 10;
// Each browse waits for the daemon's answers, and a busy machine takes a while to find
// the program's service.
constexpr int kAdvertisedTimeoutMs = 30000;

// The paired program advertising its phone link through the real avahi-daemon (in the
// test's own namespaces, on a private system bus): SIGTERM ends it promptly with
// status zero, whether the daemon answers or hangs (held to kQuitLimitMs, under the three
// seconds a call to the frozen daemon would wait).
class QuitAdvertisedLinkTest : public LinkProgramTest {
protected:
    void SetUp() override
    {
        LinkProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (const QString why = avahi.prepare(); !why.isEmpty())
            GTEST_SKIP() << qPrintable(why);
        ASSERT_TRUE(avahi.startDaemon());
        systemBus = avahi.address();
        writeData(linkData());
    }

    bool advertised() const { return avahi.browse(QString::fromLatin1(kLinkServiceType)) == int(port); }

    // Sends SIGTERM and returns how long the program took to end, checking how it ended.
    qint64 terminate(QProcess& program)
    {
        QElapsedTimer quitting;
        quitting.start();
        program.terminate();
        const bool ended = program.waitForFinished(kProgramTimeoutMs);
        const qint64 took = quitting.elapsed();
        EXPECT_TRUE(ended);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "crashed";
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_LT(took, kQuitLimitMs);
        const std::optional<TrackingData> saved = readData();
        EXPECT_TRUE(saved && saved->items.size() == 1) << "the data file loads";
        return took;
    }

    static void pause(qint64 ms) { waitUntil([] { return false; }, int(std::max<qint64>(0, ms))); }

    void report(const char* what, const QList<qint64>& times)
    {
        QStringList shown;
        for (const qint64 took : times)
            shown << QString::number(took);
        const qint64 longest = times.isEmpty() ? 0 : *std::max_element(times.begin(), times.end());
        RecordProperty("longest_quit_ms", int(longest));
        std::printf("%s: %s ms (longest %lld ms)\n", what, qPrintable(shown.join(QLatin1Char(' '))),
                    static_cast<long long>(longest));
    }

    test::PrivateAvahi avahi;
};

// At a random moment of the first three seconds: before, while and after the link
// registers its service with the daemon.
TEST_F(QuitAdvertisedLinkTest, SigtermAtARandomMomentOfTheLaunchEndsPromptly)
{
    QList<qint64> times;
    for (int run = 0; run < kQuits && !HasFailure(); ++run) {
        SCOPED_TRACE(run);
        QElapsedTimer launched;
        launched.start();
        auto program = start();
        ASSERT_TRUE(waitUntil([&] { return catchesSigterm(*program); }, kProgramTimeoutMs));
        pause(QRandomGenerator::global()->bounded(3000) - launched.elapsed());
        times << terminate(*program);
    }
    report("quits during the launch with Avahi", times);
}

// Once the service is found on the network, at a random moment of the next second; and
// again with the daemon frozen (SIGSTOP) under the running program, so that the link's
// withdrawal waits on a daemon that never answers.
TEST_F(QuitAdvertisedLinkTest, SigtermWhileAdvertisedEndsPromptlyEvenWithTheDaemonFrozen)
{
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "daemon frozen" : "daemon answering");
        QList<qint64> times;
        for (int run = 0; run < kQuits && !HasFailure(); ++run) {
            SCOPED_TRACE(run);
            auto program = start();
            ASSERT_TRUE(waitUntil([&] { return catchesSigterm(*program) && advertised(); }, kAdvertisedTimeoutMs));
            if (frozen) {
                ASSERT_TRUE(avahi.pauseDaemon(true));
            }
            pause(QRandomGenerator::global()->bounded(1000));
            times << terminate(*program);
            if (frozen) {
                ASSERT_TRUE(avahi.pauseDaemon(false));
            }
        }
        report(frozen ? "quits with the service advertised and the daemon frozen"
                      : "quits with the service advertised",
               times);
    }
}

} // namespace
} // namespace plomvex
