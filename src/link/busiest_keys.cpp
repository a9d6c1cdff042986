#include "link/busiest_keys.h"

namespace plomvex {

void BusiestKeys::place(const QString& key, Entry& entry, std::size_t count)
{
    if (buckets_.size() <= count)
        buckets_.resize(count + 1);
    entry.count = count;
    entry.slot = buckets_[count].size();
    buckets_[count].push_back(key);
    most_ = std::max(most_, count);
}

void BusiestKeys::unplace(const Entry& entry)
{
    std::vector<QString>& bucket = buckets_[entry.count];
    // The last key of the bucket fills the gap, so leaving costs the same in any bucket.
    if (entry.slot + 1 != bucket.size()) {
        bucket[entry.slot] = std::move(bucket.back());
        entries_[bucket[entry.slot]].slot = entry.slot;
    }
    bucket.pop_back();
}

void BusiestKeys::add(const QString& key)
{
    Entry& entry = entries_[key];
    if (entry.count > 0)
        unplace(entry);
    place(key, entry, entry.count + 1);
}

void BusiestKeys::remove(const QString& key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return;
    const Entry was = *found;
    unplace(was);
    // Counts move by one: with the busiest bucket emptied, the next below holds this key.
    if (was.count == most_ && buckets_[most_].empty())
        --most_;
    if (was.count == 1) {
        entries_.erase(entries_.find(key));
        return;
    }
    place(key, entries_[key], was.count - 1);
}

std::size_t BusiestKeys::count(const QString& key) const
{
    return entries_.value(key).count;
}

std::optional<QString> BusiestKeys::busiest(const Pick& pick, const QString& besides) const
{
    if (most_ == 0)
        return std::nullopt;
    const std::vector<QString>& bucket = buckets_[most_];
    std::optional<std::size_t> skipped;
    if (most_ == 1 && !besides.isNull()) {
        if (const auto found = entries_.constFind(besides); found != entries_.cend() && found->count == 1)
            skipped = found->slot;
    }
    const std::size_t choices = bucket.size() - (skipped ? 1 : 0);
    if (choices == 0)
        return std::nullopt;
    std::size_t index = pick(choices) % choices;
    if (skipped && index >= *skipped)
        ++index;
    return bucket[index];
}

} // namespace plomvex
