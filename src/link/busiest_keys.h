#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace plomvex {

// How many of something each key holds (handshakes per address, say), kept so that the
// key holding the most, one of them at random when several hold as many, is found at
// once however many keys there are: each count has its own bucket of keys, and a count
// changes by one at a time.
class BusiestKeys {
public:
    // A uniformly random index below n (n > 0).
    using Pick = std::function<std::size_t(std::size_t n)>;

    void add(const QString& key);
    // One fewer for `key`; a key that holds none is forgotten.
    void remove(const QString& key);
    std::size_t count(const QString& key) const;
    bool empty() const { return entries_.isEmpty(); }
    std::size_t keys() const { return std::size_t(entries_.size()); }
    // One of the keys holding the most, at random; `besides` is left out when it holds
    // just one (the newcomer itself, which is never the one to give way). Nothing when no
    // other key is left.
    std::optional<QString> busiest(const Pick& pick, const QString& besides = {}) const;

private:
    struct Entry {
        std::size_t count = 0;
        std::size_t slot = 0; // where it is in its count's bucket
    };

    void place(const QString& key, Entry& entry, std::size_t count);
    void unplace(const Entry& entry);

    QHash<QString, Entry> entries_;
    std::vector<std::vector<QString>> buckets_; // by count; buckets_[0] stays empty
    std::size_t most_ = 0;
};

} // namespace plomvex
