#include "platform/linux/x11/x11_foreground_apps.h"
#include "platform/linux/x11/x11_support.h"

#include "platform/linux/x11/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

namespace plomvex {

namespace {
// Upper bound on the 32-bit items read from one property (a client list of this many
// windows is far beyond any desktop).
constexpr long kMaxPropertyItems = 16384;

struct PropertyData {
    Atom type = None;
    int format = 0;
    QByteArray bytes;
    QList<unsigned long> items; // format-32 values
};

PropertyData readProperty(Display* display, Window window, const char* name, Atom requested)
{
    PropertyData data;
    Atom property = XInternAtom(display, name, False);
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display, window, property, 0, kMaxPropertyItems, False, requested, &data.type,
            &data.format, &count, &after, &raw)
            != Success
        || !raw)
        return data;
    if (data.format == 32) {
        // Xlib hands format-32 data back as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(raw);
        for (unsigned long i = 0; i < count; ++i)
            data.items.append(values[i]);
    } else if (data.format == 8) {
        data.bytes = QByteArray(reinterpret_cast<const char*>(raw), int(count));
    }
    XFree(raw);
    return data;
}

bool containsAtom(Display* display, const PropertyData& data, const char* name)
{
    Atom atom = XInternAtom(display, name, False);
    return data.items.contains(atom);
}
} // namespace

struct X11ForegroundApps::WindowFacts {
    unsigned long window = 0;
    qint32 pid = 0;
    QString instance;
    QString wmClass;
    QString gtkApplicationId;
};

X11ForegroundApps::X11ForegroundApps(DesktopEntries entries)
    : entries_(std::move(entries)), display_(openX11Display())
{
}

X11ForegroundApps::~X11ForegroundApps()
{
    if (display_)
        XCloseDisplay(display_);
}

std::optional<ApplicationInfo> X11ForegroundApps::frontApplication()
{
    if (!display_)
        return std::nullopt;
    QList<unsigned long> active = windowList("_NET_ACTIVE_WINDOW");
    if (active.isEmpty() || active.first() == None)
        return std::nullopt;
    WindowFacts front = readWindow(active.first());
    ApplicationInfo info = describe(front);
    info.regular = inTaskbar(front.window);
    if (!info.regular) {
        // The application counts as regular when any of its windows is in the taskbar.
        for (unsigned long window : windowList("_NET_CLIENT_LIST")) {
            if (window != front.window && sameApplication(front, readWindow(window)) && inTaskbar(window)) {
                info.regular = true;
                break;
            }
        }
    }
    return info;
}

QList<ApplicationInfo> X11ForegroundApps::runningApplications()
{
    QList<ApplicationInfo> apps;
    if (!display_)
        return apps;
    QList<WindowFacts> seen;
    for (unsigned long window : windowList("_NET_CLIENT_LIST")) {
        WindowFacts facts = readWindow(window);
        bool taskbar = inTaskbar(window);
        qsizetype known = -1;
        for (qsizetype i = 0; i < seen.size(); ++i)
            if (sameApplication(seen[i], facts))
                known = i;
        if (known >= 0) {
            apps[known].regular = apps[known].regular || taskbar;
            continue;
        }
        ApplicationInfo info = describe(facts);
        info.regular = taskbar;
        seen.append(facts);
        apps.append(info);
    }
    return apps;
}

X11ForegroundApps::WindowFacts X11ForegroundApps::readWindow(unsigned long window)
{
    WindowFacts facts;
    facts.window = window;
    facts.pid = processOf(window);
    XClassHint hint {};
    if (XGetClassHint(display_, window, &hint)) {
        facts.instance = QString::fromLocal8Bit(hint.res_name);
        facts.wmClass = QString::fromLocal8Bit(hint.res_class);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    PropertyData gtkId = readProperty(display_, window, "_GTK_APPLICATION_ID", AnyPropertyType);
    facts.gtkApplicationId = QString::fromUtf8(gtkId.bytes);
    return facts;
}

qint32 X11ForegroundApps::processOf(unsigned long window)
{
    return x11::windowProcessID(display_, window).value_or(0);
}

bool X11ForegroundApps::inTaskbar(unsigned long window)
{
    PropertyData state = readProperty(display_, window, "_NET_WM_STATE", XA_ATOM);
    if (containsAtom(display_, state, "_NET_WM_STATE_SKIP_TASKBAR"))
        return false;
    PropertyData type = readProperty(display_, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (type.items.isEmpty()) {
        // Without a type, a window transient for another is a dialog, any other is normal.
        Window owner = None;
        return !XGetTransientForHint(display_, window, &owner);
    }
    return containsAtom(display_, type, "_NET_WM_WINDOW_TYPE_NORMAL");
}

QList<unsigned long> X11ForegroundApps::windowList(const char* property)
{
    return readProperty(display_, DefaultRootWindow(display_), property, XA_WINDOW).items;
}

ApplicationInfo X11ForegroundApps::describe(const WindowFacts& facts)
{
    ApplicationInfo info;
    info.pid = facts.pid;
    info.thisProcess = facts.pid > 0 && facts.pid == qint32(getpid());
    if (auto entry = entries_.match(facts.gtkApplicationId, facts.instance, facts.wmClass)) {
        info.appID = entry->id;
        info.name = entry->name;
    }
    if (info.appID.isEmpty())
        info.appID = facts.wmClass.toLower();
    if (info.name.isEmpty())
        info.name = facts.wmClass;
    return info;
}

bool X11ForegroundApps::sameApplication(const WindowFacts& a, const WindowFacts& b)
{
    if (a.pid > 0 || b.pid > 0)
        return a.pid == b.pid;
    return a.wmClass == b.wmClass && a.instance == b.instance && !a.wmClass.isEmpty();
}

} // namespace plomvex
