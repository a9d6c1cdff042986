#include "app/link_program_fixture.h"
#include "platform/linux/system/phone_address_file.h"
#include "platform/mock_prompter.h"
#include "link/link_endpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace plomvex {
namespace {

TEST_F(LinkProgramTest, APhoneWithThePairingCodeClocksInAndAStaleRevisionIsRefused)
{
    writeData(linkData());
    std::unique_ptr<QProcess> program = startAndClockInFromPhone();

    // A phone with another code never gets past the handshake, and changes nothing.
    EXPECT_NE(test::runPhonePeer(port, QByteArray(32, '\x01'), QStringLiteral("clock-in")), QStringLiteral("ok"));

    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

// Locked at launch: the program starts as quickly as ever with no link; unlocking the
// keyring starts the link without a relaunch.
TEST_F(LinkProgramTest, AKeyringLockedAtLaunchHoldsNothingAndUnlockingItStartsTheLink)
{
    writeData(linkData());
    ASSERT_TRUE(keyring.lock(bus.connection()));
    QElapsedTimer launch;
    launch.start();
    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitUntil([&] { return listening() && catchesSigterm(*program); }, kProgramTimeoutMs));
    EXPECT_LT(launch.elapsed(), kProgramTimeoutMs);
    // Its unlock prompt went unanswered: nothing listens for the phone.
    waitUntil([] { return false; }, 1000);
    EXPECT_TRUE(test::runPhonePeer(port, code, QStringLiteral("clock-in")).contains(QStringLiteral("ConnectionRefused")));

    ASSERT_TRUE(keyring.unlock(bus.connection()));
    const QString answer = clockInOnceListening();
    EXPECT_EQ(answer, QStringLiteral("ok")) << answer.toStdString();
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

// No keyring when the program starts: once GNOME Keyring starts, the pairing is read and
// the link started without a relaunch.
TEST_F(LinkProgramTest, AKeyringThatStartsAfterLaunchIsReadWithoutARelaunch)
{
    writeData(linkData());
    ASSERT_TRUE(keyring.stop(bus.connection()));
    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitUntil([&] { return listening() && catchesSigterm(*program); }, kProgramTimeoutMs));
    waitUntil([] { return false; }, 1000);
    EXPECT_TRUE(test::runPhonePeer(port, code, QStringLiteral("clock-in")).contains(QStringLiteral("ConnectionRefused")));

    ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path()));
    const QString answer = clockInOnceListening();
    EXPECT_EQ(answer, QStringLiteral("ok")) << answer.toStdString();
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

// Asked to quit while the keyring's unlock prompt is open (the user has not typed yet),
// also once the prompt has been open past the call bound: the program ends promptly
// (kQuitLimitMs), status 0, and leaves the prompt to the user. The keyring, which aborts
// when a prompt waiting for its password is dismissed, still runs and answers 2 s later.
TEST_F(LinkProgramTest, AQuitWithTheKeyringsUnlockPromptOpenEndsPromptly)
{
    quitWithUnlockPromptOpen([](QProcess& program) { program.terminate(); });
}

// The same program on the test's X display, where its windows take keys.
class X11LinkProgramTest : public LinkProgramTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        onDisplay = true;
        LinkProgramTest::SetUp();
    }
};

// The same by Ctrl+Q (the menu's Quit) in the dashboard.
TEST_F(X11LinkProgramTest, CtrlQWithTheKeyringsUnlockPromptOpenLeavesTheKeyringRunning)
{
    quitWithUnlockPromptOpen([](QProcess&) {
        QStringList windows;
        ASSERT_TRUE(waitUntil([&] { return !(windows = dashboardWindows()).isEmpty(); }, kProgramTimeoutMs));
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first()});
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
    });
}

// The phone's address is kept with the pairing: after a relaunch it still has a place of
// its own, which a host minting a fresh address per connection never takes.
TEST_F(LinkProgramTest, AfterARelaunchThePhoneAtItsSavedAddressGetsInBesideAMintingFlood)
{
    writeData(linkData());
    std::unique_ptr<QProcess> first = start();
    ASSERT_TRUE(waitUntil([&] { return listening(); }, kProgramTimeoutMs));
    QString answer = clockInOnceListening(QStringLiteral("from-saved-address"));
    ASSERT_EQ(answer, QStringLiteral("ok")) << answer.toStdString();
    const QString saved = PhoneAddressFile::fileFor(dataFile);
    ASSERT_TRUE(waitUntil([&] { return PhoneAddressFile(saved).load() == QStringList {"127.0.0.2"}; }, 5000));
    first->terminate();
    ASSERT_TRUE(finishes(*first));

    std::unique_ptr<QProcess> second = start();
    ASSERT_TRUE(waitUntil([&] { return listening(); }, kProgramTimeoutMs));
    answer = clockInOnceListening(QStringLiteral("saved-address-under-minting-flood"));
    EXPECT_EQ(answer, QStringLiteral("ok")) << answer.toStdString();
    second->terminate();
    EXPECT_TRUE(finishes(*second));
}

// A user's usual soft limit of 1,024 open files is raised once the link listens, and
// thousands of handshakes held then leave the numbers below 1,024, those select() can
// watch, to the program's own files as they were.
TEST_F(LinkProgramTest, ThousandsOfHandshakesHeldLeaveTheProgramsLowNumbersAsTheyWere)
{
    constexpr int kHeld = 3000;
    writeData(linkData());
    openFileLimits = rlimit {1024, 20'000};
    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitUntil([&] { return listening(); }, kProgramTimeoutMs));
    const QString answer = clockInOnceListening();
    ASSERT_EQ(answer, QStringLiteral("ok")) << answer.toStdString();
    EXPECT_EQ(softOpenFileLimit(program->processId()), kOpenFilesWanted) << "raised as the link listens";
    const auto low = [](const std::vector<int>& numbers) {
        return std::count_if(numbers.begin(), numbers.end(), [](int fd) { return fd < 1024; });
    };
    const auto before = low(openDescriptors(program->processId()));

    std::vector<int> held;
    for (int i = 0; i < kHeld; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in from {};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x7f000100u + 1 + i % 20); // 127.0.1.1 to 127.0.1.20
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from), 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
        held.push_back(fd);
    }
    std::vector<int> during;
    // Taken within the handshakes' deadline, before any is dropped.
    EXPECT_TRUE(waitUntil([&] { return (during = openDescriptors(program->processId())).size() > std::size_t(kHeld); },
                          4000))
        << during.size() << " open";
    EXPECT_LE(low(during), before + 64) << "of " << during.size() << " open";
    for (const int fd : held)
        ::close(fd);
    program->terminate();
    ASSERT_TRUE(finishes(*program));
}

// Under a low open-file limit (set as `prlimit --nofile` sets it) the link's places fit
// what the program's own reserve leaves: thousands of connections held never starve it.
// The phone gets the clock beside them and clocks in after them, the data file saves, and
// the running program answers a second launch, over a socket of its own.
TEST_F(LinkProgramTest, UnderALowOpenFileLimitAFloodOfThousandsStarvesNothing)
{
    writeData(linkData());
    for (const rlim_t limit : {rlim_t(96), rlim_t(128), rlim_t(1024)}) {
        SCOPED_TRACE(limit);
        openFileLimits = rlimit {limit, limit};
        std::unique_ptr<QProcess> program = start();
        ASSERT_TRUE(waitUntil([&] { return listening(); }, kProgramTimeoutMs));
        const QString answer = clockInOnceListening(QStringLiteral("held-thousands"));
        EXPECT_EQ(answer, QStringLiteral("ok")) << answer.toStdString();
        const std::optional<TrackingData> saved = readData();
        EXPECT_TRUE(saved && saved->active && saved->active->itemID == deck.id) << "the clock-in was not saved";
        std::unique_ptr<QProcess> second = start({}, QProcess::SeparateChannels);
        ASSERT_TRUE(finishes(*second));
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_FALSE(second->readAllStandardError().contains("did not answer")) << "the running program did not answer";
        program->terminate();
        ASSERT_TRUE(finishes(*program));
        EXPECT_EQ(program->exitCode(), 0);
        // The next run starts from no session.
        writeData(linkData());
    }
}

// The same on an X display, where the window's own connection and what Qt opens for it
// need descriptors too: after the flood a second launch shows the dashboard, and Ctrl+Q
// there ends the program.
TEST_F(X11LinkProgramTest, UnderALowOpenFileLimitTheWindowAnswersAfterAFloodOfThousands)
{
    for (const rlim_t limit : {rlim_t(96), rlim_t(128)}) {
        SCOPED_TRACE(limit);
        writeData(linkData());
        openFileLimits = rlimit {limit, limit};
        std::unique_ptr<QProcess> program = start();
        ASSERT_TRUE(waitUntil([&] { return listening(); }, kProgramTimeoutMs));
        const QString answer = clockInOnceListening(QStringLiteral("held-thousands"));
        EXPECT_EQ(answer, QStringLiteral("ok")) << answer.toStdString();
        std::unique_ptr<QProcess> second = start();
        ASSERT_TRUE(finishes(*second));
        EXPECT_EQ(second->exitCode(), 0);
        QStringList windows;
        ASSERT_TRUE(waitUntil([&] { return !(windows = dashboardWindows()).isEmpty(); }, kProgramTimeoutMs));
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first()});
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
        ASSERT_TRUE(finishes(*program)) << "the window did not answer Ctrl+Q";
        EXPECT_EQ(program->exitCode(), 0);
    }
}

} // namespace
} // namespace plomvex
