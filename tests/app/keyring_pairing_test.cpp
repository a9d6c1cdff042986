#include "engine/tracker_fixture.h"
#include "link/desktop_link.h"
#include "link/recording_link.h"
#include "pages/desktop_link_view.h"
#include "platform/answering_prompter.h"
#include "platform/dbus_mock_bus.h"
#include "platform/fake/fake_secret_clipboard.h"
#include "platform/linux/keyring/secret_service_pairing_store.h"
#include "platform/mock_prompter.h"
#include "platform/private_secret_service.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::waitUntil;

// The phone page's pairing panel on the real Secret Service: GNOME Keyring on a private
// bus (its keyrings in the test's folder), its unlock prompter a stand-in on that bus.
class KeyringPairingTest : public test::TrackerTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path()));
        previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8()); // libsecret's bus
        tracker = makeTracker();
        tracker->setNow(clock.now());
    }

    void TearDown() override
    {
        view.reset();
        bridge.reset();
        store.reset();
        qputenv("DBUS_SESSION_BUS_ADDRESS", previousBus);
    }

    void makePanel()
    {
        store = std::make_unique<SecretServicePairingStore>(bus.connection());
        auto owned = std::make_unique<test::RecordingLink>();
        link = owned.get();
        bridge = std::make_unique<DesktopLink>(*tracker, std::move(owned), *store, false);
        view = std::make_unique<DesktopLinkView>(*bridge, clipboard);
        view->resize(700, 300);
        view->show();
    }

    QPushButton* button(const QString& text) const
    {
        for (QPushButton* candidate : view->findChildren<QPushButton*>())
            if (candidate->text() == text && candidate->isVisibleTo(view.get()))
                return candidate;
        return nullptr;
    }
    bool showsText(const QString& text) const
    {
        for (QLabel* label : view->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(view.get()))
                return true;
        return false;
    }

    test::MockBus bus;
    test::PrivateSecretService keyring;
    QByteArray previousBus;
    FakeSecretClipboard clipboard;
    std::unique_ptr<Tracker> tracker;
    std::unique_ptr<SecretServicePairingStore> store;
    test::RecordingLink* link = nullptr;
    std::unique_ptr<DesktopLink> bridge;
    std::unique_ptr<DesktopLinkView> view;
};

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The keyring's unlock prompt stays open after "Create pairing code" for as long as the
// user takes: meanwhile the main thread keeps turning (a one-tenth-second timer ticks,
// the panel repaints), the button waits, and the keyring's answer shows when it comes.
TEST_F(KeyringPairingTest, WhileTheUnlockPromptIsOpenAfterCreatingTheProgramKeepsTurning)
{
    ASSERT_TRUE(test::MockPrompter::start(bus, true));
    ASSERT_TRUE(keyring.lock(bus.connection()));
    makePanel();
    QPushButton* create = button(QStringLiteral("Create pairing code"));
    ASSERT_TRUE(create);

    QElapsedTimer took;
    took.start();
    create->click();
    EXPECT_LT(took.elapsed(), 200);
    EXPECT_FALSE(create->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return test::MockPrompter::prompts(bus) > 0; }));

    PaintCounter counter;
    view->installEventFilter(&counter);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        view->update();
    });
    tick.start(100);
    waitUntil([] { return false; }, 1500);
    tick.stop();
    EXPECT_GE(ticks, 10);
    EXPECT_GE(counter.paints, 5);
    EXPECT_FALSE(bridge->paired());
    EXPECT_FALSE(create->isEnabled());

    // The prompter goes away without an answer, as a dismissed prompt: not saved, the
    // page says the prompt was cancelled, and the button may be pressed again.
    ASSERT_TRUE(bus.stopMock(test::MockPrompter::kName));
    ASSERT_TRUE(waitUntil([&] { return create->isEnabled(); }, 10000));
    EXPECT_TRUE(showsText(QString::fromUtf8(kPairingSaveCancelled)));
    EXPECT_FALSE(bridge->paired());
}

// "Unpair iPhone" with the keyring locked and its unlock refused (a prompt that could not
// show, which the keyring reports as dismissed): the pairing stays in the keyring, so it
// stays in force here too, and the page says the prompt was cancelled.
TEST_F(KeyringPairingTest, UnpairingFromALockedKeyringThatStaysLockedKeepsThePairingAndSaysSo)
{
    const QByteArray code(32, '\x63');
    ASSERT_EQ(SecretServicePairingStore::saveNow(code), PairingStore::SaveResult::saved);
    makePanel();
    bridge->startIfPaired();
    ASSERT_TRUE(waitUntil([&] { return bridge->paired(); }));
    ASSERT_TRUE(test::MockPrompter::start(bus, false));
    ASSERT_TRUE(keyring.lock(bus.connection()));

    QPushButton* unpair = button(QStringLiteral("Unpair iPhone"));
    ASSERT_TRUE(unpair);
    unpair->click();
    ASSERT_TRUE(waitUntil([&] { return bridge->note().has_value(); }));
    EXPECT_EQ(test::MockPrompter::prompts(bus), 1);
    EXPECT_TRUE(showsText(QString::fromUtf8(kPairingRemoveCancelled)));
    EXPECT_TRUE(bridge->paired());
    EXPECT_EQ(link->stops, 0);
    EXPECT_TRUE(button(QStringLiteral("Show pairing code")));
    EXPECT_FALSE(button(QStringLiteral("Create pairing code")));
    EXPECT_EQ(keyring.pairingItems(bus.connection()), 1);
}

// "Unpair iPhone" with the keyring locked, the user typing the password into the prompt
// it raises: the pairing leaves the keyring, the link stops, and the page offers a new code.
TEST_F(KeyringPairingTest, UnpairingFromALockedKeyringUnlockedAtItsPromptRemovesThePairing)
{
    ASSERT_EQ(SecretServicePairingStore::saveNow(QByteArray(32, '\x65')), PairingStore::SaveResult::saved);
    makePanel();
    bridge->startIfPaired();
    ASSERT_TRUE(waitUntil([&] { return bridge->paired(); }));
    test::AnsweringPrompter user;
    ASSERT_TRUE(user.start(bus.address(), bus.connection(), test::PrivateSecretService::kPassword));
    ASSERT_TRUE(keyring.lock(bus.connection()));

    QPushButton* unpair = button(QStringLiteral("Unpair iPhone"));
    ASSERT_TRUE(unpair);
    unpair->click();
    ASSERT_TRUE(waitUntil([&] { return !bridge->paired() || bridge->note(); }));
    EXPECT_FALSE(bridge->note());
    EXPECT_EQ(user.prompts(), 1);
    EXPECT_EQ(link->stops, 1);
    EXPECT_TRUE(button(QStringLiteral("Create pairing code")));
    EXPECT_EQ(keyring.pairingItems(bus.connection()), 0);
}

// GNOME Keyring is killed while its unlock prompt is open, then started again: the page
// does not stay stuck on the call that waited for the prompt, and offers "Unlock".
TEST_F(KeyringPairingTest, AKeyringKilledWithItsPromptOpenAndStartedAgainIsOfferedForUnlocking)
{
    ASSERT_EQ(SecretServicePairingStore::saveNow(QByteArray(32, '\x64')), PairingStore::SaveResult::saved);
    ASSERT_TRUE(test::MockPrompter::start(bus, true));
    ASSERT_TRUE(keyring.lock(bus.connection()));
    makePanel();
    bridge->startIfPaired();
    ASSERT_TRUE(waitUntil([&] { return test::MockPrompter::prompts(bus) > 0; }));
    EXPECT_EQ(bridge->access(), PairingAccess::lookingUp);

    ASSERT_TRUE(keyring.stop(bus.connection()));
    ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path(), false));
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Unlock")) != nullptr; }, 5000));
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_EQ(bridge->access(), PairingAccess::locked);
    EXPECT_TRUE(showsText(QString::fromUtf8(kPairingLocked)));
}

// The keyring's unlock prompt at launch left open past the call bound: it stays open, the
// page says the keyring is asking and offers nothing to press; once the user answers
// the prompt, the page follows: paired when the password was typed (or the keyring was
// unlocked by other means, the prompt still open), "Unlock" offered when the prompt was
// closed.
TEST_F(KeyringPairingTest, APromptLeftOpenPastTheBoundIsWaitedForAndTheAnswerShowsWhenItComes)
{
    enum class Then { typed, closed, unlockedElsewhere };
    struct Case {
        const char* name;
        Then then;
    };
    const Case cases[] = {
        {"the password typed late", Then::typed},
        {"the prompt closed late", Then::closed},
        {"the keyring unlocked elsewhere", Then::unlockedElsewhere},
    };
    constexpr int kBoundMs = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(keyring.unlock(bus.connection()));
        ASSERT_EQ(SecretServicePairingStore::saveNow(QByteArray(32, '\x66')), PairingStore::SaveResult::saved);
        ASSERT_TRUE(keyring.lock(bus.connection()));
        std::optional<test::AnsweringPrompter> user;
        if (c.then == Then::typed) {
            user.emplace();
            ASSERT_TRUE(user->start(bus.address(), bus.connection(), test::PrivateSecretService::kPassword,
                                    kBoundMs + 1500));
        } else {
            ASSERT_TRUE(test::MockPrompter::start(bus, true));
        }
        view.reset();
        bridge.reset();
        store.reset();
        makePanel();
        store->setCallBound(std::chrono::milliseconds(kBoundMs));
        bridge->startIfPaired();
        ASSERT_TRUE(waitUntil([&] { return bridge->access() == PairingAccess::waiting; }, kBoundMs + 3000));
        EXPECT_TRUE(showsText(QString::fromUtf8(kPairingAskingToUnlock)));
        EXPECT_FALSE(button(QStringLiteral("Unlock")));
        EXPECT_FALSE(button(QStringLiteral("Create pairing code")));
        EXPECT_TRUE(keyring.runsAndAnswers(bus.connection()));

        if (c.then == Then::closed) {
            ASSERT_TRUE(bus.stopMock(test::MockPrompter::kName));
        } else if (c.then == Then::unlockedElsewhere) {
            ASSERT_TRUE(keyring.unlock(bus.connection()));
        }
        if (c.then != Then::closed) {
            ASSERT_TRUE(waitUntil([&] { return bridge->paired(); }, 5000));
            EXPECT_TRUE(button(QStringLiteral("Show pairing code")));
            if (user) {
                EXPECT_EQ(user->prompts(), 1);
            }
        } else {
            ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Unlock")) != nullptr; }, 5000));
            EXPECT_EQ(bridge->access(), PairingAccess::locked);
            EXPECT_TRUE(showsText(QString::fromUtf8(kPairingLocked)));
        }
        EXPECT_FALSE(showsText(QString::fromUtf8(kPairingWaitingForKeyring)));
        EXPECT_FALSE(showsText(QString::fromUtf8(kPairingAskingToUnlock)));
        EXPECT_TRUE(keyring.runsAndAnswers(bus.connection()));
        if (c.then == Then::unlockedElsewhere) {
            ASSERT_TRUE(bus.stopMock(test::MockPrompter::kName));
        }
        if (user) {
            user.reset();
            ASSERT_TRUE(waitUntil([&] {
                return !bus.connection().interface()->isServiceRegistered(test::AnsweringPrompter::kName).value();
            }));
        }
    }
}

// "Create pairing code" on an account with no keyring yet (the keyring asks to choose a
// password for a new one) and "Unpair iPhone" with the keyring locked (it asks for its
// password), the user answering past a step's bound and past the call bound: meanwhile
// the page says the keyring is asking and offers nothing to press; the action completes
// once the prompt is answered, or says plainly that it was cancelled and changes nothing.
TEST_F(KeyringPairingTest, AnActionWaitsOnTheKeyringsPromptHoweverLateAndSaysWhenItWasCancelled)
{
    enum class Action { create, unpair };
    using Answer = test::AnsweringPrompter::Answer;
    struct Case {
        const char* name;
        Action action;
        Answer answer;
    };
    const Case cases[] = {
        {"a new keyring's password chosen late", Action::create, Answer::typesThePassword},
        {"a new keyring's prompt cancelled late", Action::create, Answer::cancels},
        {"unpairing, the password typed late", Action::unpair, Answer::typesThePassword},
        {"unpairing, the prompt cancelled late", Action::unpair, Answer::cancels},
    };
    constexpr int kBoundMs = 800;
    const int typingMs = SecretServicePairingStore::kQueryBoundMs + 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.reset();
        bridge.reset();
        store.reset();
        test::TempDir home;
        const bool create = c.action == Action::create;
        if (create) { // a new account: the keyring has no keyring at all
            ASSERT_TRUE(keyring.stop(bus.connection()));
            ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), home.path(), false));
        } else {
            ASSERT_TRUE(keyring.unlock(bus.connection()));
            ASSERT_EQ(SecretServicePairingStore::saveNow(QByteArray(32, '\x67')), PairingStore::SaveResult::saved);
        }
        makePanel();
        store->setCallBound(std::chrono::milliseconds(kBoundMs));
        bridge->startIfPaired();
        ASSERT_TRUE(waitUntil([&] { return bridge->access() == PairingAccess::readable && bridge->paired() != create; }));
        test::AnsweringPrompter user;
        ASSERT_TRUE(user.start(bus.address(), bus.connection(), test::PrivateSecretService::kPassword, typingMs,
                               c.answer));
        if (!create)
            ASSERT_TRUE(keyring.lock(bus.connection()));

        QPushButton* action = button(create ? QStringLiteral("Create pairing code") : QStringLiteral("Unpair iPhone"));
        ASSERT_TRUE(action);
        action->click();
        const QString asking = QString::fromUtf8(create ? kPairingAskingToSave : kPairingAskingToRemove);
        ASSERT_TRUE(waitUntil([&] { return showsText(asking); }));
        waitUntil([] { return false; }, typingMs - 500); // past both bounds
        EXPECT_TRUE(showsText(asking));
        EXPECT_FALSE(action->isEnabled());
        EXPECT_FALSE(bridge->note());
        EXPECT_TRUE(keyring.runsAndAnswers(bus.connection()));

        ASSERT_TRUE(waitUntil([&] { return !bridge->busy(); }, 5000));
        EXPECT_FALSE(showsText(asking));
        // One prompt to unlock; a new keyring's may be followed by the keyring's own confirmation.
        EXPECT_GE(user.prompts(), 1);
        EXPECT_EQ(user.passwordsAsked(), 1);
        EXPECT_TRUE(keyring.runsAndAnswers(bus.connection()));
        const bool done = c.answer == Answer::typesThePassword;
        if (done) {
            EXPECT_FALSE(bridge->note());
            EXPECT_EQ(bridge->paired(), create);
            EXPECT_EQ(keyring.pairingItems(bus.connection()), create ? 1 : 0);
            EXPECT_TRUE(button(create ? QStringLiteral("Hide pairing code") : QStringLiteral("Create pairing code")));
            EXPECT_EQ(link->stops, create ? 0 : 1);
        } else {
            EXPECT_TRUE(showsText(QString::fromUtf8(create ? kPairingSaveCancelled : kPairingRemoveCancelled)));
            EXPECT_EQ(bridge->paired(), !create);
            EXPECT_EQ(keyring.pairingItems(bus.connection()), create ? 0 : 1);
            EXPECT_EQ(link->stops, 0);
            QPushButton* again = button(create ? QStringLiteral("Create pairing code") : QStringLiteral("Unpair iPhone"));
            ASSERT_TRUE(again);
            EXPECT_TRUE(again->isEnabled());
        }
        view.reset();
        bridge.reset();
        store.reset();
        if (create) { // back to the account the other cases use
            ASSERT_TRUE(keyring.stop(bus.connection()));
            ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path()));
        }
    }
}

// No keyring at launch, then GNOME Keyring starts and later restarts, all under the
// running panel: the pairing is read when it comes, and "Unpair iPhone" removes it
// through the restarted daemon.
TEST_F(KeyringPairingTest, AKeyringStartedAndRestartedUnderThePanelIsReadAndUnpaired)
{
    const QByteArray code(32, '\x61');
    ASSERT_EQ(SecretServicePairingStore::saveNow(code), PairingStore::SaveResult::saved);
    ASSERT_TRUE(keyring.stop(bus.connection()));
    makePanel();
    bridge->startIfPaired();
    ASSERT_TRUE(waitUntil([&] { return bridge->access() == PairingAccess::noKeyring; }));
    EXPECT_TRUE(showsText(QString::fromUtf8(kPairingNoKeyring)));
    EXPECT_FALSE(button(QStringLiteral("Create pairing code")));

    ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path()));
    ASSERT_TRUE(waitUntil([&] { return bridge->paired(); }));
    EXPECT_EQ(bridge->key(), code);
    EXPECT_EQ(link->starts, std::vector<QByteArray> {code});
    EXPECT_FALSE(showsText(QString::fromUtf8(kPairingNoKeyring)));

    ASSERT_TRUE(keyring.stop(bus.connection()));
    ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path()));
    waitUntil([] { return false; }, 300); // the store hears of the new daemon
    QPushButton* unpair = button(QStringLiteral("Unpair iPhone"));
    ASSERT_TRUE(unpair);
    unpair->click();
    ASSERT_TRUE(waitUntil([&] { return !bridge->paired() || bridge->note(); }));
    EXPECT_FALSE(bridge->note());
    EXPECT_FALSE(bridge->paired());
    EXPECT_EQ(link->stops, 1);
    EXPECT_TRUE(button(QStringLiteral("Create pairing code")));
    EXPECT_EQ(SecretServicePairingStore::lookUpNow(false).state, PairingStore::Lookup::State::none);
}

} // namespace
} // namespace plomvex
