#pragma once

#include "link/companion_link.h"

#include <QStringList>

#include <vector>

namespace plomvex::test {

// A link that records what the bridge asks of it; the test sets the connected state.
class RecordingLink final : public CompanionLink {
public:
    std::vector<QByteArray> starts;
    int stops = 0;
    std::vector<CompanionMessage> sent;
    // Starts, stops and the phone addresses given, in order.
    QStringList calls;

    void start(const QByteArray& secret) override
    {
        starts.push_back(secret);
        calls << QStringLiteral("start");
    }
    void stop() override
    {
        ++stops;
        calls << QStringLiteral("stop");
    }
    void send(const CompanionMessage& message) override { sent.push_back(message); }
    void setPhoneAddresses(const QStringList& addresses) override
    {
        calls << QStringLiteral("addresses ") + addresses.join(QLatin1Char(' '));
    }
    void setConnected(bool connected)
    {
        publishStatus(QString::fromUtf8(connected ? "Connected" : "Waiting for iPhone"), connected);
    }
    // The phone proved the pairing from a new address.
    void reportAddresses(const QStringList& addresses) { reportPhoneAddresses(addresses); }
};

} // namespace plomvex::test
