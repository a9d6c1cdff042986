#pragma once

#include "app/program_fixture.h"

#include "link/phone_peer_runner.h"
#include "platform/dbus_mock_bus.h"
#include "platform/mock_prompter.h"
#include "platform/linux/keyring/secret_service_pairing_store.h"
#include "platform/private_secret_service.h"

#include <QElapsedTimer>

#include <functional>

namespace plomvex {

// The running program's phone link, reached on loopback by the independent phone (Python,
// tests/link/phone_peer.py) with the pairing code the program finds in a Secret Service
// of its own: GNOME Keyring on a private bus, its keyrings in the test's folder.
class LinkProgramTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ok());
        QDir().mkpath(dir.file("runtime"));
        ASSERT_TRUE(keyring.start(bus.address(), bus.connection(), dir.path()));
        // The code is stored as the program will find it (libsecret talks to this process's session bus).
        previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        for (int i = 0; i < code.size(); ++i)
            code[i] = char(i * 37 + 11);
        ASSERT_EQ(SecretServicePairingStore::saveNow(code), PairingStore::SaveResult::saved);

        sessionBus = bus.address();
        onDefaultDataFile = true;
        dataFile = dir.file("data/PLOMVEX/tracking.json");
        QDir().mkpath(dir.file("data/PLOMVEX"));
        extraEnvironment[QStringLiteral("HOME")] = dir.path();
        extraEnvironment[QStringLiteral("PLOMVEX_LINK_PORT")] = QString::number(port);
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        qputenv("DBUS_SESSION_BUS_ADDRESS", previousBus);
    }

    // A set-up record with check-ins off and one item, `deck`, for the phone to clock in to.
    TrackingData linkData()
    {
        TrackingData data;
        data.onboarded = true;
        data.presetsInstalled = true;
        data.preferences = AccountabilityPreferences {};
        data.preferences->checkIns = false;
        deck = test::addItem(data, "Deck", WorkGroup::quarnel);
        return data;
    }

    // The phone's clock-in (or another of its scenarios), tried again while nothing
    // listens for it yet.
    QString clockInOnceListening(const QString& scenario = QStringLiteral("clock-in"))
    {
        QString answer;
        QElapsedTimer waited;
        waited.start();
        do {
            answer = test::runPhonePeer(port, code, scenario);
        } while (answer.contains(QStringLiteral("ConnectionRefused")) && waited.elapsed() < kProgramTimeoutMs);
        return answer;
    }

    // Starts the program and has the phone clock in to `deck` at the current revision.
    // The link comes up right after launch, so the phone tries again until it listens.
    std::unique_ptr<QProcess> startAndClockInFromPhone()
    {
        std::unique_ptr<QProcess> program = start();
        EXPECT_TRUE(waitUntil([&] { return listening(); }, kProgramTimeoutMs));
        const QString answer = clockInOnceListening();
        EXPECT_EQ(answer, QStringLiteral("ok")) << answer.toStdString();
        const std::optional<TrackingData> saved = readData();
        EXPECT_TRUE(saved && saved->active && saved->active->itemID == deck.id);
        return program;
    }

    // Starts the program on a locked keyring whose unlock prompt, raised by the program's
    // first lookup, stays open (nobody types); with `callBoundMs`, the program's keyring
    // calls go unanswered that long at most, and the prompt has been open past it. Nothing
    // when the prompt did not come.
    std::unique_ptr<QProcess> startWithUnlockPromptOpen(int callBoundMs)
    {
        // A prompt an earlier run left open goes with the prompter that shows it, as when
        // the user closes it.
        if (bus.connection().interface()->isServiceRegistered(test::MockPrompter::kName).value()
            && !bus.stopMock(test::MockPrompter::kName))
            return nullptr;
        if (!test::MockPrompter::start(bus, true))
            return nullptr;
        if (!keyring.lock(bus.connection()))
            return nullptr;
        if (callBoundMs > 0)
            extraEnvironment[QStringLiteral("PLOMVEX_KEYRING_CALL_BOUND_MS")] = QString::number(callBoundMs);
        else
            extraEnvironment.erase(QStringLiteral("PLOMVEX_KEYRING_CALL_BOUND_MS"));
        std::unique_ptr<QProcess> program = start();
        if (!waitUntil([&] { return test::MockPrompter::prompts(bus) > 0 && catchesSigterm(*program); },
                       kProgramTimeoutMs))
            return nullptr;
        waitUntil([] { return false; }, 300 + 2 * callBoundMs);
        return program;
    }

    // The program started with the unlock prompt open, and again with the prompt open past
    // a short call bound, is asked to quit by `quit`: each time it ends within a second,
    // status 0, and GNOME Keyring still runs and answers 2 s later.
    void quitWithUnlockPromptOpen(const std::function<void(QProcess& program)>& quit)
    {
        struct Case {
            const char* name;
            int callBoundMs; // 0: the program's own
        };
        const Case cases[] = {
            {"while the call waits", 0},
            {"past the call bound", 500},
        };
        writeData(linkData());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<QProcess> program = startWithUnlockPromptOpen(c.callBoundMs);
            ASSERT_TRUE(program);
            QElapsedTimer took;
            took.start();
            quit(*program);
            ASSERT_TRUE(finishes(*program));
            EXPECT_LT(took.elapsed(), kQuitLimitMs);
            EXPECT_EQ(program->exitCode(), 0);
            waitUntil([] { return false; }, 2000);
            EXPECT_TRUE(keyring.runsAndAnswers(bus.connection()));
        }
    }

    test::MockBus bus;
    test::PrivateSecretService keyring;
    QByteArray previousBus;
    QByteArray code = QByteArray(32, '\0');
    std::uint16_t port = test::freePort();
    WorkItem deck;
};

} // namespace plomvex
