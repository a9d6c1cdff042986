#pragma once

#include "platform/pairing_store.h"

#include <QDBusConnection>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace plomvex {

class OwnedPool;
class QtDelayedCalls;
namespace secret_service {
class CallPhase;
}

// The pairing code in the desktop's Secret Service (GNOME Keyring, KWallet) through
// libsecret: one item with the attributes service "com.plomvex.local-clock" and account
// "pairing-v1", holding the 32 raw bytes. Every call runs on the one thread of a pool of
// the store's own, one after another, so an unlock prompt (which the keyring may raise for
// a lookup, a save or a removal) never holds the program's window.
// The keyring's prompts (to unlock, or to make a new keyring where there is none yet) are
// the user's: the store never dismisses one, nor cancels a call that waits on one (GNOME
// Keyring 42 aborts when a prompt is dismissed while it waits for the password, ending
// every program's keyring session). Each call opens a service of its own through which
// the store sees each prompt open and how it was answered: `onAsking` says the keyring is
// asking meanwhile. Once a prompt is open its call waits however long the user takes;
// waiting ends only when the user answers it, when the keyring leaves the bus (the call
// answers as if no keyring were there) or when the store stops (the call is left behind;
// the keyring copes with a client that goes, its prompt still up). Every step is
// cancelled (a query) or left (a step that may prompt) once it has taken `kQueryBoundMs`
// without the keyring raising a prompt: a hung keyring answers as no keyring. A save or a
// removal is answered when its prompt is: saved or removed, or cancelled when the user
// cancelled the prompt. A lookup not answered within the call bound (`kCallBoundSeconds`,
// a prompt the user leaves open) is answered then as still waiting for the keyring; what
// it would have done after the prompt is not done, and once the keyring is free again
// `onChanged` runs, so the caller looks again. A lookup asks a locked keyring to unlock
// once per run, counted only once it really asked; `askToUnlock` asks again. The keyring
// is followed on `bus`: when it starts or a collection changes (is unlocked), `onChanged`
// runs. The pool stops with the program's other work at quit.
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

    // The longest a lookup goes unanswered, an unlock prompt the user leaves open
    // included; a save or a removal whose prompt is open waits on past it for the user.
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
    static SaveResult saveNow(const QByteArray& code, Cancel* cancel = nullptr);
    static RemoveResult removeNow(Cancel* cancel = nullptr);

private slots:
    void keyringChanged();
    void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    struct Shared;
    // A call not answered yet, on the main thread: its bound's timer, what it answers
    // at the bound, how far the worker got (shared with it), and whether it waits for
    // the user past the bound while the keyring asks them.
    struct Pending {
        std::uint64_t bound = 0;
        std::function<void()> overdue;
        std::shared_ptr<secret_service::CallPhase> phase;
        bool waitsForPrompts = false;
    };
    // Runs `job` on the worker; `job` gives the answer, which runs on the main thread while
    // the store lives, unless `overdue` ran at the call bound instead.
    void run(std::function<std::function<void()>(Shared& shared, Cancel& cancel)> job, std::function<void()> overdue,
             bool waitsForPrompts);
    void answered(std::uint64_t call, const std::function<void()>& answer);
    std::uint64_t scheduleBound(std::uint64_t call);
    void reachedBound(std::uint64_t call);
    void setAsking(bool asking);
    void lookUpAsking(bool always, LookedUp done);

    QDBusConnection bus_;
    std::shared_ptr<Shared> shared_;
    std::chrono::milliseconds callBound_ {std::chrono::seconds(kCallBoundSeconds)};
    std::unique_ptr<QtDelayedCalls> bounds_;
    std::unordered_map<std::uint64_t, Pending> pending_;
    std::uint64_t calls_ = 0;
    bool asking_ = false; // a prompt of the call in flight is open
    // Last: stopped (and waited for) before what its jobs use goes.
    std::unique_ptr<OwnedPool> pool_;
};

} // namespace plomvex
