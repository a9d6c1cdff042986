#include "pages/companion_page.h"

#include "engine/regular_file.h"
#include "engine/tracker_fixture.h"
#include "link/companion_packet.h"
#include "link/desktop_link.h"
#include "link/link_endpoint.h"
#include "link/recording_link.h"
#include "pages/desktop_link_content.h"
#include "pages/desktop_link_view.h"
#include "platform/fake/fake_pairing_store.h"
#include "platform/fake/fake_secret_clipboard.h"
#include "support/stuck_fifo.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace plomvex {
namespace {

WellnessEntry entry(const QString& title, Date at, WellnessEntry::Kind kind = WellnessEntry::Kind::workout)
{
    WellnessEntry e;
    e.id = QUuid::createUuid();
    e.title = title;
    e.at = at;
    e.kind = kind;
    return e;
}

class CompanionPageTest : public test::TrackerTest {
protected:
    void SetUp() override
    {
        tracker = makeTracker();
        tracker->setNow(clock.now());
        auto owned = std::make_unique<test::RecordingLink>();
        link = owned.get();
        bridge = std::make_unique<DesktopLink>(*tracker, std::move(owned), store, false);
    }

    // Panels that answer with the next path in `answers` (an empty one is a cancel).
    CompanionFileChoices scriptedChoices()
    {
        const auto answer = [this](QWidget*, std::function<void(const QString&)> chosen) {
            ++panelsShown;
            const QString path = answers.empty() ? QString() : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            if (!path.isEmpty())
                chosen(path);
        };
        return {answer, answer};
    }

    std::unique_ptr<DesktopCompanionView> makeView()
    {
        auto view = std::make_unique<DesktopCompanionView>(*tracker, bridge.get(), clipboard, scriptedChoices());
        view->resize(900, 700);
        view->show();
        settle();
        return view;
    }

    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    static QPushButton* button(QWidget& root, const QString& text)
    {
        for (QPushButton* candidate : root.findChildren<QPushButton*>())
            if (candidate->text() == text && candidate->isVisibleTo(&root))
                return candidate;
        return nullptr;
    }

    // Chooses `path` for "Import wellness log" and waits for the file to be read.
    void importChosen(DesktopCompanionView& view, const QString& path)
    {
        int finished = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&view, &DesktopCompanionView::importFinished, [&] { ++finished; });
        answers = {path};
        button(view, QStringLiteral("Import wellness log"))->click();
        EXPECT_TRUE(test::waitUntil([&] { return finished == 1; }));
        QObject::disconnect(counting);
        settle();
    }

    static bool showsText(QWidget& root, const QString& text)
    {
        for (QLabel* label : root.findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(&root))
                return true;
        return false;
    }

    FakePairingStore store;
    FakeSecretClipboard clipboard;
    std::unique_ptr<Tracker> tracker;
    test::RecordingLink* link = nullptr;
    std::unique_ptr<DesktopLink> bridge;
    std::vector<QString> answers;
    int panelsShown = 0;
};

TEST(WellnessRows, MergedNewestFirstWithTheLinkedCopyWinningAndAtMostSixty)
{
    const Calendar calendar(QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates));
    TrackingData data;
    EXPECT_TRUE(wellnessRows(data, calendar).empty());

    WellnessEntry run = entry(QStringLiteral("Run"), test::utcDate(2026, 12, 16, 18, 14));
    run.minutes = 45;
    run.calories = 320;
    WellnessEntry imported = run;
    imported.title = QStringLiteral("Run (old copy)");
    WellnessEntry cafe = entry(QStringLiteral("Café"), test::utcDate(2026, 12, 15, 9), WellnessEntry::Kind::place);
    cafe.latitude = 45.5;
    cafe.longitude = -73.25;
    data.linkedWellness = std::vector<WellnessEntry> {run};
    data.wellness = std::vector<WellnessEntry> {cafe, imported};
    const std::vector<WellnessRow> rows = wellnessRows(data, calendar);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (WellnessRow {run.id, QStringLiteral("Run"), QStringLiteral("Workout · Dec 16, 2026, 6:14 PM"),
                                     QStringLiteral("45 min"), QStringLiteral("320 kcal")}));
    EXPECT_EQ(rows[1].caption, QStringLiteral("Place · Dec 15, 2026, 9:00 AM"));
    EXPECT_FALSE(rows[1].minutes || rows[1].calories);

    std::vector<WellnessEntry> many;
    for (int index = 0; index < 75; ++index)
        many.push_back(entry(QStringLiteral("Meal %1").arg(index), 1000.0 * index, WellnessEntry::Kind::meal));
    data.linkedWellness.reset();
    data.wellness = many;
    const std::vector<WellnessRow> capped = wellnessRows(data, calendar);
    ASSERT_EQ(capped.size(), 60u);
    EXPECT_EQ(capped.front().title, QStringLiteral("Meal 74"));
    EXPECT_EQ(capped.back().title, QStringLiteral("Meal 15"));
}

TEST_F(CompanionPageTest, ExportAndImportOutcomesReachTheStatusLineAndTheList)
{
    auto view = makeView();
    EXPECT_TRUE(showsText(*view, QStringLiteral("No wellness entries imported yet.")));
    EXPECT_TRUE(view->status().isEmpty());

    answers = {dir.file("PLOMVEX-Work.json")};
    button(*view, QStringLiteral("Export work summary"))->click();
    EXPECT_EQ(view->status(), QString::fromUtf8(kWorkSummaryExported));
    EXPECT_TRUE(showsText(*view, QString::fromUtf8(kWorkSummaryExported)));
    EXPECT_TRUE(QFile::exists(dir.file("PLOMVEX-Work.json")));

    // A cancelled panel changes nothing.
    answers = {QString()};
    button(*view, QStringLiteral("Import wellness log"))->click();
    EXPECT_EQ(panelsShown, 2);
    EXPECT_EQ(view->status(), QString::fromUtf8(kWorkSummaryExported));

    // The work summary carries no wellness: refused with its text.
    importChosen(*view, dir.file("PLOMVEX-Work.json"));
    EXPECT_EQ(view->status(), QString::fromUtf8(kNoWellnessInPacket));

    CompanionPacket packet;
    packet.exportedAt = clock.now();
    WellnessEntry swim = entry(QStringLiteral("Swim"), clock.now() - 3600);
    swim.minutes = 30;
    packet.wellness = {swim};
    QFile file(dir.file("wellness.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeCompanionPacket(packet).value());
    file.close();
    importChosen(*view, dir.file("wellness.json"));
    EXPECT_EQ(view->status(), QString::fromUtf8(kWellnessImported));
    ASSERT_EQ(view->rows().size(), 1u);
    EXPECT_TRUE(showsText(*view, QStringLiteral("Swim")));
    EXPECT_TRUE(showsText(*view, QStringLiteral("30 min")));
    EXPECT_FALSE(showsText(*view, QStringLiteral("No wellness entries imported yet.")));
}

// A FIFO chosen as the wellness log never holds the main thread: the click returns at
// once and the page says why the file was refused.
TEST_F(CompanionPageTest, AFifoChosenForImportIsRefusedWithoutBlocking)
{
    auto view = makeView();
    const test::StuckFifo fifo(dir.file("wellness.json"));
    ASSERT_TRUE(fifo.made());
    importChosen(*view, dir.file("wellness.json"));
    EXPECT_EQ(view->status(), QString::fromUtf8(kNotARegularFile));
    EXPECT_TRUE(showsText(*view, QString::fromUtf8(kNotARegularFile)));
    EXPECT_FALSE(tracker->data().wellness);
}

TEST(DesktopLinkContent, CodeShownOnlyWhenAskedAndHeld)
{
    const QByteArray key(32, '\xfb');
    const DesktopLinkContent fresh = desktopLinkContent("Disconnected", false, false, std::nullopt, std::nullopt, false);
    EXPECT_TRUE(fresh.offersCreate);
    EXPECT_EQ(fresh.symbol, QStringLiteral("link.circle"));
    EXPECT_FALSE(fresh.codeText);

    const DesktopLinkContent shown = desktopLinkContent("Connected", true, true, key, std::nullopt, true);
    EXPECT_FALSE(shown.offersCreate);
    EXPECT_EQ(shown.toggleTitle, QStringLiteral("Hide pairing code"));
    EXPECT_EQ(shown.symbol, QStringLiteral("link.circle.fill"));
    ASSERT_TRUE(shown.codeText);
    EXPECT_EQ(shown.codeText->size(), 43);
    EXPECT_FALSE(shown.codeText->contains('=') || shown.codeText->contains('+') || shown.codeText->contains('/'));
    EXPECT_EQ(desktopLinkContent("Connected", true, true, key, std::nullopt, false).toggleTitle,
              QStringLiteral("Show pairing code"));
    EXPECT_FALSE(desktopLinkContent("Waiting for iPhone", false, true, std::nullopt, std::nullopt, true).codeText);
}

// Listening where no discovery service advertises the link (none runs, or it refuses
// this program), the page gives the address and port the phone can be given instead.
TEST(DesktopLinkContent, AnUndiscoverableLinkGivesTheAddressAndPortForThePhone)
{
    const QByteArray key(32, '\x07');
    const QStringList addresses {QStringLiteral("192.168.1.20"), QStringLiteral("2001:db8::5")};
    struct Case {
        const char* name;
        const char* status;
        bool connected;
        bool paired;
        std::optional<std::uint16_t> port;
        bool shown;
    };
    const Case cases[] = {
        {"no Avahi", kLinkUnavailable, false, true, 52731, true},
        {"Avahi refuses", kLinkAccessDenied, false, true, 52731, true},
        {"advertised", kLinkWaiting, false, true, 52731, false},
        {"connected", kLinkConnected, true, true, 52731, false},
        {"not listening", kLinkUnavailable, false, true, std::nullopt, false},
        {"unpaired", kLinkDisconnected, false, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopLinkContent content = desktopLinkContent(QString::fromUtf8(c.status), c.connected, c.paired, key,
                                                              std::nullopt, false, PairingAccess::readable, false,
                                                              c.port, addresses);
        EXPECT_EQ(content.directAddress.has_value(), c.shown);
    }
    EXPECT_EQ(directAddressText(addresses, 52731),
              QStringLiteral("Your iPhone can’t find this computer on its own. Enter this computer’s address and port "
                             "on the iPhone: 192.168.1.20 or 2001:db8::5, port 52731."));
    EXPECT_EQ(directAddressText({}, 52731),
              QStringLiteral("Your iPhone can’t find this computer on its own, and this computer has no network "
                             "address yet. Once it has one, the iPhone can connect to it on port 52731."));
}

// A pairing the keyring keeps locked (or a keyring that is not there) is neither
// unpaired nor paired: the page says why, and offers no new code over the phone's.
TEST(DesktopLinkContent, APairingThatCannotBeReadYetOffersNoNewCode)
{
    struct Case {
        const char* name;
        PairingAccess access;
        std::optional<QString> note;
    };
    const Case cases[] = {
        {"looking up", PairingAccess::lookingUp, std::nullopt},
        {"locked", PairingAccess::locked, QString::fromUtf8(kPairingLocked)},
        {"no keyring", PairingAccess::noKeyring, QString::fromUtf8(kPairingNoKeyring)},
        {"its prompt open for long", PairingAccess::waiting, QString::fromUtf8(kPairingWaitingForKeyring)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopLinkContent content =
            desktopLinkContent("Disconnected", false, false, std::nullopt, std::nullopt, false, c.access);
        EXPECT_FALSE(content.offersCreate);
        EXPECT_TRUE(content.toggleTitle.isEmpty());
        EXPECT_EQ(content.note, c.note);
        // Only a locked keyring can be asked to open.
        EXPECT_EQ(content.offersUnlock, c.access == PairingAccess::locked);
    }
    // While the keyring has yet to answer, no action is offered to press again.
    EXPECT_TRUE(desktopLinkContent("Disconnected", false, false, std::nullopt, std::nullopt, false).actionsEnabled);
    EXPECT_FALSE(desktopLinkContent("Disconnected", false, false, std::nullopt, std::nullopt, false,
                                    PairingAccess::readable, true)
                     .actionsEnabled);
    // While the keyring's prompt is open, what it asks for is the news, over an older note.
    const struct {
        const char* name;
        KeyringAsking asking;
        const char* note;
    } asking[] = {
        {"to unlock", KeyringAsking::toUnlock, kPairingAskingToUnlock},
        {"to save", KeyringAsking::toSave, kPairingAskingToSave},
        {"to remove", KeyringAsking::toRemove, kPairingAskingToRemove},
    };
    for (const auto& c : asking) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desktopLinkContent("Disconnected", false, false, std::nullopt, QString::fromUtf8(kPairingSaveFailed),
                                     false, PairingAccess::readable, true, std::nullopt, {}, c.asking)
                      .note,
                  QString::fromUtf8(c.note));
    }
    // A failure the user just caused is the newer news.
    EXPECT_EQ(desktopLinkContent("Disconnected", false, false, std::nullopt, QStringLiteral("Saved elsewhere"), false,
                                 PairingAccess::locked)
                  .note,
              QStringLiteral("Saved elsewhere"));
}

TEST_F(CompanionPageTest, ALockedKeyringShowsItsNoteAndUnlockAndUnlockingPairs)
{
    store.stored = QByteArray(32, '\x3c');
    store.locked = true;
    bridge->startIfPaired();
    auto view = makeView();
    EXPECT_TRUE(showsText(*view, QString::fromUtf8(kPairingLocked)));
    EXPECT_FALSE(button(*view, QStringLiteral("Create pairing code")));
    EXPECT_FALSE(button(*view, QStringLiteral("Show pairing code")));
    EXPECT_FALSE(button(*view, QStringLiteral("Unpair")));
    EXPECT_TRUE(link->starts.empty());

    // "Unlock" asks the keyring again; pressed while it asks, it is not pressed twice.
    store.holdAnswers = true;
    QPushButton* unlock = button(*view, QStringLiteral("Unlock"));
    ASSERT_TRUE(unlock);
    unlock->click();
    EXPECT_FALSE(unlock->isEnabled());
    unlock->click();
    EXPECT_EQ(store.unlockRequests, 1);
    store.answer(); // the user cancelled the prompt
    EXPECT_TRUE(unlock->isEnabled());
    EXPECT_TRUE(showsText(*view, QString::fromUtf8(kPairingLocked)));

    store.holdAnswers = false;
    store.locked = false;
    store.change();
    settle();
    EXPECT_EQ(link->starts, std::vector<QByteArray> {*store.stored});
    EXPECT_FALSE(showsText(*view, QString::fromUtf8(kPairingLocked)));
    EXPECT_FALSE(button(*view, QStringLiteral("Unlock")));
    EXPECT_TRUE(button(*view, QStringLiteral("Show pairing code")));
}

// The keyring may hold a save or a removal on its unlock prompt: the buttons wait, the
// page keeps working, and the answer shows when it comes.
TEST_F(CompanionPageTest, CreatingAndUnpairingWaitForTheKeyringWithTheButtonsDisabled)
{
    auto view = makeView();
    auto* linkView = view->findChild<DesktopLinkView*>();
    store.holdAnswers = true;
    QPushButton* create = button(*view, QStringLiteral("Create pairing code"));
    ASSERT_TRUE(create);
    create->click();
    EXPECT_FALSE(create->isEnabled());
    EXPECT_FALSE(linkView->showCode());
    create->click();
    EXPECT_EQ(store.saves, 1);
    store.answer();
    settle();
    ASSERT_TRUE(linkView->showCode());
    EXPECT_TRUE(showsText(*view, pairingCodeText(*store.stored)));

    QPushButton* unpair = button(*view, QStringLiteral("Unpair iPhone"));
    ASSERT_TRUE(unpair);
    unpair->click();
    EXPECT_FALSE(linkView->showCode()); // hidden at once
    EXPECT_FALSE(unpair->isEnabled());
    store.answer();
    settle();
    EXPECT_TRUE(button(*view, QStringLiteral("Create pairing code")));
    EXPECT_TRUE(button(*view, QStringLiteral("Create pairing code"))->isEnabled());

    // A code saved while the page is away is not shown on the way back.
    create = button(*view, QStringLiteral("Create pairing code"));
    create->click();
    view->hide();
    store.answer();
    view->show();
    settle();
    EXPECT_TRUE(bridge->paired());
    EXPECT_FALSE(linkView->showCode());
}

TEST_F(CompanionPageTest, PairingFromThePageShowsCopiesAndHidesTheCode)
{
    auto view = makeView();
    auto* linkView = view->findChild<DesktopLinkView*>();
    ASSERT_NE(linkView, nullptr);
    EXPECT_TRUE(showsText(*view, QStringLiteral("Disconnected")));

    store.failSave = true;
    button(*view, QStringLiteral("Create pairing code"))->click();
    EXPECT_FALSE(linkView->showCode());
    EXPECT_TRUE(showsText(*view, QString::fromUtf8(kPairingSaveFailed)));
    EXPECT_EQ(button(*view, QStringLiteral("Copy")), nullptr);

    store.failSave = false;
    button(*view, QStringLiteral("Create pairing code"))->click();
    ASSERT_TRUE(linkView->showCode());
    const QString code = pairingCodeText(*store.stored);
    EXPECT_TRUE(showsText(*view, code));
    EXPECT_TRUE(showsText(*view, QStringLiteral("Paste this private code into PLOMVEX on your iPhone.")));
    button(*view, QStringLiteral("Copy"))->click();
    EXPECT_EQ(clipboard.copied, QStringList {code});
    EXPECT_EQ(code.size(), 43);

    // Leaving the page hides the code; coming back keeps it hidden.
    view->hide();
    view->show();
    EXPECT_FALSE(linkView->showCode());
    EXPECT_FALSE(showsText(*view, code));

    // A failed removal hides the code, keeps the pairing and says why.
    button(*view, QStringLiteral("Show pairing code"))->click();
    store.failRemove = true;
    button(*view, QStringLiteral("Unpair iPhone"))->click();
    EXPECT_FALSE(linkView->showCode());
    EXPECT_NE(button(*view, QStringLiteral("Show pairing code")), nullptr);
    EXPECT_TRUE(showsText(*view, QString::fromUtf8(kPairingRemoveFailed)));

    link->setConnected(true);
    EXPECT_TRUE(showsText(*view, QStringLiteral("Connected")));
}

} // namespace
} // namespace plomvex
