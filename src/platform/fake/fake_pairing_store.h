#pragma once

#include "platform/pairing_store.h"

#include <QList>

#include <optional>

namespace plomvex {

// A pairing store in memory; each call can be made to fail, the store can be locked or
// missing, and lookups can be held until `answer()`.
class FakePairingStore final : public PairingStore {
public:
    std::optional<QByteArray> stored;
    bool failSave = false;
    bool failRemove = false;
    bool locked = false;
    bool missing = false;
    bool holdAnswers = false;
    int saves = 0;
    int lookups = 0;

    void lookUp(LookedUp done) override
    {
        ++lookups;
        held_.append(std::move(done));
        if (!holdAnswers)
            answer();
    }
    // Answers the held lookups with what the store holds now.
    void answer()
    {
        while (!held_.isEmpty()) {
            Lookup lookup;
            if (missing)
                lookup.state = Lookup::State::noStore;
            else if (!stored)
                lookup.state = Lookup::State::none;
            else if (locked)
                lookup.state = Lookup::State::locked;
            else
                lookup = {Lookup::State::found, *stored};
            held_.takeFirst()(lookup);
        }
    }
    int heldLookups() const { return int(held_.size()); }
    // The store was unlocked or appeared.
    void change()
    {
        if (onChanged)
            onChanged();
    }

    bool save(const QByteArray& code) override
    {
        ++saves;
        if (failSave)
            return false;
        stored = code;
        return true;
    }
    RemoveResult remove() override
    {
        if (failRemove)
            return RemoveResult::failed;
        if (!stored)
            return RemoveResult::notFound;
        stored.reset();
        return RemoveResult::removed;
    }

private:
    QList<LookedUp> held_;
};

} // namespace plomvex
