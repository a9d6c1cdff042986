#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace plomvex {

// Advertises a TCP service on the local network (DNS-SD), under the machine's name.
class ServiceAdvertiser {
public:
    enum class Result { advertised, denied, unavailable };

    virtual ~ServiceAdvertiser() = default;
    virtual Result advertise(const QString& type, std::uint16_t port) = 0;
    virtual void withdraw() = 0;

    // Run, on the advertiser's thread, when what `advertise` answered no longer holds:
    // the discovery service went away, came back (and the service was advertised again)
    // or gave the entry up. Only between `advertise` and `withdraw`.
    std::function<void(Result now)> onChange;
};

} // namespace plomvex
