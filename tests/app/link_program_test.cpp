#include "app/link_program_fixture.h"
#include "platform/linux/phone_address_file.h"
#include "platform/mock_prompter.h"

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

} // namespace
} // namespace plomvex
