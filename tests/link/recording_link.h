#pragma once

#include "link/companion_link.h"

#include <vector>

namespace plomvex::test {

// A link that records what the bridge asks of it; the test sets the connected state.
class RecordingLink final : public CompanionLink {
public:
    std::vector<QByteArray> starts;
    int stops = 0;
    std::vector<CompanionMessage> sent;

    void start(const QByteArray& secret) override { starts.push_back(secret); }
    void stop() override { ++stops; }
    void send(const CompanionMessage& message) override { sent.push_back(message); }
    void setConnected(bool connected)
    {
        publishStatus(QString::fromUtf8(connected ? "Connected" : "Waiting for iPhone"), connected);
    }
};

} // namespace plomvex::test
