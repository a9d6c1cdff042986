#include "platform/dbus_mock_bus.h"
#include "platform/linux/secret_service_pairing_store.h"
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("HOME"), dir.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.file("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        keyring.setProcessEnvironment(environment);
        keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--foreground")});
        ASSERT_TRUE(keyring.waitForStarted());
        keyring.write("\n"); // an empty password: creates and unlocks the login keyring
        keyring.closeWriteChannel();
        QDBusConnection connection = bus.connection();
        ASSERT_TRUE(test::waitUntil([&] {
            return connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
        }));
        // libsecret talks to the session bus of this process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    }
    void TearDown() override
    {
        keyring.kill();
        keyring.waitForFinished();
    }

    test::MockBus bus;
    test::TempDir dir;
    QProcess keyring;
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
