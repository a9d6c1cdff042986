#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>

struct wl_display;
struct wl_interface;
struct wl_registry;
struct wl_seat;
class QSocketNotifier;

namespace plomvex {

// A connection of its own to the Wayland compositor, apart from the toolkit's (whose
// windows may run through the X11 compatibility server), with the globals the
// compositor offers. Events are read on the main thread's event loop. Main thread only.
class WaylandConnection final : public QObject {
    Q_OBJECT
public:
    // Connects to `display` (a socket name or path); an empty one means WAYLAND_DISPLAY.
    explicit WaylandConnection(const QString& display = QString(), QObject* parent = nullptr);
    ~WaylandConnection() override;
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    bool connected() const { return display_ != nullptr && !failed_; }
    bool offers(const char* interface) const { return globals_.contains(QString::fromLatin1(interface)); }

    // Binds a global at the lower of its offered version and `maxVersion`; null when
    // it is not offered. The caller owns the proxy.
    void* bind(const wl_interface* interface, std::uint32_t maxVersion);
    std::uint32_t boundVersion(const wl_interface* interface, std::uint32_t maxVersion) const;
    // The first seat; null without one.
    wl_seat* seat() { return seat_; }

    // Sends what is queued and waits for the compositor to answer it all.
    bool roundtrip();
    // Sends what is queued.
    void flush();

signals:
    // The compositor went away or ended the connection; nothing more arrives.
    void lost();

private:
    struct Global {
        std::uint32_t name = 0;
        std::uint32_t version = 0;
    };
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, std::uint32_t name);
    void readEvents();
    void fail();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QHash<QString, Global> globals_;
    bool failed_ = false;
};

} // namespace plomvex
