#pragma once

#include "platform/pairing_store.h"

#include <QDBusConnection>
#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace plomvex {

class OwnedPool;
class QtDelayedCalls;

// The pairing code in the desktop's Secret Service (GNOME Keyring, KWallet) through
// libsecret: one item with the attributes service "com.plomvex.local-clock" and account
// "pairing-v1", holding the 32 raw bytes. Every call runs on the one thread of a pool of
// the store's own, one after another, so an unlock prompt (which the keyring may raise for
// a lookup, a save or a removal) never holds the program's window.
// The keyring's unlock prompt is the user's: the store never dismisses it, nor cancels a
// call that waits on one (GNOME Keyring 42 aborts when a prompt is dismissed while it
// waits for the password, ending every program's keyring session). Waiting on a prompt
// ends only when the user answers it, when the keyring leaves the bus (the call answers as
// if no keyring were there) or when the store stops (the call is left behind; the keyring
// copes with a client that goes, its prompt still up). A step that raises no prompt
// (reaching the keyring, searching, reading, deleting) is cancelled once it has taken
// `kQueryBoundMs`. A call not answered within the call bound (`kCallBoundSeconds`, a
// prompt the user leaves open) is answered then as still waiting for the keyring (a
// lookup), or as failed (a save, a removal); what it would have done after the prompt is
// not done, and once the keyring is free again `onChanged` runs, so the caller looks again.
// A lookup asks a locked keyring to unlock once per run, counted only once it really
// asked; `askToUnlock` asks again. The keyring is followed on `bus`: when it starts or a
// collection changes (is unlocked), `onChanged` runs; when the name changes hands (the
// keyring restarted), libsecret's shared connection, bound to the old daemon, is dropped
// before the next call. The pool stops with the program's other work at quit.
class SecretServicePairingStore final : public QObject, public PairingStore {
    Q_OBJECT
public:
    explicit SecretServicePairingStore(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    // Drops the calls not yet made and ends the wait of the one in flight, leaving its
    // prompt open: an unlock prompt still open, or a keyring that does not answer, never
    // holds quitting.
    ~SecretServicePairingStore() override;

    void lookUp(LookedUp done) override;
    void askToUnlock(LookedUp done) override;
    void save(const QByteArray& code, Saved done) override;
    void remove(Removed done) override;

    // The longest a call goes unanswered, an unlock prompt the user leaves open included.
    static constexpr int kCallBoundSeconds = 300;
    // Another call bound, for the calls made from now on (to try a prompt left open).
    void setCallBound(std::chrono::milliseconds bound) { callBound_ = bound; }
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
    // A call not answered yet, on the main thread: its bound's timer, what it answers
    // at the bound, and how far the worker got (shared with it).
    struct Pending {
        std::uint64_t bound = 0;
        std::function<void()> overdue;
        std::shared_ptr<std::atomic<int>> phase;
    };
    // Runs `job` on the worker; `job` gives the answer, which runs on the main thread while
    // the store lives, unless `overdue` ran at the call bound instead.
    void run(std::function<std::function<void()>(Shared& shared, Cancel& cancel)> job, std::function<void()> overdue);
    void answered(std::uint64_t call, const std::function<void()>& answer);
    void reachedBound(std::uint64_t call);
    void lookUpAsking(bool always, LookedUp done);

    QDBusConnection bus_;
    std::shared_ptr<Shared> shared_;
    std::chrono::milliseconds callBound_ {std::chrono::seconds(kCallBoundSeconds)};
    std::unique_ptr<QtDelayedCalls> bounds_;
    std::unordered_map<std::uint64_t, Pending> pending_;
    std::uint64_t calls_ = 0;
    // Last: stopped (and waited for) before what its jobs use goes.
    std::unique_ptr<OwnedPool> pool_;
};

} // namespace plomvex
