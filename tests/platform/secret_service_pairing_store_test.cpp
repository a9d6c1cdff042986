#include "platform/dbus_mock_bus.h"
#include "platform/linux/secret_service_pairing_store.h"
#include "platform/private_secret_service.h"
#include "support/temp_dir.h"

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

// A real Secret Service (GNOME Keyring, unlocked with an empty password) on a private
// bus, with its keyrings in a temporary folder: never the user's keyring.
class SecretServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path()));
        // libsecret talks to the session bus of this process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    }

    test::MockBus bus;
    test::TempDir dir;
    test::PrivateSecretService keyring;
};

TEST_F(SecretServiceTest, KeepsReplacesAndRemovesThePairingCode)
{
    SecretServicePairingStore store;
    EXPECT_FALSE(store.read());
    EXPECT_EQ(store.remove(), PairingStore::RemoveResult::notFound);

    QByteArray code(32, '\0'); // raw bytes, zeros included
    for (int i = 0; i < code.size(); ++i)
        code[i] = char(255 - i * 7);
    ASSERT_TRUE(store.save(code));
    EXPECT_EQ(store.read(), code);
    const QByteArray replacement(32, '\x01');
    ASSERT_TRUE(store.save(replacement));
    EXPECT_EQ(store.read(), replacement);

    EXPECT_EQ(store.remove(), PairingStore::RemoveResult::removed);
    EXPECT_FALSE(store.read());
}

} // namespace
} // namespace plomvex
