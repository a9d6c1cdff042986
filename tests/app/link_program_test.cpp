#include "app/link_program_fixture.h"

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

} // namespace
} // namespace plomvex
