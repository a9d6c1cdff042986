#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace plomvex {

// Whether a signal came from the connection that owns `service` right now. Anybody on a
// bus may emit a signal with a service's path and interface; only its owner is believed.
bool sentByOwnerOf(const QDBusConnection& bus, const QString& service, const QDBusMessage& message);

} // namespace plomvex
