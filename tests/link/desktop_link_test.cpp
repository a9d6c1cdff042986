#include "engine/tracker_fixture.h"
#include "link/desktop_link.h"
#include "link/recording_link.h"
#include "link/wellness_rules.h"
#include "platform/fake/fake_pairing_store.h"
#include "platform/fake/fake_phone_address_store.h"
#include "support/wait_until.h"

#include <QCoreApplication>

namespace plomvex {
namespace {

using test::RecordingLink;

class DesktopLinkTest : public test::TrackerTest {
protected:
    void SetUp() override
    {
        tracker = makeTracker();
        tracker->setNow(clock.now());
        auto owned = std::make_unique<RecordingLink>();
        link = owned.get();
        bridge = std::make_unique<DesktopLink>(*tracker, std::move(owned), store, false);
    }

    void connectPhone()
    {
        store.stored = QByteArray(32, 'k');
        bridge->startIfPaired();
        link->setConnected(true);
        link->sent.clear();
    }

    void change(const Tracker::Change& edit)
    {
        ASSERT_TRUE(tracker->update(edit));
        QCoreApplication::processEvents(); // the bridge follows the data on the next turn
    }

    std::vector<PhoneClock> sentClocks() const
    {
        std::vector<PhoneClock> out;
        for (const CompanionMessage& m : link->sent)
            if (const auto* clock = std::get_if<message::Clock>(&m))
                out.push_back(clock->clock);
        return out;
    }

    FakePairingStore store;
    std::unique_ptr<Tracker> tracker;
    RecordingLink* link = nullptr;
    std::unique_ptr<DesktopLink> bridge;
};

TEST_F(DesktopLinkTest, StartsOnlyWithAStoredCodeOfThirtyTwoBytes)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> stored;
        bool customDataFile;
        bool paired;
    };
    const Case cases[] = {
        {"32 bytes", QByteArray(32, 'a'), false, true},
        {"31 bytes", QByteArray(31, 'a'), false, false},
        {"33 bytes", QByteArray(33, 'a'), false, false},
        {"nothing stored", std::nullopt, false, false},
        {"a data file of the user's choosing", QByteArray(32, 'a'), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePairingStore caseStore;
        caseStore.stored = c.stored;
        auto owned = std::make_unique<RecordingLink>();
        RecordingLink* caseLink = owned.get();
        DesktopLink caseBridge(*tracker, std::move(owned), caseStore, c.customDataFile);
        caseBridge.startIfPaired();
        EXPECT_EQ(caseBridge.paired(), c.paired);
        EXPECT_EQ(caseLink->starts.size(), c.paired ? 1u : 0u);
        EXPECT_FALSE(caseBridge.note());
    }
}

// The keyring answers later; locked or absent, the pairing is neither used nor replaced,
// and the link starts when the keyring says it changed.
TEST_F(DesktopLinkTest, APairingTheKeyringCannotGiveYetIsLookedUpAgainWhenItChanges)
{
    const QByteArray code(32, 'p');
    store.stored = code;
    store.locked = true;
    store.holdAnswers = true;
    bridge->startIfPaired();
    EXPECT_EQ(bridge->access(), PairingAccess::lookingUp);
    bridge->createPairing(); // while the answer is out, no code replaces the phone's
    EXPECT_EQ(store.saves, 0);

    store.answer();
    EXPECT_EQ(bridge->access(), PairingAccess::locked);
    EXPECT_FALSE(bridge->paired());
    bridge->createPairing();
    EXPECT_EQ(store.saves, 0);
    EXPECT_EQ(store.stored, code);
    EXPECT_TRUE(link->starts.empty());

    // Still locked after a change elsewhere in the keyring: still waiting.
    store.change();
    store.answer();
    EXPECT_EQ(bridge->access(), PairingAccess::locked);
    // Two changes before the answer: one lookup.
    const int before = store.lookups;
    store.locked = false;
    store.change();
    store.change();
    EXPECT_EQ(store.lookups, before + 1);
    store.answer();
    EXPECT_EQ(bridge->access(), PairingAccess::readable);
    EXPECT_TRUE(bridge->paired());
    EXPECT_EQ(link->starts, std::vector<QByteArray> {code});
    // Paired, later keyring changes are not looked at.
    store.change();
    EXPECT_EQ(store.lookups, before + 1);
}

TEST_F(DesktopLinkTest, NoKeyringUntilOneStartsAndNothingStoredInIt)
{
    store.missing = true;
    bridge->startIfPaired();
    EXPECT_EQ(bridge->access(), PairingAccess::noKeyring);
    EXPECT_FALSE(bridge->paired());
    store.missing = false;
    store.change();
    EXPECT_EQ(bridge->access(), PairingAccess::readable);
    EXPECT_FALSE(bridge->paired());
    EXPECT_TRUE(link->starts.empty());
    // Now a code can be made.
    bridge->createPairing();
    EXPECT_TRUE(bridge->paired());
}

// Saving and removing wait for the keyring, whose unlock prompt may be open: the bridge
// says it is busy, takes no second action meanwhile and acts on the answer when it comes.
TEST_F(DesktopLinkTest, CreatingAndUnpairingAnswerWhenTheKeyringDoesAndTakeNothingElseMeanwhile)
{
    store.holdAnswers = true;
    int created = 0;
    QObject::connect(bridge.get(), &DesktopLink::pairingCreated, [&] { ++created; });
    bridge->createPairing();
    EXPECT_TRUE(bridge->busy());
    EXPECT_FALSE(bridge->paired());
    bridge->createPairing();
    bridge->unpair();
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(store.removes, 0);
    store.answer();
    EXPECT_FALSE(bridge->busy());
    ASSERT_TRUE(bridge->paired());
    EXPECT_EQ(created, 1);
    EXPECT_EQ(link->starts, std::vector<QByteArray> {*store.stored});

    bridge->unpair();
    EXPECT_TRUE(bridge->busy());
    EXPECT_TRUE(bridge->paired()); // until the keyring says it is gone
    bridge->createPairing();
    EXPECT_EQ(store.saves, 1);
    store.answer();
    EXPECT_FALSE(bridge->busy());
    EXPECT_FALSE(bridge->paired());
    EXPECT_EQ(link->stops, 1);
    EXPECT_FALSE(store.stored);

    // A save the keyring refuses (a prompt cancelled) says so and pairs nothing.
    store.failSave = true;
    bridge->createPairing();
    EXPECT_FALSE(bridge->note());
    store.answer();
    EXPECT_EQ(bridge->note(), QString::fromUtf8(kPairingSaveFailed));
    EXPECT_FALSE(bridge->paired());
    EXPECT_EQ(created, 1);
}

// While the keyring's own prompt is open the bridge says what it asks for (the page says
// so) and the action waits for the user's answer; a prompt the user cancelled says so
// plainly and changes nothing.
TEST_F(DesktopLinkTest, AnActionWaitingOnTheKeyringsPromptSaysWhatItAsksForAndWhenItWasCancelled)
{
    enum class Action { create, unpair };
    struct Case {
        const char* name;
        Action action;
        KeyringAsking asking;
        const char* cancelledNote;
    };
    const Case cases[] = {
        {"a new pairing code", Action::create, KeyringAsking::toSave, kPairingSaveCancelled},
        {"unpairing", Action::unpair, KeyringAsking::toRemove, kPairingRemoveCancelled},
    };
    // A bridge and store of its own for each case.
    const auto fresh = [&] {
        bridge.reset();
        store = FakePairingStore();
        auto owned = std::make_unique<RecordingLink>();
        link = owned.get();
        bridge = std::make_unique<DesktopLink>(*tracker, std::move(owned), store, false);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.action == Action::unpair) {
            store.stored = QByteArray(32, 'p');
            bridge->startIfPaired();
            ASSERT_TRUE(bridge->paired());
        }
        store.holdAnswers = true;
        int changes = 0;
        QObject::connect(bridge.get(), &DesktopLink::pairingChanged, [&] { ++changes; });
        c.action == Action::create ? bridge->createPairing() : bridge->unpair();
        EXPECT_EQ(bridge->keyringAsking(), KeyringAsking::nothing);
        changes = 0;
        store.ask(true);
        EXPECT_GT(changes, 0);
        EXPECT_EQ(bridge->keyringAsking(), c.asking);
        EXPECT_TRUE(bridge->busy());

        store.cancelSave = store.cancelRemove = true;
        store.ask(false);
        EXPECT_EQ(bridge->keyringAsking(), KeyringAsking::nothing);
        store.answer();
        EXPECT_FALSE(bridge->busy());
        EXPECT_EQ(bridge->note(), QString::fromUtf8(c.cancelledNote));
        // Nothing changed: a new code was not taken, the old pairing stays in force.
        EXPECT_EQ(bridge->paired(), c.action == Action::unpair);
        EXPECT_EQ(link->stops, 0);
        EXPECT_EQ(store.stored.has_value(), c.action == Action::unpair);
    }
    // A lookup waiting on the keyring's unlock prompt.
    fresh();
    store.stored = QByteArray(32, 'l');
    store.holdAnswers = true;
    bridge->startIfPaired();
    store.ask(true);
    EXPECT_EQ(bridge->keyringAsking(), KeyringAsking::toUnlock);
    store.ask(false);
    store.answer();
    EXPECT_TRUE(bridge->paired());
}

// A pairing the keyring keeps locked can be asked to unlock again, once at a time.
TEST_F(DesktopLinkTest, UnlockAsksTheKeyringAgainAndPairsWhenItOpens)
{
    store.stored = QByteArray(32, 'u');
    store.locked = true;
    bridge->unlock(); // nothing to unlock yet
    EXPECT_EQ(store.unlockRequests, 0);
    bridge->startIfPaired();
    ASSERT_EQ(bridge->access(), PairingAccess::locked);

    store.holdAnswers = true;
    bridge->unlock();
    EXPECT_TRUE(bridge->busy());
    bridge->unlock();
    EXPECT_EQ(store.unlockRequests, 1);
    store.answer(); // cancelled: still locked, and it may be asked again
    EXPECT_FALSE(bridge->busy());
    EXPECT_EQ(bridge->access(), PairingAccess::locked);

    bridge->unlock();
    EXPECT_EQ(store.unlockRequests, 2);
    store.locked = false;
    store.answer();
    EXPECT_EQ(bridge->access(), PairingAccess::readable);
    EXPECT_TRUE(bridge->paired());
    EXPECT_EQ(link->starts, std::vector<QByteArray> {*store.stored});
}

// The keyring restarts while a lookup is out: that lookup may have been answered by the
// daemon that went away, so the bridge looks once more.
TEST_F(DesktopLinkTest, AKeyringChangeDuringALookupLooksAgainAfterIt)
{
    store.stored = QByteArray(32, 'r');
    store.missing = true;
    store.holdAnswers = true;
    bridge->startIfPaired();
    store.answer();
    ASSERT_EQ(bridge->access(), PairingAccess::noKeyring);

    store.change();
    EXPECT_EQ(store.lookups, 2);
    store.change(); // the new daemon arrives while the lookup is out
    EXPECT_EQ(store.lookups, 2);
    store.answer(); // answered by the old one
    EXPECT_EQ(bridge->access(), PairingAccess::noKeyring);
    EXPECT_EQ(store.lookups, 3);
    store.missing = false;
    store.answer();
    EXPECT_TRUE(bridge->paired());
    EXPECT_EQ(store.lookups, 3);
}

TEST_F(DesktopLinkTest, CreatingAndRemovingThePairing)
{
    store.failSave = true;
    bridge->createPairing();
    EXPECT_FALSE(bridge->paired());
    EXPECT_EQ(bridge->note(), QString::fromUtf8(kPairingSaveFailed));
    EXPECT_TRUE(link->starts.empty());

    store.failSave = false;
    bridge->createPairing();
    ASSERT_TRUE(bridge->paired());
    EXPECT_FALSE(bridge->note());
    EXPECT_EQ(bridge->key(), store.stored);
    EXPECT_EQ(link->starts, std::vector<QByteArray> {*store.stored});
    EXPECT_EQ(pairingCodeText(*bridge->key()).size(), 43);

    store.failRemove = true;
    bridge->unpair();
    EXPECT_TRUE(bridge->paired());
    EXPECT_EQ(bridge->note(), QString::fromUtf8(kPairingRemoveFailed));
    EXPECT_EQ(link->stops, 0);

    // With nothing stored any more, unpairing still clears the pairing.
    store.failRemove = false;
    store.stored.reset();
    bridge->unpair();
    EXPECT_FALSE(bridge->paired());
    EXPECT_FALSE(bridge->key());
    EXPECT_FALSE(bridge->note());
    EXPECT_EQ(link->stops, 1);
}

TEST_F(DesktopLinkTest, SnapshotPhases)
{
    const PhoneClock idle = bridge->clockSnapshot();
    EXPECT_EQ(idle.revision, QStringLiteral("none/idle"));
    EXPECT_FALSE(idle.name);
    EXPECT_FALSE(idle.currentItemID);
    EXPECT_EQ(idle.quarnelItems, std::vector<PhoneWorkItem> {});

    WorkItem deck;
    WorkItem essay;
    change([&](TrackingData& d) {
        deck = test::addItem(d, "Deck", WorkGroup::quarnel);
        essay = test::addItem(d, "Essay", WorkGroup::school);
        test::addItem(d, "Loose", std::nullopt);
    });
    tracker->startWork(essay.id, clock.now(), false);
    const QUuid session = tracker->data().active->id;
    const PhoneClock running = bridge->clockSnapshot();
    EXPECT_EQ(running.revision, session.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("/running"));
    EXPECT_EQ(running.name, QStringLiteral("Essay"));
    EXPECT_EQ(running.currentItemID, essay.id);
    EXPECT_EQ(running.quarnelItems, (std::vector<PhoneWorkItem> {{deck.id, QStringLiteral("Deck")}}));

    change([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 60); });
    EXPECT_EQ(bridge->clockSnapshot().phase, PhoneClock::Phase::hold);
    change([&](TrackingData& d) { d.checkIn.reset(); });

    clock.advance(60);
    tracker->takeBreak();
    const PhoneClock onBreak = bridge->clockSnapshot();
    EXPECT_EQ(onBreak.phase, PhoneClock::Phase::onBreak);
    EXPECT_TRUE(onBreak.revision.startsWith(session.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_EQ(onBreak.name, QStringLiteral("Essay"));
}

TEST_F(DesktopLinkTest, RequestsAreCheckedAgainstTheRevisionThePhoneSaw)
{
    WorkItem deck;
    WorkItem essay;
    change([&](TrackingData& d) {
        deck = test::addItem(d, "Deck", WorkGroup::quarnel);
        essay = test::addItem(d, "Essay", WorkGroup::school);
    });
    const QString idle = bridge->clockSnapshot().revision;
    EXPECT_FALSE(bridge->perform(PhoneClockAction::startBreak, idle)); // nothing to break
    EXPECT_FALSE(bridge->perform(PhoneClockAction::confirm, idle));     // no check-in pending
    EXPECT_FALSE(bridge->perform(PhoneClockAction::resume, idle));      // nothing paused
    EXPECT_FALSE(bridge->perform(PhoneClockAction::quarnel, QStringLiteral("stale/idle")));
    EXPECT_FALSE(tracker->data().active);

    EXPECT_TRUE(bridge->perform(PhoneClockAction::quarnel, idle));
    EXPECT_EQ(tracker->activeItem()->id, deck.id);
    // A second request made against the same clock is refused without effect.
    EXPECT_FALSE(bridge->perform(PhoneClockAction::stop, idle));
    EXPECT_TRUE(tracker->data().active);

    const QString running = bridge->clockSnapshot().revision;
    const size_t sessions = tracker->data().completed.size();
    EXPECT_TRUE(bridge->selectQuarnelItem(deck.id, running)); // already running: nothing started
    EXPECT_EQ(tracker->data().completed.size(), sessions);
    EXPECT_FALSE(bridge->selectQuarnelItem(essay.id, running)); // a school item
    EXPECT_FALSE(bridge->selectQuarnelItem(QUuid::createUuid(), running));

    clock.advance(60);
    EXPECT_TRUE(bridge->perform(PhoneClockAction::startBreak, running));
    EXPECT_EQ(bridge->clockSnapshot().phase, PhoneClock::Phase::onBreak);

    change([&](TrackingData& d) { d.checkIn.reset(); });
    tracker->startWork(deck.id, clock.now(), false);
    change([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 60); });
    EXPECT_TRUE(bridge->perform(PhoneClockAction::confirm, bridge->clockSnapshot().revision));
    EXPECT_FALSE(tracker->data().checkIn);
}

TEST_F(DesktopLinkTest, AnswersCarryTheNewClockFirst)
{
    WorkItem deck;
    change([&](TrackingData& d) { deck = test::addItem(d, "Deck", WorkGroup::quarnel); });
    connectPhone();
    const QUuid request = QUuid::createUuid();
    link->onMessage(message::Action {request, PhoneClockAction::quarnel, bridge->clockSnapshot().revision});
    ASSERT_EQ(link->sent.size(), 2u);
    EXPECT_EQ(std::get<message::Clock>(link->sent[0]).clock.phase, PhoneClock::Phase::running);
    EXPECT_EQ(std::get<message::Result>(link->sent[1]), (message::Result {request, true}));

    link->sent.clear();
    link->onMessage(message::SelectQuarnel {request, deck.id, QStringLiteral("stale")});
    ASSERT_EQ(link->sent.size(), 2u);
    EXPECT_EQ(std::get<message::Result>(link->sent[1]), (message::Result {request, false}));

    // Nothing is carried out for a phone that is no longer connected.
    link->setConnected(false);
    link->sent.clear();
    link->onMessage(message::Action {request, PhoneClockAction::stop, bridge->clockSnapshot().revision});
    EXPECT_TRUE(link->sent.empty());
    EXPECT_TRUE(tracker->data().active);
}

TEST_F(DesktopLinkTest, ClockGoesOutOnConnectOnChangesThatMatterAndNotWhileDisconnected)
{
    WorkItem deck;
    change([&](TrackingData& d) { deck = test::addItem(d, "Deck", WorkGroup::quarnel); });
    store.stored = QByteArray(32, 'k');
    bridge->startIfPaired();
    tracker->startWork(deck.id, clock.now(), false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(link->sent.empty());
    EXPECT_FALSE(bridge->lastSent());

    link->setConnected(true); // onReady
    ASSERT_EQ(sentClocks().size(), 1u);
    change([&](TrackingData& d) { d.onboarded = true; }); // nothing the phone shows
    EXPECT_EQ(sentClocks().size(), 1u);
    change([&](TrackingData& d) { d.items.back().name = QStringLiteral("Slides"); });
    ASSERT_EQ(sentClocks().size(), 2u);
    EXPECT_EQ(sentClocks().back().name, QStringLiteral("Slides"));
    tracker->clockOut();
    QCoreApplication::processEvents();
    EXPECT_EQ(sentClocks().size(), 3u);
    // A Quarnel item added while connected changes only the phone's list: it goes out too.
    change([&](TrackingData& d) { test::addItem(d, "Poster", WorkGroup::quarnel); });
    ASSERT_EQ(sentClocks().size(), 4u);
    ASSERT_TRUE(sentClocks().back().quarnelItems);
    EXPECT_EQ(sentClocks().back().quarnelItems->size(), 2u);
}

TEST_F(DesktopLinkTest, WellnessMirrorIsReplacedWholeOrNotAtAll)
{
    connectPhone();
    const auto entry = [](Date at, const char* title) {
        WellnessEntry e;
        e.id = QUuid::createUuid();
        e.at = at;
        e.kind = WellnessEntry::Kind::meal;
        e.title = QString::fromUtf8(title);
        return e;
    };
    const WellnessEntry lunch = entry(100, "Lunch");
    const WellnessEntry dinner = entry(200, "Dinner");
    link->onMessage(message::Wellness {{lunch, dinner, lunch}});
    EXPECT_EQ(tracker->data().linkedWellness, (std::vector<WellnessEntry> {dinner, lunch}));
    EXPECT_TRUE(link->sent.empty()); // no answer

    const QByteArray saved = fileBytes();
    clock.advance(5);
    link->onMessage(message::Wellness {{dinner, lunch}}); // the same list: nothing saved
    EXPECT_EQ(fileBytes(), saved);

    WellnessEntry invalid = entry(300, "   ");
    link->onMessage(message::Wellness {{lunch, invalid}});
    EXPECT_EQ(tracker->data().linkedWellness->size(), 2u);
    link->onMessage(message::Wellness {std::vector<WellnessEntry>(kMaxWellnessEntries + 1, lunch)});
    EXPECT_EQ(tracker->data().linkedWellness->size(), 2u);
    std::vector<WellnessEntry> full;
    for (std::size_t i = 0; i < kMaxWellnessEntries; ++i)
        full.push_back(entry(Date(i), "Walk"));
    link->onMessage(message::Wellness {full});
    EXPECT_EQ(tracker->data().linkedWellness->size(), kMaxWellnessEntries) << "exactly the limit is stored";

    link->onMessage(message::Wellness {{}});
    EXPECT_EQ(tracker->data().linkedWellness, std::vector<WellnessEntry> {});
}

// The phone's addresses go with the pairing: read with it at launch and handed to the
// link before it starts, saved as the phone comes from new ones, kept when a removal
// fails, forgotten at unpair and when a new pairing replaces the old one.
TEST_F(DesktopLinkTest, ThePhoneAddressesAreKeptWithThePairing)
{
    FakePhoneAddressStore addresses;
    addresses.saved = {QStringLiteral("192.168.1.20")};
    bridge->setPhoneAddressStore(&addresses);
    store.stored = QByteArray(32, 'k');
    bridge->startIfPaired();
    ASSERT_TRUE(bridge->paired());
    EXPECT_EQ(link->calls, (QStringList {"addresses 192.168.1.20", "start"}));

    link->reportAddresses({QStringLiteral("192.168.1.21"), QStringLiteral("192.168.1.20")});
    EXPECT_EQ(addresses.saved, (QStringList {"192.168.1.21", "192.168.1.20"}));
    EXPECT_EQ(bridge->phoneAddresses(), addresses.saved);
    const int saves = addresses.saves;
    link->reportAddresses(addresses.saved);
    EXPECT_EQ(addresses.saves, saves);

    store.failRemove = true;
    bridge->unpair();
    EXPECT_EQ(addresses.saved, (QStringList {"192.168.1.21", "192.168.1.20"}));
    store.failRemove = false;
    link->calls.clear();
    bridge->unpair();
    ASSERT_FALSE(bridge->paired());
    EXPECT_TRUE(addresses.saved.isEmpty());
    EXPECT_EQ(link->calls, (QStringList {"addresses ", "stop"}));
    // A late word from the stopped link saves nothing.
    link->reportAddresses({QStringLiteral("192.168.1.22")});
    EXPECT_TRUE(addresses.saved.isEmpty());

    // A new pairing starts with no address of the phone before it.
    addresses.saved = {QStringLiteral("192.168.1.23")};
    link->calls.clear();
    bridge->createPairing();
    ASSERT_TRUE(bridge->paired());
    EXPECT_TRUE(addresses.saved.isEmpty());
    EXPECT_EQ(link->calls, (QStringList {"addresses ", "start"}));
}

} // namespace
} // namespace plomvex
