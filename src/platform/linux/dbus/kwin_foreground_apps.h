#pragma once

#include "platform/foreground_apps.h"
#include "platform/linux/system/desktop_entries.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

class QDBusServiceWatcher;

namespace plomvex {

// The front and running applications on KDE Plasma, which tells them only to its own
// scripts: a small KWin script, loaded through KWin's scripting interface, reports the
// active window and the open windows back to this object over the session bus each
// time they change. Reports from anybody but KWin are ignored, and the script file is
// written owner-only into a folder of the user's own, so nobody else can change what
// KWin runs for us.
class KWinForegroundApps final : public QObject, public ForegroundApps, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.plomvex.KWinWindows")
public:
    static constexpr const char* kObjectPath = "/com/plomvex/KWinWindows";

    // `scriptFolder` holds the script while it is loaded (the user's runtime folder);
    // `ownAppID` is this program's application id.
    KWinForegroundApps(QDBusConnection bus, QString ownAppID, QString scriptFolder,
                       DesktopEntries entries = DesktopEntries(), QObject* parent = nullptr);
    ~KWinForegroundApps() override;

    // Writes and loads the script and starts it; false when KWin is not on the bus or
    // refuses it (then nothing is known).
    bool start();
    // The script's file while it is loaded.
    const QString& scriptPath() const { return scriptPath_; }
    // The name KWin knows the script by: one per process, so two copies of the program
    // (on two data files) never unload each other's.
    static QString pluginName();

    bool available() const override { return loaded_; }
    std::optional<ApplicationInfo> frontApplication() override;
    QList<ApplicationInfo> runningApplications() override;

    // The script's text, reporting to the bus connection `busName`.
    static QString scriptText(const QString& busName);

public slots:
    // The script's report: {"active": window or null, "windows": [window, ...]}, a window
    // being {"resourceClass": text, "pid": number}.
    Q_SCRIPTABLE void WindowsChanged(const QString& report);

private slots:
    void ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    struct Window {
        QString resourceClass;
        qint32 pid = 0;
    };
    ApplicationInfo describe(const Window& window);
    bool writeScript();
    void stop();

    QDBusConnection bus_;
    QString ownAppID_;
    QString scriptFolder_;
    DesktopEntries entries_;
    QString scriptPath_;
    bool registered_ = false;
    bool loaded_ = false;
    std::optional<Window> active_;
    QList<Window> windows_;
    QDBusServiceWatcher* ownerWatcher_ = nullptr;
};

} // namespace plomvex
