#pragma once

#include "platform/foreground_apps.h"
#include "platform/linux/system/desktop_entries.h"


typedef struct _XDisplay Display;

namespace plomvex {

// The front and running applications on X11, from the window manager's
// _NET_ACTIVE_WINDOW and _NET_CLIENT_LIST. A window's process comes from _NET_WM_PID
// or else from the X-Resource extension (several toolkits never set the property);
// its application from the installed desktop files, else from WM_CLASS.
class X11ForegroundApps final : public ForegroundApps {
public:
    explicit X11ForegroundApps(DesktopEntries entries = DesktopEntries());
    ~X11ForegroundApps() override;
    X11ForegroundApps(const X11ForegroundApps&) = delete;
    X11ForegroundApps& operator=(const X11ForegroundApps&) = delete;

    bool available() const override { return display_ != nullptr; }
    std::optional<ApplicationInfo> frontApplication() override;
    QList<ApplicationInfo> runningApplications() override;

private:
    struct WindowFacts;

    WindowFacts readWindow(unsigned long window);
    qint32 processOf(unsigned long window);
    bool inTaskbar(unsigned long window);
    QList<unsigned long> windowList(const char* property);
    ApplicationInfo describe(const WindowFacts& facts);
    static bool sameApplication(const WindowFacts& a, const WindowFacts& b);

    DesktopEntries entries_;
    Display* display_ = nullptr;
};

} // namespace plomvex
