#include "platform/linux/wayland/wayland_connection.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>

namespace plomvex {

WaylandConnection::WaylandConnection(const QString& display, QObject* parent)
    : QObject(parent)
{
    display_ = wl_display_connect(display.isEmpty() ? nullptr : display.toLocal8Bit().constData());
    if (!display_)
        return;
    registry_ = wl_display_get_registry(display_);
    static const wl_registry_listener listener = {
        .global = &WaylandConnection::global,
        .global_remove = &WaylandConnection::globalRemove,
    };
    wl_registry_add_listener(registry_, &listener, this);
    if (!roundtrip())
        return;
    if (globals_.contains(QStringLiteral("wl_seat")))
        seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
    notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WaylandConnection::readEvents);
}

WaylandConnection::~WaylandConnection()
{
    delete notifier_;
    if (seat_)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(seat_));
    if (registry_)
        wl_registry_destroy(registry_);
    if (display_)
        wl_display_disconnect(display_);
}

void WaylandConnection::global(void* data, wl_registry*, std::uint32_t name, const char* interface,
                               std::uint32_t version)
{
    auto* self = static_cast<WaylandConnection*>(data);
    const QString key = QString::fromLatin1(interface);
    // The first seat is the user's; later ones (rare) are not followed.
    if (!self->globals_.contains(key))
        self->globals_.insert(key, Global {name, version});
}

void WaylandConnection::globalRemove(void* data, wl_registry*, std::uint32_t name)
{
    auto* self = static_cast<WaylandConnection*>(data);
    for (auto it = self->globals_.begin(); it != self->globals_.end(); ++it) {
        if (it->name == name) {
            self->globals_.erase(it);
            return;
        }
    }
}

std::uint32_t WaylandConnection::boundVersion(const wl_interface* interface, std::uint32_t maxVersion) const
{
    const auto it = globals_.constFind(QString::fromLatin1(interface->name));
    if (it == globals_.constEnd())
        return 0;
    return std::min({it->version, maxVersion, std::uint32_t(interface->version)});
}

void* WaylandConnection::bind(const wl_interface* interface, std::uint32_t maxVersion)
{
    if (!connected())
        return nullptr;
    const std::uint32_t version = boundVersion(interface, maxVersion);
    if (version == 0)
        return nullptr;
    const Global global = globals_.value(QString::fromLatin1(interface->name));
    return wl_registry_bind(registry_, global.name, interface, version);
}

bool WaylandConnection::roundtrip()
{
    if (!connected())
        return false;
    if (wl_display_roundtrip(display_) < 0) {
        fail();
        return false;
    }
    return true;
}

void WaylandConnection::flush()
{
    if (connected() && wl_display_flush(display_) < 0 && errno != EAGAIN)
        fail();
}

void WaylandConnection::readEvents()
{
    if (!connected())
        return;
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            fail();
            return;
        }
    }
    if (wl_display_read_events(display_) < 0) {
        fail();
        return;
    }
    if (wl_display_dispatch_pending(display_) < 0) {
        fail();
        return;
    }
    flush();
}

void WaylandConnection::fail()
{
    if (failed_)
        return;
    failed_ = true;
    if (notifier_)
        notifier_->setEnabled(false);
    emit lost();
}

} // namespace plomvex
