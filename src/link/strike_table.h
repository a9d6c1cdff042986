#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <list>

namespace plomvex {

// Strikes against where connections come from (addresses, or networks), each key's
// counted within a window from its first strike. At most `capacity` keys are kept: a new
// one over it makes the table forget the key struck longest ago, one at a time, so a
// host that keeps minting addresses pushes out only keys nobody is striking any more and
// never lifts a penalty that is still being earned.
class StrikeTable {
public:
    StrikeTable(std::size_t capacity, int strikesForPenalty, double windowSeconds);

    void strike(const QString& key, double now);
    // `strikesForPenalty` or more strikes within the current window.
    bool penalised(const QString& key, double now) const;
    int strikes(const QString& key, double now) const;
    void forget(const QString& key);
    std::size_t size() const { return order_.size(); }

private:
    struct Entry {
        QString key;
        int count = 0;
        double since = 0; // the window's start
    };

    std::size_t capacity_;
    int strikesForPenalty_;
    double windowSeconds_;
    std::list<Entry> order_; // struck longest ago first
    QHash<QString, std::list<Entry>::iterator> index_;
};

} // namespace plomvex
