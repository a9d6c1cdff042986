#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace plomvex {

// The browser blocker's settings; also the `preferences` object of the lease file.
// All six fields are required when stored.
struct FocusBlockerPreferences {
    bool enabled = false;
    bool adult = false;
    bool youtube = false;
    bool tiktok = false;
    bool social = false;
    std::vector<QString> customDomains; // in stored order; order matters for equality

    bool operator==(const FocusBlockerPreferences&) const = default;
};

// The stored preferences, or every switch off and no domains when none are stored.
FocusBlockerPreferences effectiveFocusBlockerPreferences(
    const std::optional<FocusBlockerPreferences>& stored);

} // namespace plomvex
