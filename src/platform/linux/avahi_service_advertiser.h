#pragma once

#include "platform/service_advertiser.h"

#include <QDBusConnection>
#include <QString>

namespace plomvex {

// DNS-SD through the Avahi daemon on the system bus: one entry group holding the
// service under the machine's host name. Avahi drops the group when our bus connection
// goes away, so a crashed program leaves nothing advertised.
class AvahiServiceAdvertiser final : public ServiceAdvertiser {
public:
    explicit AvahiServiceAdvertiser(QDBusConnection bus);
    ~AvahiServiceAdvertiser() override;

    Result advertise(const QString& type, std::uint16_t port) override;
    void withdraw() override;

private:
    QDBusConnection bus_;
    QString group_; // object path of our entry group, empty when none
};

} // namespace plomvex
