#include "link/strike_table.h"

namespace plomvex {

StrikeTable::StrikeTable(std::size_t capacity, int strikesForPenalty, double windowSeconds)
    : capacity_(capacity), strikesForPenalty_(strikesForPenalty), windowSeconds_(windowSeconds)
{
}

void StrikeTable::strike(const QString& key, double now)
{
    auto found = index_.find(key);
    if (found == index_.end()) {
        if (order_.size() >= capacity_ && !order_.empty()) {
            index_.remove(order_.front().key);
            order_.pop_front();
        }
        order_.push_back({key, 0, now});
        found = index_.insert(key, std::prev(order_.end()));
    } else {
        // The most recently struck goes last.
        order_.splice(order_.end(), order_, *found);
    }
    Entry& entry = **found;
    if (now - entry.since > windowSeconds_)
        entry = {key, 0, now};
    ++entry.count;
}

int StrikeTable::strikes(const QString& key, double now) const
{
    const auto found = index_.constFind(key);
    if (found == index_.constEnd() || now - (*found)->since > windowSeconds_)
        return 0;
    return (*found)->count;
}

bool StrikeTable::penalised(const QString& key, double now) const
{
    return strikes(key, now) >= strikesForPenalty_;
}

void StrikeTable::forget(const QString& key)
{
    const auto found = index_.find(key);
    if (found == index_.end())
        return;
    order_.erase(*found);
    index_.erase(found);
}

} // namespace plomvex
