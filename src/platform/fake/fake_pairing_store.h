#pragma once

#include "platform/pairing_store.h"

#include <QList>

#include <optional>

namespace plomvex {

// A pairing store in memory; each call can be made to fail or be cancelled at the
// keyring's prompt, the store can be locked or missing, and answers can be held until
// `answer()`, as a keyring whose prompt is still open (`ask` says it is asking).
class FakePairingStore final : public PairingStore {
public:
    std::optional<QByteArray> stored;
    bool failSave = false;
    bool failRemove = false;
    bool cancelSave = false;   // the user cancels the keyring's prompt of a save
    bool cancelRemove = false; // ... of a removal
    bool locked = false;
    bool missing = false;
    bool holdAnswers = false;
    int saves = 0;
    int removes = 0;
    int lookups = 0;
    int unlockRequests = 0;

    void lookUp(LookedUp done) override
    {
        ++lookups;
        held_.append([this, done = std::move(done)] { done(current()); });
        if (!holdAnswers)
            answer();
    }
    void askToUnlock(LookedUp done) override
    {
        ++unlockRequests;
        held_.append([this, done = std::move(done)] { done(current()); });
        if (!holdAnswers)
            answer();
    }
    void save(const QByteArray& code, Saved done) override
    {
        ++saves;
        held_.append([this, code, done = std::move(done)] {
            if (cancelSave)
                return done(SaveResult::cancelled);
            if (failSave)
                return done(SaveResult::failed);
            stored = code;
            done(SaveResult::saved);
        });
        if (!holdAnswers)
            answer();
    }
    void remove(Removed done) override
    {
        ++removes;
        held_.append([this, done = std::move(done)] {
            if (cancelRemove)
                return done(RemoveResult::cancelled);
            if (failRemove)
                return done(RemoveResult::failed);
            if (!stored)
                return done(RemoveResult::notFound);
            stored.reset();
            done(RemoveResult::removed);
        });
        if (!holdAnswers)
            answer();
    }

    // Answers the calls held now, in order, with what the store holds now; a call made
    // from an answer waits for the next `answer` while answers are held.
    void answer()
    {
        for (qsizetype count = held_.size(); count > 0 && !held_.isEmpty(); --count)
            held_.takeFirst()();
        if (!holdAnswers && !held_.isEmpty())
            answer();
    }
    int heldLookups() const { return int(held_.size()); }
    int held() const { return int(held_.size()); }
    // The keyring's prompt opens (true) or is answered (false).
    void ask(bool asking)
    {
        if (onAsking)
            onAsking(asking);
    }
    // The store was unlocked or appeared.
    void change()
    {
        if (onChanged)
            onChanged();
    }

private:
    Lookup current() const
    {
        if (missing)
            return {Lookup::State::noStore, {}};
        if (!stored)
            return {Lookup::State::none, {}};
        if (locked)
            return {Lookup::State::locked, {}};
        return {Lookup::State::found, *stored};
    }

    QList<std::function<void()>> held_;
};

} // namespace plomvex
