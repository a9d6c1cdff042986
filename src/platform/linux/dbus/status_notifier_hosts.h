#pragma once

#include "platform/tray_hosts.h"

#include <QDBusConnection>

namespace plomvex {

// StatusNotifier hosts through the session's org.kde.StatusNotifierWatcher (KDE's
// panel, GNOME's AppIndicator extension, Xfce, waybar, ...), or an XEmbed tray on X11
// found at launch. The watcher is followed: its name coming or going, and its
// StatusNotifierHostRegistered signal.
//
// Qt decides only once, at the first tray question the program asks, whether it shows
// its icon through a StatusNotifier host; asked before a host registered, it never uses
// one. So `available()` never asks Qt, and the icon is made only once this says so.
class StatusNotifierHosts final : public TrayHosts {
    Q_OBJECT
public:
    explicit StatusNotifierHosts(QDBusConnection bus, bool lookForXEmbedTray, QObject* parent = nullptr);

    bool available() const override { return available_; }

private slots:
    void check();

private:
    bool hostRegistered() const;

    QDBusConnection bus_;
    bool available_ = false;
};

} // namespace plomvex
