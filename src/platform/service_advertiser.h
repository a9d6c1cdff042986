#pragma once

#include <QString>

#include <cstdint>

namespace plomvex {

// Advertises a TCP service on the local network (DNS-SD), under the machine's name.
class ServiceAdvertiser {
public:
    enum class Result { advertised, denied, unavailable };

    virtual ~ServiceAdvertiser() = default;
    virtual Result advertise(const QString& type, std::uint16_t port) = 0;
    virtual void withdraw() = 0;
};

} // namespace plomvex
