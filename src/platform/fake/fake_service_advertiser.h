#pragma once

#include "platform/service_advertiser.h"

#include <optional>

namespace plomvex {

// Records what is advertised and answers with a scripted result; `change` plays the
// discovery service going away or coming back.
class FakeServiceAdvertiser final : public ServiceAdvertiser {
public:
    Result result = Result::advertised;
    std::optional<std::uint16_t> advertisedPort;
    QString advertisedType;

    Result advertise(const QString& type, std::uint16_t port) override
    {
        if (result == Result::advertised) {
            advertisedType = type;
            advertisedPort = port;
        }
        return result;
    }
    void withdraw() override { advertisedPort.reset(); }

    void change(Result now)
    {
        result = now;
        if (onChange)
            onChange(now);
    }
};

} // namespace plomvex
