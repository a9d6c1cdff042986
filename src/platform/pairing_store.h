#pragma once

#include <QByteArray>

#include <optional>

namespace plomvex {

// Where the phone link's pairing code is kept (the user's secret store). Calls block
// briefly and run on the main thread.
class PairingStore {
public:
    enum class RemoveResult { removed, notFound, failed };

    virtual ~PairingStore() = default;
    // The stored bytes, or nothing when there is no item or no store.
    virtual std::optional<QByteArray> read() = 0;
    // Replaces the stored item; false when it could not be saved.
    virtual bool save(const QByteArray& code) = 0;
    virtual RemoveResult remove() = 0;
};

} // namespace plomvex
