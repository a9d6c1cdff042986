#include "platform/linux/wayland/wlr_foreground_apps.h"

#include "platform/linux/wayland/wayland_connection.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <algorithm>

namespace plomvex {

struct WlrForegroundApps::Toplevel {
    WlrForegroundApps* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    // What the last done event confirmed, and what is arriving before the next one.
    QString appID;
    bool activated = false;
    QString pendingAppID;
    bool pendingActivated = false;
    bool complete = false;
};

namespace {
// Version 3 adds the parent event, read and ignored.
constexpr std::uint32_t kManagerVersion = 3;
} // namespace

WlrForegroundApps::WlrForegroundApps(WaylandConnection& connection, QString ownAppID, DesktopEntries entries,
                                     QObject* parent)
    : QObject(parent), connection_(connection), ownAppID_(std::move(ownAppID)), entries_(std::move(entries))
{
    // The proxies die with the connection; the list is then unknown.
    connect(&connection_, &WaylandConnection::lost, this, [this] {
        manager_ = nullptr;
        toplevels_.clear();
    });
}

WlrForegroundApps::~WlrForegroundApps()
{
    forget();
}

bool WlrForegroundApps::start()
{
    if (manager_)
        return true;
    manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        connection_.bind(&zwlr_foreign_toplevel_manager_v1_interface, kManagerVersion));
    if (!manager_)
        return false;
    static const zwlr_foreign_toplevel_manager_v1_listener listener = {
        .toplevel = &WlrForegroundApps::toplevelAdded,
        .finished = &WlrForegroundApps::finished,
    };
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &listener, this);
    // The open windows arrive at once: two round trips bring the handles and their state.
    connection_.roundtrip();
    connection_.roundtrip();
    return manager_ != nullptr;
}

void WlrForegroundApps::forget()
{
    for (const auto& toplevel : toplevels_)
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    toplevels_.clear();
    if (manager_) {
        zwlr_foreign_toplevel_manager_v1_stop(manager_);
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(manager_));
        manager_ = nullptr;
        connection_.flush();
    }
}

qint32 WlrForegroundApps::standInProcessID(const QString& appID)
{
    const QByteArray digest = QCryptographicHash::hash(appID.toUtf8(), QCryptographicHash::Sha256);
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | std::uint8_t(digest[i]);
    // -1 .. -2^31: never a process, never 0 ("unknown").
    return -qint32(value & 0x7fffffff) - 1;
}

ApplicationInfo WlrForegroundApps::describe(const QString& appID)
{
    ApplicationInfo info;
    info.appID = appID;
    info.regular = true;
    info.thisProcess = !ownAppID_.isEmpty() && appID.compare(ownAppID_, Qt::CaseInsensitive) == 0;
    info.pid = info.thisProcess ? qint32(QCoreApplication::applicationPid()) : standInProcessID(appID);
    // A Wayland application id is its desktop file's name; X11 clients shown through
    // the compatibility server give their window class instead.
    if (auto entry = entries_.match(appID, appID, appID)) {
        info.appID = entry->id;
        info.name = entry->name;
    }
    if (info.name.isEmpty())
        info.name = appID;
    return info;
}

std::optional<ApplicationInfo> WlrForegroundApps::frontApplication()
{
    for (const auto& toplevel : toplevels_) {
        if (toplevel->complete && toplevel->activated)
            return describe(toplevel->appID);
    }
    return std::nullopt;
}

QList<ApplicationInfo> WlrForegroundApps::runningApplications()
{
    QList<ApplicationInfo> apps;
    QStringList seen;
    for (const auto& toplevel : toplevels_) {
        if (!toplevel->complete || toplevel->appID.isEmpty() || seen.contains(toplevel->appID))
            continue;
        seen << toplevel->appID;
        apps << describe(toplevel->appID);
    }
    return apps;
}

void WlrForegroundApps::toplevelAdded(void* data, zwlr_foreign_toplevel_manager_v1*,
                                      zwlr_foreign_toplevel_handle_v1* handle)
{
    auto* self = static_cast<WlrForegroundApps*>(data);
    static const zwlr_foreign_toplevel_handle_v1_listener listener = {
        .title = &WlrForegroundApps::title,
        .app_id = &WlrForegroundApps::appID,
        .output_enter = &WlrForegroundApps::outputEnter,
        .output_leave = &WlrForegroundApps::outputLeave,
        .state = &WlrForegroundApps::state,
        .done = &WlrForegroundApps::done,
        .closed = &WlrForegroundApps::closed,
        .parent = &WlrForegroundApps::parent,
    };
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->owner = self;
    toplevel->handle = handle;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, toplevel.get());
    self->toplevels_.push_back(std::move(toplevel));
}

void WlrForegroundApps::finished(void* data, zwlr_foreign_toplevel_manager_v1* manager)
{
    auto* self = static_cast<WlrForegroundApps*>(data);
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(manager));
    self->manager_ = nullptr;
    for (const auto& toplevel : self->toplevels_)
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    self->toplevels_.clear();
}

void WlrForegroundApps::title(void*, zwlr_foreign_toplevel_handle_v1*, const char*)
{
    // Titles are not needed: screen checks read them from the captured window.
}

void WlrForegroundApps::appID(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appID)
{
    static_cast<Toplevel*>(data)->pendingAppID = QString::fromUtf8(appID);
}

void WlrForegroundApps::state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states)
{
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->pendingActivated = false;
    const auto* values = static_cast<const std::uint32_t*>(states->data);
    for (size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
        if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
            toplevel->pendingActivated = true;
    }
}

void WlrForegroundApps::done(void* data, zwlr_foreign_toplevel_handle_v1*)
{
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->appID = toplevel->pendingAppID;
    toplevel->activated = toplevel->pendingActivated;
    toplevel->complete = true;
}

void WlrForegroundApps::closed(void* data, zwlr_foreign_toplevel_handle_v1* handle)
{
    auto* toplevel = static_cast<Toplevel*>(data);
    WlrForegroundApps* self = toplevel->owner;
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    std::erase_if(self->toplevels_, [toplevel](const auto& t) { return t.get() == toplevel; });
}

} // namespace plomvex
