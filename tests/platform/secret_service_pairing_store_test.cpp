#include "platform/dbus_mock_bus.h"
#include "platform/linux/secret_service_pairing_store.h"
#include "platform/private_secret_service.h"
#include "support/temp_dir.h"

#include <QDBusConnectionInterface>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>

namespace plomvex {
namespace {

using test::waitUntil;
using State = PairingStore::Lookup::State;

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

    // Looks up and waits for the answer, which never comes on the calling turn.
    std::optional<PairingStore::Lookup> lookUp(SecretServicePairingStore& store)
    {
        std::optional<PairingStore::Lookup> answer;
        store.lookUp([&](const PairingStore::Lookup& lookup) { answer = lookup; });
        EXPECT_FALSE(answer);
        waitUntil([&] { return answer.has_value(); });
        return answer;
    }

    test::MockBus bus;
    test::TempDir dir;
    test::PrivateSecretService keyring;
};

TEST_F(SecretServiceTest, KeepsReplacesAndRemovesThePairingCode)
{
    SecretServicePairingStore store(bus.connection());
    EXPECT_EQ(lookUp(store)->state, State::none);
    EXPECT_EQ(store.remove(), PairingStore::RemoveResult::notFound);

    QByteArray code(32, '\0'); // raw bytes, zeros included
    for (int i = 0; i < code.size(); ++i)
        code[i] = char(255 - i * 7);
    ASSERT_TRUE(store.save(code));
    std::optional<PairingStore::Lookup> found = lookUp(store);
    EXPECT_EQ(found->state, State::found);
    EXPECT_EQ(found->code, code);
    const QByteArray replacement(32, '\x01');
    ASSERT_TRUE(store.save(replacement));
    EXPECT_EQ(lookUp(store)->code, replacement);

    EXPECT_EQ(store.remove(), PairingStore::RemoveResult::removed);
    EXPECT_EQ(lookUp(store)->state, State::none);
}

// Locked, the pairing is known to be there but is not read; the answer comes without
// holding the caller, and unlocking tells the store to look again.
TEST_F(SecretServiceTest, ALockedKeyringAnswersLockedAtOnceAndSaysWhenItIsUnlocked)
{
    SecretServicePairingStore store(bus.connection());
    int changes = 0;
    store.onChanged = [&] { ++changes; };
    const QByteArray code(32, '\x2a');
    ASSERT_TRUE(store.save(code));
    ASSERT_TRUE(keyring.lock(bus.connection()));
    changes = 0;

    // The first lookup asks to unlock; no prompter answers on this bus, as after "Cancel".
    QElapsedTimer took;
    took.start();
    std::optional<PairingStore::Lookup> answer;
    store.lookUp([&](const PairingStore::Lookup& lookup) { answer = lookup; });
    EXPECT_LT(took.elapsed(), 200); // the caller is never held
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->state, State::locked);
    EXPECT_TRUE(answer->code.isEmpty());
    // Later lookups only look: still locked.
    EXPECT_EQ(lookUp(store)->state, State::locked);

    ASSERT_TRUE(keyring.unlock(bus.connection()));
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }));
    const std::optional<PairingStore::Lookup> unlocked = lookUp(store);
    EXPECT_EQ(unlocked->state, State::found);
    EXPECT_EQ(unlocked->code, code);
}

TEST_F(SecretServiceTest, NoKeyringOnTheBusIsNoStoreUntilOneStarts)
{
    SecretServicePairingStore store(bus.connection());
    ASSERT_TRUE(store.save(QByteArray(32, '\x05')));
    int changes = 0;
    store.onChanged = [&] { ++changes; };
    ASSERT_TRUE(keyring.stop(bus.connection()));
    EXPECT_EQ(lookUp(store)->state, State::noStore);

    // It starts again, its login keyring locked as after a login that did not unlock it.
    ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path(), false));
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }));
    EXPECT_EQ(lookUp(store)->state, State::locked);
    ASSERT_TRUE(keyring.unlock(bus.connection()));
    EXPECT_TRUE(waitUntil([&] { return lookUp(store)->state == State::found; }));
}

} // namespace
} // namespace plomvex
