#pragma once

#include <QDBusConnection>
#include <QString>

namespace plomvex {

// The object a desktop portal answers a request on: named after the caller's unique bus
// name and the request's handle token, so the caller can listen for the answer before
// it makes the call.
QString portalRequestPath(const QDBusConnection& bus, const QString& handleToken);

} // namespace plomvex
