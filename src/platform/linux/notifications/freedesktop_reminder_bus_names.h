#pragma once

#include <QString>

// The bus names the reminder notifications' parts call.
namespace plomvex::freedesktop_reminders {

inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
inline const QString kBusService = QStringLiteral("org.freedesktop.DBus");
inline const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

} // namespace plomvex::freedesktop_reminders
