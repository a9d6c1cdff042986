#include "platform/linux/dbus/portal_request.h"

namespace plomvex {

QString portalRequestPath(const QDBusConnection& bus, const QString& handleToken)
{
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + handleToken;
}

} // namespace plomvex
