#pragma once

#include "model/outcome.h"

#include <QString>

#include <optional>

namespace plomvex {

struct FocusBlockerPreferences;

// Name of the lease file in the default data directory; the focus host reads it.
inline constexpr const char* kFocusBlockerLeaseFileName = "focus-blocker.json";

// Writes "focus-blocker.json" in `directory` (atomically) when `preferences` is present
// and enabled, with this process's id and an expiry of `uptimeNow` + 16 s on the
// CLOCK_MONOTONIC uptime; otherwise deletes the file when it exists.
Status writeFocusBlockerLease(const std::optional<FocusBlockerPreferences>& preferences,
                              const QString& directory, double uptimeNow);

} // namespace plomvex
