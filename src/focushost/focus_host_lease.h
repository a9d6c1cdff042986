#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plomvex::focushost {

// One preference as the host passes it on: a switch or a list of domains. The host
// knows no preference names; it only keeps the two shapes the application writes.
using Value = std::variant<bool, std::vector<std::string>>;

// Keyed by name; the ordered map gives the sorted keys the browser receives.
using Preferences = std::map<std::string, Value>;

// The host's reading of "focus-blocker.json".
struct Lease {
    std::int32_t pid = 0;
    double expiresAt = 0; // seconds on CLOCK_MONOTONIC
    Preferences preferences;
};

// Decodes the lease file's text; nothing when it is not a lease (malformed JSON, a
// missing or mistyped key, a preference that is neither a boolean nor a list of strings).
// Keys other than "pid", "expiresAt" and "preferences" are ignored.
std::optional<Lease> decodeLease(std::string_view text);

// True when a process with that id exists (the null signal can be sent to it).
using ProcessProbe = std::function<bool(std::int32_t pid)>;
bool processExists(std::int32_t pid);

// The preferences in force: the lease's when its text decodes, its writer is a real,
// living process and it has not expired at `uptimeNow`; otherwise none (empty).
// `leaseText` is absent when the file could not be read.
Preferences preferencesInForce(const std::optional<std::string>& leaseText, double uptimeNow,
                               const ProcessProbe& isAlive);

} // namespace plomvex::focushost
