#pragma once

#include "focushost/focus_host_lease.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace plomvex::focushost {

// Pause after every pass over the lease file.
inline constexpr std::chrono::milliseconds kPollInterval {750};

// Seconds on CLOCK_MONOTONIC, the clock the application writes the expiry on.
double monotonicUptime();

// The whole file, or nothing when it cannot be read or is not a regular file.
std::optional<std::string> readLeaseFile(const std::string& path);

// Streams the preferences in force to the browser: one frame at start, then one
// whenever the body changes.
class FocusHost {
public:
    FocusHost(std::string leasePath, int outputFd, std::function<double()> uptime,
              ProcessProbe isAlive);

    // Reads and judges the lease once and sends a frame when the body changed.
    // Returns the error that must end the program (output gone, encoding failed).
    std::optional<std::string> pass();

    // Passes until one fails; returns that failure.
    std::string run();

private:
    std::optional<std::string> send(const std::string& body);

    std::string leasePath_;
    int outputFd_;
    std::function<double()> uptime_;
    ProcessProbe isAlive_;
    std::optional<std::string> lastBody_;
};

// Reads and discards everything on `fd` until its end (or a read error).
void discardInputUntilEnd(int fd);

} // namespace plomvex::focushost
