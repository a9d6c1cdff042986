#include "platform/linux/dbus/dbus_sender.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace plomvex {

bool sentByOwnerOf(const QDBusConnection& bus, const QString& service, const QDBusMessage& message)
{
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon || message.service().isEmpty())
        return false;
    const QDBusReply<QString> owner = daemon->serviceOwner(service);
    return owner.isValid() && owner.value() == message.service();
}

} // namespace plomvex
