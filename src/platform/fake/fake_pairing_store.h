#pragma once

#include "platform/pairing_store.h"

namespace plomvex {

// A pairing store in memory; each call can be made to fail.
class FakePairingStore final : public PairingStore {
public:
    std::optional<QByteArray> stored;
    bool failSave = false;
    bool failRemove = false;
    int saves = 0;

    std::optional<QByteArray> read() override { return stored; }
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
};

} // namespace plomvex
