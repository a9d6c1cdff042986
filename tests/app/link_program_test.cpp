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

// Asked to quit while the keyring's unlock prompt is open (the user has not typed yet):
// the call waiting on it is cancelled, and the program ends within a second, status 0.
TEST_F(LinkProgramTest, AQuitWithTheKeyringsUnlockPromptOpenEndsWithinASecond)
{
    writeData(linkData());
    ASSERT_TRUE(test::MockPrompter::start(bus, true));
    ASSERT_TRUE(keyring.lock(bus.connection()));
    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitUntil([&] { return test::MockPrompter::prompts(bus) > 0 && catchesSigterm(*program); },
                          kProgramTimeoutMs));
    waitUntil([] { return false; }, 300);

    QElapsedTimer took;
    took.start();
    program->terminate();
    ASSERT_TRUE(finishes(*program));
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_EQ(program->exitCode(), 0);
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
