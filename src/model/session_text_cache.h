#pragma once

#include "model/tracking_data.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plomvex {

class SessionPieces;

// The texts of completed sessions, kept by whoever saves the same record again and again:
// a long history barely changes between two saves, and encoding it is most of a save's
// cost. Each text is tied to the session value it was made from and holds that value
// (`SharedList::share`), so it is used again only for that very value, never for an
// edited copy or for a new session that happens to reuse an address.
class SessionTextCache {
public:
    std::size_t size() const { return entries_.size(); }
    // How many texts the last encoding took from the cache and how many it made.
    std::size_t reusedLastTime() const { return reused_; }
    std::size_t encodedLastTime() const { return encoded_; }

private:
    friend class SessionPieces;
    struct Entry {
        std::shared_ptr<const Session> session;
        std::size_t at = 0; // the session's text in `text_`
        std::size_t size = 0;
    };
    std::vector<Entry> entries_; // in the order of the list last encoded
    // The texts of the entries in their order, joined with commas as the list is written:
    // a save whose history is unchanged writes it in one piece.
    std::string text_;
    std::size_t reused_ = 0;
    std::size_t encoded_ = 0;
};

// A record's text in pieces that, written one after another, are byte for byte the text
// `encodeTrackingData(data)` gives. The session pieces point into the cache they came
// from: use them before that cache encodes or prepares again.
class EncodedPieces {
public:
    std::vector<std::string_view> pieces() const;
    std::string joined() const;
    std::size_t size() const;

private:
    friend class SessionPieces;
    std::string outer_;        // the record without its sessions' texts
    std::size_t sessionsAt_ = 0; // where in `outer_` they go (just after the list's '[')
    std::string_view sessions_;  // their joined text, in the cache
};

} // namespace plomvex
