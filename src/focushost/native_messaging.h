#pragma once

#include "focushost/focus_host_lease.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace plomvex::focushost {

// The body of one message: compact JSON with the keys sorted; "{}" for no preferences.
// Nothing when the preferences cannot be encoded.
std::optional<std::string> encodeBody(const Preferences& preferences);

// The 4-byte header of a native-messaging frame: the body's length as an unsigned
// 32-bit integer in the machine's byte order, as the browser reads it.
std::array<char, 4> frameHeader(std::uint32_t bodyLength);

} // namespace plomvex::focushost
