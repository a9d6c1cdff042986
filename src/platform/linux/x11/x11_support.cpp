#include "platform/linux/x11/x11_support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <cstring>
#include <mutex>

namespace plomvex::x11 {

namespace {

thread_local int t_lastError = 0;

int recordError(Display*, XErrorEvent* event)
{
    t_lastError = event->error_code;
    return 0;
}

// Panels, menus and overlays: any layer other than the ordinary one.
constexpr int kPanelLayer = 20;
constexpr int kOverlayLayer = 25;
constexpr int kFloatingLayer = 3;

template <typename T>
struct XFreeDeleter {
    void operator()(T* data) const
    {
        if (data)
            XFree(data);
    }
};

struct PropertyData {
    std::unique_ptr<unsigned char, XFreeDeleter<unsigned char>> data;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
};

PropertyData readProperty(Display* display, Window window, Atom property, Atom type, long maxLength = 1 << 16)
{
    PropertyData out;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    ErrorTrap trap(display);
    if (XGetWindowProperty(display, window, property, 0, maxLength, False, type, &out.type, &out.format, &out.items,
                           &after, &data) != Success) {
        out.items = 0;
        data = nullptr;
    }
    out.data.reset(data);
    if (trap.failed()) {
        out.data.reset();
        out.items = 0;
    }
    return out;
}

} // namespace

void DisplayCloser::operator()(_XDisplay* display) const
{
    if (display)
        XCloseDisplay(display);
}

DisplayConnection openDisplay()
{
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        XSetErrorHandler(&recordError);
    });
    DisplayConnection display(XOpenDisplay(nullptr));
    // A lost connection fails the requests that follow instead of ending the process.
    if (display)
        XSetIOErrorExitHandler(display.get(), [](Display*, void*) {}, nullptr);
    return display;
}

ErrorTrap::ErrorTrap(Display* display) : display_(display)
{
    XSync(display_, False); // errors of earlier requests are not this trap's
    t_lastError = 0;
}

bool ErrorTrap::failed()
{
    XSync(display_, False);
    const bool failed = t_lastError != 0;
    t_lastError = 0;
    return failed;
}

Atom atom(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

std::optional<unsigned long> cardinalProperty(Display* display, Window window, const char* name)
{
    const QList<unsigned long> values = cardinalListProperty(display, window, name, XA_CARDINAL);
    if (values.isEmpty())
        return std::nullopt;
    return values.front();
}

QList<unsigned long> cardinalListProperty(Display* display, Window window, const char* name, Atom type)
{
    PropertyData property = readProperty(display, window, atom(display, name), type);
    QList<unsigned long> out;
    if (!property.data || property.format != 32)
        return out;
    // Format-32 properties come back as longs, whatever the long's size.
    const auto* values = reinterpret_cast<const unsigned long*>(property.data.get());
    for (unsigned long i = 0; i < property.items; ++i)
        out.append(values[i]);
    return out;
}

bool hasProperty(Display* display, Window window, const char* name)
{
    PropertyData property = readProperty(display, window, atom(display, name), AnyPropertyType, 1);
    return property.type != None;
}

QString windowTitle(Display* display, Window window)
{
    PropertyData name = readProperty(display, window, atom(display, "_NET_WM_NAME"), atom(display, "UTF8_STRING"));
    if (name.data && name.format == 8 && name.items > 0)
        return QString::fromUtf8(reinterpret_cast<const char*>(name.data.get()), qsizetype(name.items));
    PropertyData legacy = readProperty(display, window, XA_WM_NAME, AnyPropertyType);
    if (legacy.data && legacy.format == 8 && legacy.items > 0)
        return QString::fromLatin1(reinterpret_cast<const char*>(legacy.data.get()), qsizetype(legacy.items));
    return QString();
}

QString windowClassName(Display* display, Window window)
{
    PropertyData property = readProperty(display, window, XA_WM_CLASS, XA_STRING);
    if (!property.data || property.format != 8)
        return QString();
    // "instance\0Class\0"
    const auto* text = reinterpret_cast<const char*>(property.data.get());
    const size_t instanceLength = strnlen(text, property.items);
    if (instanceLength + 1 >= property.items)
        return QString::fromLatin1(text, qsizetype(instanceLength));
    return QString::fromLatin1(text + instanceLength + 1, qsizetype(strnlen(text + instanceLength + 1,
                                                                             property.items - instanceLength - 1)));
}

std::optional<qint32> windowProcessID(Display* display, Window window)
{
    if (const auto pid = cardinalProperty(display, window, "_NET_WM_PID"); pid && *pid > 0)
        return qint32(*pid);

    int eventBase = 0;
    int errorBase = 0;
    if (!XResQueryExtension(display, &eventBase, &errorBase))
        return std::nullopt;
    XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    ErrorTrap trap(display);
    if (XResQueryClientIds(display, 1, &spec, &count, &values) != Success)
        return std::nullopt;
    std::optional<qint32> pid;
    for (long i = 0; i < count; ++i) {
        const pid_t found = XResGetClientPid(&values[i]);
        if (found > 0) {
            pid = qint32(found);
            break;
        }
    }
    XResClientIdsDestroy(count, values);
    if (trap.failed())
        return std::nullopt;
    return pid;
}

Window clientWindow(Display* display, Window topLevel)
{
    if (hasProperty(display, topLevel, "WM_STATE"))
        return topLevel;
    // Breadth first through the frame's windows.
    QList<Window> queue{topLevel};
    for (qsizetype i = 0; i < queue.size() && i < 64; ++i) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        ErrorTrap trap(display);
        if (!XQueryTree(display, queue[i], &root, &parent, &children, &count) || trap.failed())
            continue;
        for (unsigned int c = 0; c < count; ++c) {
            if (hasProperty(display, children[c], "WM_STATE")) {
                const Window found = children[c];
                XFree(children);
                return found;
            }
            queue.append(children[c]);
        }
        if (children)
            XFree(children);
    }
    return topLevel;
}

std::optional<ScreenRect> clientFrame(Display* display, Window client)
{
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    ErrorTrap trap(display);
    if (!XGetWindowAttributes(display, client, &attributes)
        || !XTranslateCoordinates(display, client, DefaultRootWindow(display), 0, 0, &x, &y, &child) || trap.failed())
        return std::nullopt;
    return ScreenRect{double(x), double(y), double(attributes.width), double(attributes.height)};
}

Window topLevelAncestor(Display* display, Window window)
{
    Window current = window;
    for (int depth = 0; depth < 64; ++depth) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        ErrorTrap trap(display);
        const bool ok = XQueryTree(display, current, &root, &parent, &children, &count) && !trap.failed();
        if (children)
            XFree(children);
        if (!ok)
            return None;
        if (parent == root || parent == None)
            return current;
        current = parent;
    }
    return None;
}

bool isDesktopWindow(Display* display, Window client)
{
    const QList<unsigned long> types = cardinalListProperty(display, client, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    return types.contains(atom(display, "_NET_WM_WINDOW_TYPE_DESKTOP"));
}

int windowLayer(Display* display, Window client, bool overrideRedirect)
{
    if (overrideRedirect)
        return kOverlayLayer;
    const QList<unsigned long> types = cardinalListProperty(display, client, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (types.isEmpty())
        return 0; // a window without a type is a normal (or transient dialog) window
    // The first type the window names that we know decides.
    for (unsigned long type : types) {
        if (type == atom(display, "_NET_WM_WINDOW_TYPE_NORMAL") || type == atom(display, "_NET_WM_WINDOW_TYPE_DIALOG"))
            return 0;
        if (type == atom(display, "_NET_WM_WINDOW_TYPE_DOCK"))
            return kPanelLayer;
        if (type == atom(display, "_NET_WM_WINDOW_TYPE_UTILITY") || type == atom(display, "_NET_WM_WINDOW_TYPE_TOOLBAR")
            || type == atom(display, "_NET_WM_WINDOW_TYPE_SPLASH"))
            return kFloatingLayer;
        if (type == atom(display, "_NET_WM_WINDOW_TYPE_DESKTOP"))
            return -1;
    }
    return kOverlayLayer;
}

namespace {

int maskShift(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int maskBits(unsigned long mask)
{
    int bits = 0;
    for (; mask; mask >>= 1)
        bits += int(mask & 1);
    return bits;
}

int channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    const unsigned long value = (pixel & mask) >> maskShift(mask);
    const int bits = maskBits(mask);
    return bits >= 8 ? int(value >> (bits - 8)) : int(value * 255 / ((1ul << bits) - 1));
}

} // namespace

QImage toQImage(XImage* image, const Visual* visual)
{
    if (!image || image->width <= 0 || image->height <= 0)
        return QImage();
    if (visual && !image->red_mask && !image->green_mask && !image->blue_mask) {
        image->red_mask = visual->red_mask;
        image->green_mask = visual->green_mask;
        image->blue_mask = visual->blue_mask;
    }
    QImage out(image->width, image->height, QImage::Format_RGB32);
    const bool native32 = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
        && image->blue_mask == 0xff && image->byte_order == (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? LSBFirst : MSBFirst);
    for (int y = 0; y < image->height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (native32) {
            std::memcpy(line, image->data + qsizetype(y) * image->bytes_per_line, size_t(image->width) * 4);
            for (int x = 0; x < image->width; ++x)
                line[x] |= 0xff000000u;
            continue;
        }
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            line[x] = qRgb(channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                           channel(pixel, image->blue_mask));
        }
    }
    return out;
}

} // namespace plomvex::x11
