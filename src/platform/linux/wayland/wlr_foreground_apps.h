#pragma once

#include "platform/foreground_apps.h"
#include "platform/linux/system/desktop_entries.h"

#include <QObject>

#include <memory>
#include <vector>

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
struct wl_array;
struct wl_output;

namespace plomvex {

class WaylandConnection;

// The front and running applications from the toplevel list of wlroots compositors
// (sway, Hyprland, river, ...): each window's application id and whether it has the
// focus. The compositor does not tell a window's process: an application stands in
// with a negative number derived from its id, which no process has, so one
// application keeps one identity and two applications never share one.
class WlrForegroundApps final : public QObject, public ForegroundApps {
    Q_OBJECT
public:
    // `ownAppID` is this program's application id (its desktop file name).
    WlrForegroundApps(WaylandConnection& connection, QString ownAppID, DesktopEntries entries = DesktopEntries(),
                      QObject* parent = nullptr);
    ~WlrForegroundApps() override;

    // Subscribes to the toplevel list and reads it once; false when the compositor
    // does not offer it.
    bool start();

    bool available() const override { return manager_ != nullptr; }
    std::optional<ApplicationInfo> frontApplication() override;
    QList<ApplicationInfo> runningApplications() override;

    // The stand-in process number of an application id (see the class comment).
    static qint32 standInProcessID(const QString& appID);

private:
    struct Toplevel;

    static void toplevelAdded(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle);
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1*);
    static void title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title);
    static void appID(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appID);
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states);
    static void done(void* data, zwlr_foreign_toplevel_handle_v1*);
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1*);
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

    ApplicationInfo describe(const QString& appID);
    void forget();

    WaylandConnection& connection_;
    QString ownAppID_;
    DesktopEntries entries_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
};

} // namespace plomvex
