#pragma once

#include <QByteArray>

#include <functional>

namespace plomvex {

// Where the phone link's pairing code is kept (the user's secret store). Main thread.
// Nothing here blocks: the store may have to be unlocked first, which can take the user
// as long as they like, so every answer comes later on the main thread.
class PairingStore {
public:
    // `cancelled`: the user cancelled the keyring's prompt the call waited on.
    enum class SaveResult { saved, failed, cancelled };
    enum class RemoveResult { removed, notFound, failed, cancelled };

    struct Lookup {
        enum class State {
            found,     // `code` holds the stored bytes
            none,      // the store holds no pairing
            locked,    // a pairing is there but its store stays locked (or unlocking was cancelled)
            noStore,   // no secret store answers, so whether one is there is not known
            waiting,   // the store's unlock prompt is still open; `onChanged` runs once it is answered
        };
        State state = State::none;
        QByteArray code;
    };
    using LookedUp = std::function<void(const Lookup& lookup)>;
    using Saved = std::function<void(SaveResult result)>;
    using Removed = std::function<void(RemoveResult result)>;

    virtual ~PairingStore() = default;
    // Reads the pairing; a locked store is asked to unlock once per run at most.
    virtual void lookUp(LookedUp done) = 0;
    // Reads the pairing, asking a locked store to unlock whether or not it was asked before.
    virtual void askToUnlock(LookedUp done) = 0;
    // Replaces the stored item. A save or a removal waiting on the keyring's prompt is
    // answered once the user answers it, however late.
    virtual void save(const QByteArray& code, Saved done) = 0;
    virtual void remove(Removed done) = 0;

    // Run on the main thread when a lookup could now answer otherwise: the store was
    // unlocked, or a secret store started.
    std::function<void()> onChanged;
    // Run on the main thread when the keyring's prompt for a call opens (true: the keyring
    // is asking the user, to unlock or to make a new keyring) and when it is answered or
    // no longer waited for (false).
    std::function<void(bool asking)> onAsking;
};

} // namespace plomvex
