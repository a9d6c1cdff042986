#pragma once

#include <string>

namespace plomvex::focushost {

// Where the application keeps the lease: "focus-blocker.json" in its default data
// directory, $XDG_DATA_HOME/PLOMVEX (or ~/.local/share/PLOMVEX when that is unset or
// not absolute).
// `xdgDataHome` and `home` are the environment's values, null when unset.
std::string focusBlockerLeasePath(const char* xdgDataHome, const char* home);

// The same path for this process's environment.
std::string focusBlockerLeasePathFromEnvironment();

} // namespace plomvex::focushost
