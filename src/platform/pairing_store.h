#pragma once

#include <QByteArray>

#include <functional>

namespace plomvex {

// Where the phone link's pairing code is kept (the user's secret store). Main thread.
// Looking the code up never blocks: the store may have to be unlocked first, which can
// take the user as long as they like, so the answer comes later on the main thread.
// Saving and removing are the user's own acts and block briefly.
class PairingStore {
public:
    enum class RemoveResult { removed, notFound, failed };

    struct Lookup {
        enum class State {
            found,     // `code` holds the stored bytes
            none,      // the store holds no pairing
            locked,    // a pairing is there but its store stays locked (or unlocking was cancelled)
            noStore,   // no secret store answers, so whether one is there is not known
        };
        State state = State::none;
        QByteArray code;
    };
    using LookedUp = std::function<void(const Lookup& lookup)>;

    virtual ~PairingStore() = default;
    virtual void lookUp(LookedUp done) = 0;
    // Replaces the stored item; false when it could not be saved.
    virtual bool save(const QByteArray& code) = 0;
    virtual RemoveResult remove() = 0;

    // Run on the main thread when a lookup could now answer otherwise: the store was
    // unlocked, or a secret store started.
    std::function<void()> onChanged;
};

} // namespace plomvex
