#pragma once

#include "platform/pairing_store.h"

#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class QThreadPool;

namespace plomvex {

// The pairing code in the desktop's Secret Service (GNOME Keyring, KWallet) through
// libsecret: one item with the attributes service "com.plomvex.local-clock" and account
// "pairing-v1", holding the 32 raw bytes. Every call runs on the one thread of a
// QThreadPool of the store's own, one after another, so an unlock prompt (which the
// keyring may raise for a lookup, a save or a removal) never holds the program's window.
// A call in flight is cancelled when the keyring leaves the bus, when it has taken
// `kCallBoundSeconds`, when one of its steps that raises no prompt (reaching the keyring,
// searching, reading, deleting) has taken `kQueryBoundMs`, and when the store goes away.
// A lookup asks a locked keyring to unlock once per run, counted only once it really
// asked; `askToUnlock` asks again. The keyring is followed on `bus`: when it starts or a
// collection changes (is unlocked), `onChanged` runs; when the name changes hands (the
// keyring restarted), libsecret's shared connection, bound to the old daemon, is dropped
// before the next call.
class SecretServicePairingStore final : public QObject, public PairingStore {
    Q_OBJECT
public:
    explicit SecretServicePairingStore(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    // Drops the calls not yet made, cancels the one in flight (dismissing its prompt) and
    // waits for it at most `kStopWaitMs`: an unlock prompt still open, or a keyring that
    // does not answer, never holds quitting.
    ~SecretServicePairingStore() override;

    void lookUp(LookedUp done) override;
    void askToUnlock(LookedUp done) override;
    void save(const QByteArray& code, Saved done) override;
    void remove(Removed done) override;

    static constexpr int kStopWaitMs = 300;
    // The longest any one call may take, an unlock prompt the user leaves open included;
    // then it is cancelled and answers as if no keyring were there.
    static constexpr int kCallBoundSeconds = 300;
    // The longest one step that raises no prompt may take. A keyring on the same machine
    // answers these in milliseconds; one that does not within this is hung (stopped,
    // swapped out, deadlocked), and the call answers as if no keyring were there rather
    // than leaving the page looking up for D-Bus's own 25 s. Long enough for the keyring
    // to be started on demand at login; a keyring that appears later is looked at again.
    static constexpr int kQueryBoundMs = 2000;

    // The calls themselves, blocking: for the worker (and tests). `askedToUnlock` is set
    // when the lookup raised an unlock request.
    struct Cancel;
    static Lookup lookUpNow(bool mayAskToUnlock, Cancel* cancel = nullptr, bool* askedToUnlock = nullptr);
    static bool saveNow(const QByteArray& code, Cancel* cancel = nullptr);
    static RemoveResult removeNow(Cancel* cancel = nullptr);

private slots:
    void keyringChanged();
    void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    struct Shared;
    // Runs `job` on the worker; `job` hands its answer to `deliver`, which runs on the
    // main thread while the store lives.
    void run(std::function<void(Shared& shared, Cancel& cancel)> job);
    void lookUpAsking(bool always, LookedUp done);

    QDBusConnection bus_;
    std::shared_ptr<Shared> shared_;
    QThreadPool* pool_;
    std::uint64_t calls_ = 0;
};

} // namespace plomvex
