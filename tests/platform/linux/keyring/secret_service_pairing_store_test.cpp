#include "platform/answering_prompter.h"
#include "platform/dbus_mock_bus.h"
#include "platform/mock_prompter.h"
#include "platform/linux/keyring/secret_service_pairing_store.h"
#include "platform/threads/owned_pool.h"
#include "platform/private_secret_service.h"
#include "support/temp_dir.h"

#include <QElapsedTimer>

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace plomvex {
namespace {

using test::waitUntil;
using State = PairingStore::Lookup::State;

// Counts the criticals and warnings GLib's and libsecret's own checks log while it lives
// (a task returned twice, an object used after it went).
class GLibComplaints {
public:
    GLibComplaints()
    {
        for (const char* domain : {"GLib", "GLib-GIO", "GLib-GObject", "libsecret"})
            handlers_.push_back({domain, g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                                                           &GLibComplaints::count, &count_)});
    }
    ~GLibComplaints()
    {
        for (const auto& [domain, handler] : handlers_)
            g_log_remove_handler(domain, handler);
    }
    int count() const { return count_.load(); }

private:
    static void count(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer counter)
    {
        ++*static_cast<std::atomic<int>*>(counter);
        std::fprintf(stderr, "%s: %s\n", domain, message);
    }
    std::atomic<int> count_ {0};
    std::vector<std::pair<const char*, guint>> handlers_;
};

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
    // Asks `store` to unlock, and returns once the keyring's prompt is open and the call
    // waits on it; `asked` is set when it answers.
    void askWithThePromptOpen(SecretServicePairingStore& store, std::optional<PairingStore::Lookup>& asked)
    {
        store.askToUnlock([&](const PairingStore::Lookup& lookup) { asked = lookup; });
        ASSERT_TRUE(waitUntil([&] { return test::MockPrompter::prompts(bus) > 0; }));
        waitUntil([] { return false; }, 300);
        ASSERT_FALSE(asked); // the prompt is open
    }
    bool save(SecretServicePairingStore& store, const QByteArray& code)
    {
        std::optional<bool> answer;
        store.save(code, [&](PairingStore::SaveResult saved) { answer = saved == PairingStore::SaveResult::saved; });
        EXPECT_FALSE(answer);
        waitUntil([&] { return answer.has_value(); });
        return answer.value_or(false);
    }
    std::optional<PairingStore::RemoveResult> remove(SecretServicePairingStore& store)
    {
        std::optional<PairingStore::RemoveResult> answer;
        store.remove([&](PairingStore::RemoveResult result) { answer = result; });
        EXPECT_FALSE(answer);
        waitUntil([&] { return answer.has_value(); });
        return answer;
    }

    test::MockBus bus;
    test::TempDir dir;
    test::PrivateSecretService keyring;
    GLibComplaints complaints;
};

TEST_F(SecretServiceTest, KeepsReplacesAndRemovesThePairingCode)
{
    SecretServicePairingStore store(bus.connection());
    EXPECT_EQ(lookUp(store)->state, State::none);
    EXPECT_EQ(remove(store), PairingStore::RemoveResult::notFound);

    QByteArray code(32, '\0'); // raw bytes, zeros included
    for (int i = 0; i < code.size(); ++i)
        code[i] = char(255 - i * 7);
    ASSERT_TRUE(save(store, code));
    std::optional<PairingStore::Lookup> found = lookUp(store);
    EXPECT_EQ(found->state, State::found);
    EXPECT_EQ(found->code, code);
    const QByteArray replacement(32, '\x01');
    ASSERT_TRUE(save(store, replacement));
    EXPECT_EQ(lookUp(store)->code, replacement);

    EXPECT_EQ(remove(store), PairingStore::RemoveResult::removed);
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
    ASSERT_TRUE(save(store, code));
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
    ASSERT_TRUE(save(store, QByteArray(32, '\x05')));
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

// GNOME Keyring stopped and started under the store (an upgrade, a crash, a new login):
// the pairing is read, replaced and removed through the new daemon at once.
TEST_F(SecretServiceTest, AKeyringRestartedUnderTheStoreIsReadSavedToAndRemovedFromAtOnce)
{
    SecretServicePairingStore store(bus.connection());
    const QByteArray code(32, '\x44');
    ASSERT_TRUE(save(store, code));
    ASSERT_EQ(lookUp(store)->state, State::found);

    // Counted for as long as the store may call it: every restart below.
    int changes = 0;
    store.onChanged = [&] { ++changes; };
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart);
        changes = 0;
        ASSERT_TRUE(keyring.stop(bus.connection()));
        ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path()));
        ASSERT_TRUE(waitUntil([&] { return changes > 0; })); // the store hears of the new daemon
        const std::optional<PairingStore::Lookup> found = lookUp(store);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->state, State::found);
        EXPECT_EQ(found->code, code);
    }
    // The first call after the restart is the removal.
    changes = 0;
    ASSERT_TRUE(keyring.stop(bus.connection()));
    ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path()));
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }));
    EXPECT_EQ(remove(store), PairingStore::RemoveResult::removed);
    EXPECT_EQ(lookUp(store)->state, State::none);
}

// The one unlock request a lookup may raise is spent only once one was raised: a lookup
// that found no keyring keeps it for the keyring that appears later, and asking again
// always raises one.
TEST_F(SecretServiceTest, AnUnlockIsCountedOnlyOnceRequestedAndAskingAgainRaisesAnother)
{
    ASSERT_TRUE(test::MockPrompter::start(bus, false));
    SecretServicePairingStore store(bus.connection());
    ASSERT_TRUE(save(store, QByteArray(32, '\x21')));
    int changes = 0;
    store.onChanged = [&] { ++changes; };
    ASSERT_TRUE(keyring.stop(bus.connection()));
    EXPECT_EQ(lookUp(store)->state, State::noStore);
    EXPECT_EQ(test::MockPrompter::prompts(bus), 0);

    ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path(), false));
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }));
    EXPECT_EQ(lookUp(store)->state, State::locked); // the prompter refused: still locked
    EXPECT_EQ(test::MockPrompter::prompts(bus), 1);
    EXPECT_EQ(lookUp(store)->state, State::locked); // only looked at
    EXPECT_EQ(test::MockPrompter::prompts(bus), 1);

    std::optional<PairingStore::Lookup> asked;
    store.askToUnlock([&](const PairingStore::Lookup& lookup) { asked = lookup; });
    ASSERT_TRUE(waitUntil([&] { return asked.has_value(); }));
    EXPECT_EQ(asked->state, State::locked);
    EXPECT_EQ(test::MockPrompter::prompts(bus), 2);
}

// Removing a pairing whose keyring is locked: the store asks to unlock (one prompt) and
// removes it once the user typed the password into that prompt, the keyring's search
// confirming it went; a prompt that could not be shown, which the keyring reports as
// dismissed, answers "cancelled" and keeps the item. A locked item is never "not found".
TEST_F(SecretServiceTest, ARemovalFromALockedKeyringUnlocksItFirstOrFails)
{
    struct Case {
        const char* name;
        bool userUnlocks; // the user types the password into the prompt; else refused
        PairingStore::RemoveResult result;
        int itemsLeft;
    };
    const Case cases[] = {
        {"unlocked at the prompt", true, PairingStore::RemoveResult::removed, 0},
        {"the prompt refused", false, PairingStore::RemoveResult::cancelled, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<test::AnsweringPrompter> user;
        if (c.userUnlocks) {
            user.emplace();
            ASSERT_TRUE(user->start(bus.address(), bus.connection(), test::PrivateSecretService::kPassword));
        } else {
            ASSERT_TRUE(test::MockPrompter::start(bus, false));
        }
        SecretServicePairingStore store(bus.connection());
        ASSERT_TRUE(save(store, QByteArray(32, '\x61')));
        ASSERT_TRUE(keyring.lock(bus.connection()));
        ASSERT_EQ(keyring.pairingItems(bus.connection()), 1);

        std::optional<PairingStore::RemoveResult> answer;
        store.remove([&](PairingStore::RemoveResult result) { answer = result; });
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.result);
        EXPECT_EQ(keyring.pairingItems(bus.connection()), c.itemsLeft);
        if (user) {
            EXPECT_EQ(user->prompts(), 1);
            EXPECT_EQ(user->passwordsAsked(), 1); // the password the user typed was taken
            user.reset();
            ASSERT_TRUE(waitUntil([&] {
                return !bus.connection().interface()->isServiceRegistered(test::AnsweringPrompter::kName).value();
            }));
        } else {
            EXPECT_EQ(test::MockPrompter::prompts(bus), 1);
            ASSERT_TRUE(bus.stopMock(test::MockPrompter::kName));
            ASSERT_TRUE(keyring.unlock(bus.connection()));
        }
    }
}

// The keyring goes away while its unlock prompt is open: the call waiting on it is
// cancelled and answers "no keyring" within a second, and the next call runs.
TEST_F(SecretServiceTest, AKeyringLeavingWithItsPromptOpenEndsTheCallInFlight)
{
    ASSERT_TRUE(test::MockPrompter::start(bus, true));
    SecretServicePairingStore store(bus.connection());
    ASSERT_TRUE(save(store, QByteArray(32, '\x62')));
    ASSERT_TRUE(keyring.lock(bus.connection()));
    std::optional<PairingStore::Lookup> asked;
    ASSERT_NO_FATAL_FAILURE(askWithThePromptOpen(store, asked));

    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(keyring.stop(bus.connection()));
    ASSERT_TRUE(waitUntil([&] { return asked.has_value(); }, 5000));
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_EQ(asked->state, State::noStore);
    EXPECT_EQ(lookUp(store)->state, State::noStore); // the next call is not stuck behind it

    // It comes back, its login keyring locked: the store says so, and a lookup finds it locked.
    int changes = 0;
    store.onChanged = [&] { ++changes; };
    ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path(), false));
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }));
    EXPECT_EQ(lookUp(store)->state, State::locked);
}

// A keyring that stops answering but keeps its name on the bus (a stopped or deadlocked
// daemon): each step of a call that raises no prompt is bounded, so the call answers as if
// no keyring were there within the bound, not after D-Bus's own 25 s, and once the keyring
// answers again the next call reads it.
TEST_F(SecretServiceTest, AHungKeyringAnswersWithinTheBoundAndTheNextCallRunsOnceItAnswers)
{
    struct Case {
        const char* name;
        bool reachedBefore; // the store has met this daemon already: the search hangs
        bool removal;
    };
    const Case cases[] = {
        {"reaching the keyring", false, false},
        {"searching", true, false},
        {"removing", true, true},
    };
    const QByteArray code(32, '\x71');
    {
        SecretServicePairingStore saver(bus.connection());
        ASSERT_TRUE(save(saver, code));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecretServicePairingStore store(bus.connection());
        if (c.reachedBefore) {
            ASSERT_EQ(lookUp(store)->state, State::found);
        }
        ASSERT_TRUE(keyring.pause());
        QElapsedTimer took;
        took.start();
        bool answered = false;
        if (c.removal) {
            std::optional<PairingStore::RemoveResult> removed;
            store.remove([&](PairingStore::RemoveResult result) { removed = result; });
            answered = waitUntil([&] { return removed.has_value(); }, SecretServicePairingStore::kQueryBoundMs + 5000);
            EXPECT_EQ(removed, PairingStore::RemoveResult::failed);
        } else {
            std::optional<PairingStore::Lookup> found;
            store.lookUp([&](const PairingStore::Lookup& lookup) { found = lookup; });
            answered = waitUntil([&] { return found.has_value(); }, SecretServicePairingStore::kQueryBoundMs + 5000);
            if (found) {
                EXPECT_EQ(found->state, State::noStore);
            }
        }
        const qint64 elapsed = took.elapsed();
        ASSERT_TRUE(keyring.resume());
        ASSERT_TRUE(answered);
        EXPECT_GE(elapsed, SecretServicePairingStore::kQueryBoundMs - 100);
        EXPECT_LT(elapsed, SecretServicePairingStore::kQueryBoundMs + 1000);
        const std::optional<PairingStore::Lookup> after = lookUp(store);
        EXPECT_EQ(after->state, State::found);
        EXPECT_EQ(after->code, code);
    }
}

// A save into a locked keyring waits on its unlock prompt on the store's worker: the
// caller goes on at once, and a store going away meanwhile (the program quitting) takes
// less than a second, the prompt still open.
TEST_F(SecretServiceTest, ASaveWaitingOnAnOpenPromptHoldsNeitherTheCallerNorQuitting)
{
    ASSERT_TRUE(test::MockPrompter::start(bus, true));
    ASSERT_TRUE(keyring.lock(bus.connection()));
    auto store = std::make_unique<SecretServicePairingStore>(bus.connection());
    std::optional<bool> saved;
    QElapsedTimer took;
    took.start();
    store->save(QByteArray(32, '\x33'), [&](PairingStore::SaveResult ok) { saved = ok == PairingStore::SaveResult::saved; });
    EXPECT_LT(took.elapsed(), 200);
    ASSERT_TRUE(waitUntil([&] { return test::MockPrompter::prompts(bus) > 0; }));
    waitUntil([] { return false; }, 500);
    EXPECT_FALSE(saved); // the prompt is open

    took.restart();
    store.reset();
    EXPECT_LT(took.elapsed(), 1000);
    // The prompt is left open, never dismissed: the keyring, which aborts when a prompt
    // waiting for its password is dismissed, runs on for every other program.
    waitUntil([] { return false; }, 2000);
    EXPECT_TRUE(keyring.runsAndAnswers(bus.connection()));
    // The prompt, left to the user, ends; nothing is answered to a store that went away.
    ASSERT_TRUE(bus.stopMock(test::MockPrompter::kName));
    waitUntil([] { return false; }, 500);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(keyring.runsAndAnswers(bus.connection()));
    EXPECT_EQ(complaints.count(), 0);
}

// At quit the store's thread stops with the program's other work, within the quit's one
// bound: the call waiting on an open unlock prompt stops waiting at once (answering as if
// no keyring were there), its prompt left up for the user and the keyring running on.
TEST_F(SecretServiceTest, AtQuitTheCallWaitingOnAPromptStopsWithTheProgramsOtherWork)
{
    ASSERT_EQ(SecretServicePairingStore::saveNow(QByteArray(32, '\x34')), PairingStore::SaveResult::saved);
    ASSERT_TRUE(test::MockPrompter::start(bus, true));
    ASSERT_TRUE(keyring.lock(bus.connection()));
    SecretServicePairingStore store(bus.connection());
    std::optional<PairingStore::Lookup> asked;
    ASSERT_NO_FATAL_FAILURE(askWithThePromptOpen(store, asked));

    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(stopAllWork(QDeadlineTimer(500)));
    EXPECT_LT(took.elapsed(), 500);
    ASSERT_TRUE(waitUntil([&] { return asked.has_value(); }, 1000));
    EXPECT_EQ(asked->state, State::noStore);
    waitUntil([] { return false; }, 2000);
    EXPECT_TRUE(keyring.runsAndAnswers(bus.connection()));
    EXPECT_EQ(complaints.count(), 0);
    reopenWorkAfterStop();
}

// A lookup whose unlock prompt stays open past the call bound is answered then as still
// waiting for the keyring, the prompt left open for the user. Once the user answers it,
// the store says the keyring changed, so the caller looks again: the pairing found when
// the password was typed (or the keyring was unlocked by other means, the prompt still
// open), locked when the prompt was closed.
TEST_F(SecretServiceTest, APromptOpenPastTheCallBoundStaysOpenAndTheCallerHearsWhenItIsAnswered)
{
    enum class Call { lookUp };
    enum class Then { typed, closed, unlockedElsewhere }; // what becomes of the prompt, late
    struct Case {
        const char* name;
        Call call;
        Then then;
    };
    const Case cases[] = {
        {"a lookup, the password typed late", Call::lookUp, Then::typed},
        {"a lookup, the prompt closed late", Call::lookUp, Then::closed},
        {"a lookup, the keyring unlocked elsewhere", Call::lookUp, Then::unlockedElsewhere},
    };
    constexpr std::chrono::milliseconds kBound(1000);
    const QByteArray code(32, '\x5a');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(keyring.unlock(bus.connection()));
        ASSERT_EQ(SecretServicePairingStore::saveNow(code), PairingStore::SaveResult::saved);
        ASSERT_TRUE(keyring.lock(bus.connection()));
        const bool unlocks = c.then != Then::closed;
        std::optional<test::AnsweringPrompter> user;
        if (c.then == Then::typed) {
            user.emplace();
            ASSERT_TRUE(user->start(bus.address(), bus.connection(), test::PrivateSecretService::kPassword,
                                    int(kBound.count()) + 1500));
        } else {
            ASSERT_TRUE(test::MockPrompter::start(bus, true));
        }
        SecretServicePairingStore store(bus.connection());
        store.setCallBound(kBound);
        int changes = 0;
        store.onChanged = [&] { ++changes; };

        QElapsedTimer took;
        took.start();
        bool answered = false;
        bool answeredAsWaiting = false;
        store.askToUnlock([&](const PairingStore::Lookup& lookup) {
            answered = true;
            answeredAsWaiting = lookup.state == State::waiting;
        });
        ASSERT_TRUE(waitUntil([&] { return answered; }, int(kBound.count()) + 3000));
        EXPECT_GE(took.elapsed(), kBound.count() - 100);
        EXPECT_TRUE(answeredAsWaiting);
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(keyring.runsAndAnswers(bus.connection())); // the prompt is still open

        if (c.then == Then::closed) {
            ASSERT_TRUE(bus.stopMock(test::MockPrompter::kName));
        } else if (c.then == Then::unlockedElsewhere) {
            ASSERT_TRUE(keyring.unlock(bus.connection()));
        }
        ASSERT_TRUE(waitUntil([&] { return changes > 0; }, 5000));
        const std::optional<PairingStore::Lookup> after = lookUp(store);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->state, unlocks ? State::found : State::locked);
        if (unlocks) {
            EXPECT_EQ(after->code, code); // neither replaced nor removed
        }
        if (user) {
            EXPECT_EQ(user->prompts(), 1);
        }
        EXPECT_EQ(keyring.pairingItems(bus.connection()), 1);
        EXPECT_TRUE(keyring.runsAndAnswers(bus.connection()));
        if (c.then == Then::unlockedElsewhere) {
            ASSERT_TRUE(bus.stopMock(test::MockPrompter::kName)); // the prompt, still open, closed at last
        }
        if (user) {
            user.reset();
            ASSERT_TRUE(waitUntil([&] {
                return !bus.connection().interface()->isServiceRegistered(test::AnsweringPrompter::kName).value();
            }));
        }
    }
    EXPECT_EQ(complaints.count(), 0);
}

// A save or a removal waits on the keyring's prompt for as long as it is open, past the
// bound of a step and past the call bound: the store says the keyring is asking, and the
// call is answered once the user answers the prompt, done when the password was typed,
// cancelled (and nothing changed) when the user pressed Cancel. Either way the keyring
// runs on.
TEST_F(SecretServiceTest, ASaveOrARemovalWaitsOnItsPromptPastEveryBoundAndSaysWhenItWasCancelled)
{
    enum class Call { save, remove };
    using Answer = test::AnsweringPrompter::Answer;
    struct Case {
        const char* name;
        Call call;
        Answer answer;
        int result; // the SaveResult or RemoveResult it answers
        QByteArray storedAfter; // empty: no pairing left
    };
    const QByteArray old(32, '\x5b');
    const QByteArray replacement(32, '\x01');
    const Case cases[] = {
        {"a save, the password typed late", Call::save, Answer::typesThePassword,
         int(PairingStore::SaveResult::saved), replacement},
        {"a save, cancelled late", Call::save, Answer::cancels, int(PairingStore::SaveResult::cancelled), old},
        {"a removal, the password typed late", Call::remove, Answer::typesThePassword,
         int(PairingStore::RemoveResult::removed), {}},
        {"a removal, cancelled late", Call::remove, Answer::cancels, int(PairingStore::RemoveResult::cancelled), old},
    };
    constexpr std::chrono::milliseconds kBound(1000);
    // Past the call bound and past a step's own bound.
    const int typingMs = std::max(int(kBound.count()), SecretServicePairingStore::kQueryBoundMs) + 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(keyring.unlock(bus.connection()));
        ASSERT_EQ(SecretServicePairingStore::saveNow(old), PairingStore::SaveResult::saved);
        ASSERT_TRUE(keyring.lock(bus.connection()));
        test::AnsweringPrompter user;
        ASSERT_TRUE(user.start(bus.address(), bus.connection(), test::PrivateSecretService::kPassword, typingMs,
                               c.answer));
        SecretServicePairingStore store(bus.connection());
        store.setCallBound(kBound);
        std::vector<bool> asking;
        store.onAsking = [&](bool open) { asking.push_back(open); };

        std::optional<int> answer;
        if (c.call == Call::save)
            store.save(replacement, [&](PairingStore::SaveResult result) { answer = int(result); });
        else
            store.remove([&](PairingStore::RemoveResult result) { answer = int(result); });
        ASSERT_TRUE(waitUntil([&] { return !asking.empty(); }));
        EXPECT_EQ(asking, std::vector<bool> {true});
        // Past both bounds, the prompt still open: not answered.
        waitUntil([] { return false; }, typingMs - 500);
        EXPECT_FALSE(answer);
        EXPECT_TRUE(keyring.runsAndAnswers(bus.connection()));

        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 5000));
        EXPECT_EQ(*answer, c.result);
        EXPECT_EQ(asking, (std::vector<bool> {true, false}));
        EXPECT_EQ(user.prompts(), 1);
        EXPECT_TRUE(keyring.runsAndAnswers(bus.connection()));
        ASSERT_TRUE(keyring.unlock(bus.connection()));
        const std::optional<PairingStore::Lookup> after = lookUp(store);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->state, c.storedAfter.isEmpty() ? State::none : State::found);
        EXPECT_EQ(after->code, c.storedAfter);
    }
    EXPECT_EQ(complaints.count(), 0);
}

// On an account with no keyring yet, saving makes one: the keyring asks the user to
// choose a password for the new keyring, and the save waits on that prompt however long
// the user takes (past a step's bound and the call bound), saved once the password is
// chosen, cancelled (nothing saved) when the user cancels.
TEST_F(SecretServiceTest, ASaveWithNoKeyringYetWaitsOnTheNewKeyringsPrompt)
{
    using Answer = test::AnsweringPrompter::Answer;
    struct Case {
        const char* name;
        Answer answer;
        PairingStore::SaveResult result;
    };
    const Case cases[] = {
        {"the password chosen late", Answer::typesThePassword, PairingStore::SaveResult::saved},
        {"cancelled late", Answer::cancels, PairingStore::SaveResult::cancelled},
    };
    constexpr std::chrono::milliseconds kBound(1000);
    const int typingMs = SecretServicePairingStore::kQueryBoundMs + 1000;
    const QByteArray code(32, '\x6e');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new account: a keyring daemon with no keyring at all.
        test::TempDir home;
        ASSERT_TRUE(keyring.stop(bus.connection()));
        ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), home.path(), false));
        test::AnsweringPrompter user;
        ASSERT_TRUE(user.start(bus.address(), bus.connection(), QByteArrayLiteral("chosen"), typingMs, c.answer));
        SecretServicePairingStore store(bus.connection());
        store.setCallBound(kBound);
        bool asked = false;
        store.onAsking = [&](bool open) { asked = asked || open; };

        std::optional<PairingStore::SaveResult> answer;
        store.save(code, [&](PairingStore::SaveResult result) { answer = result; });
        ASSERT_TRUE(waitUntil([&] { return asked; }));
        waitUntil([] { return false; }, typingMs - 500);
        EXPECT_FALSE(answer);
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 5000));
        EXPECT_EQ(*answer, c.result);
        EXPECT_GE(user.passwordsAsked(), 1);
        EXPECT_TRUE(keyring.runsAndAnswers(bus.connection()));
        EXPECT_EQ(keyring.pairingItems(bus.connection()), c.result == PairingStore::SaveResult::saved ? 1 : 0);
        if (c.result == PairingStore::SaveResult::saved) {
            const std::optional<PairingStore::Lookup> after = lookUp(store);
            ASSERT_TRUE(after);
            EXPECT_EQ(after->code, code);
        }
    }
    EXPECT_EQ(complaints.count(), 0);
}

} // namespace
} // namespace plomvex
