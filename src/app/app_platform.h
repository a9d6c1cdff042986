#pragma once

#include <QList>

namespace plomvex {

class GlobalHotKey;
class NotificationResponses;
class SingleInstance;
class SystemEvents;
class TerminationRequests;
class TrayHosts;

// The desktop services the delegate listens to; any of them may be missing.
struct AppPlatform {
    GlobalHotKey* hotKey = nullptr;
    QList<SystemEvents*> systemEvents;
    TerminationRequests* terminationRequests = nullptr;
    NotificationResponses* notificationResponses = nullptr;
    SingleInstance* singleInstance = nullptr; // asks this copy to show its dashboard
    bool trayAvailable = false;
    // Followed when there is no tray at launch: the icon comes when a host appears.
    TrayHosts* trayHosts = nullptr;
};

} // namespace plomvex
