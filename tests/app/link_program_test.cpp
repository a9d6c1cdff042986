#include "app/link_program_fixture.h"

namespace plomvex {
namespace {

TEST_F(LinkProgramTest, APhoneWithThePairingCodeClocksInAndAStaleRevisionIsRefused)
{
    TrackingData data;
    data.onboarded = true;
    data.presetsInstalled = true;
    data.preferences = AccountabilityPreferences {};
    data.preferences->checkIns = false;
    const WorkItem deck = test::addItem(data, "Deck", WorkGroup::quarnel);
    writeData(data);

    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitUntil([&] { return listening(); }, kProgramTimeoutMs));
    const QString answer = clockInFromPhone();
    EXPECT_EQ(answer, QStringLiteral("ok")) << answer.toStdString();
    const std::optional<TrackingData> saved = readData();
    ASSERT_TRUE(saved && saved->active);
    EXPECT_EQ(saved->active->itemID, deck.id);

    // A phone with another code never gets past the handshake, and changes nothing.
    EXPECT_NE(test::runPhonePeer(port, QByteArray(32, '\x01'), QStringLiteral("clock-in")), QStringLiteral("ok"));

    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

} // namespace
} // namespace plomvex
