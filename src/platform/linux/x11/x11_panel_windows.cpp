#include "platform/linux/x11/x11_panel_windows.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include "platform/linux/x11/x11_support.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

#include <array>
#include <string_view>
#include <string>
#include <vector>

namespace plomvex {

namespace {
constexpr long kAllDesktops = 0xFFFFFFFF;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;
// After the stacking state (above or below).
constexpr std::array<const char*, 3> kEverywhereStates {
    "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
// X buttons 4 to 7 are the scroll wheel.
constexpr int kFirstScrollButton = 4;
constexpr int kLastScrollButton = 7;

void sendStateRequest(Display* display, Window window, Atom first, Atom second)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x11::atom(display, "_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = kStateAdd;
    event.xclient.data.l[1] = long(first);
    event.xclient.data.l[2] = long(second);
    event.xclient.data.l[3] = kSourceApplication;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

// The selection a compositing manager of the display's screen owns while it runs.
Atom compositorSelection(Display* display)
{
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return x11::atom(display, selection.c_str());
}
} // namespace

X11PanelWindows::X11PanelWindows(QObject* parent) : PanelWindows(parent), display_(x11::openDisplay())
{
    if (Display* display = display_.get()) {
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        inputShapes_ = XShapeQueryExtension(display, &eventBase, &errorBase)
                       && XShapeQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
    }
    watchCompositor();
    int screen = 0;
    moves_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(moves_)) {
        xcb_disconnect(moves_);
        moves_ = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(moves_));
    for (int i = 0; i < screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem > 0)
        root_ = screens.data->root;
}

X11PanelWindows::~X11PanelWindows()
{
    // Before the members close the watched connection.
    compositorNotifier_.reset();
    if (moves_)
        xcb_disconnect(moves_);
}

void X11PanelWindows::keepAboveEverywhere(quintptr id)
{
    markEverywhere(id, "_NET_WM_STATE_ABOVE");
}

void X11PanelWindows::keepBelowEverywhere(quintptr id)
{
    markEverywhere(id, "_NET_WM_STATE_BELOW");
}

bool X11PanelWindows::setInputShape(quintptr id, const QRegion& region)
{
    Display* display = display_.get();
    if (!display || !inputShapes_ || id == 0)
        return false;
    std::vector<XRectangle> rectangles;
    rectangles.reserve(size_t(region.rectCount()));
    for (const QRect& rect : region)
        rectangles.push_back({short(rect.x()), short(rect.y()), ushort(rect.width()), ushort(rect.height())});
    x11::ErrorTrap trap(display);
    XShapeCombineRectangles(display, Window(id), ShapeInput, 0, 0, rectangles.data(), int(rectangles.size()),
                            ShapeSet, Unsorted);
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, Window(id), &attributes))
        return false;
    if (!attributes.override_redirect) {
        // Told on the watch's connection when the window manager frames it.
        if (framedShapes_.emplace(id, region).second && compositorWatch_) {
            XSelectInput(compositorWatch_.get(), Window(id), StructureNotifyMask);
            XFlush(compositorWatch_.get());
            // A flush also reads what has come on the watch's connection (another panel
            // framed a moment ago, a compositor starting) into Xlib's queue, where the
            // socket's notifier never sees it: it is read on the loop's next turn instead.
            if (XQLength(compositorWatch_.get()) > 0)
                QMetaObject::invokeMethod(this, &X11PanelWindows::readCompositorEvents, Qt::QueuedConnection);
        }
        framedShapes_[id] = region;
        shapeFrame(id);
    }
    return !trap.failed();
}

void X11PanelWindows::shapeFrame(unsigned long id)
{
    Display* display = display_.get();
    const auto shape = framedShapes_.find(id);
    if (!display || shape == framedShapes_.end())
        return;
    x11::ErrorTrap trap(display);
    Window window = Window(id);
    Window frame = window;
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, frame, &root, &parent, &children, &count))
            return;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        frame = parent;
    }
    if (frame == window)
        return;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, frame, 0, 0, &x, &y, &child))
        return;
    std::vector<XRectangle> rectangles;
    for (const QRect& rect : shape->second)
        rectangles.push_back({short(rect.x()), short(rect.y()), ushort(rect.width()), ushort(rect.height())});
    XShapeCombineRectangles(display, frame, ShapeInput, x, y, rectangles.data(), int(rectangles.size()), ShapeSet,
                            Unsorted);
    (void)trap.failed();
}

void X11PanelWindows::markEverywhere(quintptr id, const char* stacking)
{
    Display* display = display_.get();
    if (!display || id == 0)
        return;
    const Window window = Window(id);
    x11::ErrorTrap trap(display);
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes))
        return;
    std::array<Atom, kEverywhereStates.size() + 1> states {};
    states[0] = x11::atom(display, stacking);
    for (size_t i = 0; i < kEverywhereStates.size(); ++i)
        states[i + 1] = x11::atom(display, kEverywhereStates[i]);
    if (attributes.map_state == IsUnmapped) {
        XChangeProperty(display, window, x11::atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(states.data()), int(states.size()));
        const long desktop = kAllDesktops;
        XChangeProperty(display, window, x11::atom(display, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&desktop), 1);
        // Read by the window manager and the compositing manager as the window is mapped:
        // both stack a desktop window under the others, and compositors draw it no shadow.
        if (std::string_view(stacking) == "_NET_WM_STATE_BELOW") {
            const Atom type = x11::atom(display, "_NET_WM_WINDOW_TYPE_DESKTOP");
            XChangeProperty(display, window, x11::atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
        }
    } else {
        sendStateRequest(display, window, states[0], states[1]);
        sendStateRequest(display, window, states[2], states[3]);
    }
    // Read from the outermost window by the compositing managers that honour it: the panel's
    // own where no window manager frames it.
    const long noShadow = 0;
    for (const char* name : {"_COMPTON_SHADOW", "_PICOM_SHADOW"})
        XChangeProperty(display, window, x11::atom(display, name), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&noShadow), 1);
    // Synced, so Qt's own connection finds the state when it maps the window next.
    (void)trap.failed();
}

void X11PanelWindows::watchCompositor()
{
    compositorWatch_ = x11::openDisplay();
    Display* display = compositorWatch_.get();
    int errorBase = 0;
    if (!display || !XFixesQueryExtension(display, &fixesEventBase_, &errorBase)) {
        compositorWatch_.reset();
        return;
    }
    int major = 0;
    int minor = 0;
    XFixesQueryVersion(display, &major, &minor);
    // Selected before the owner is read, so no change falls between the two.
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), compositorSelection(display),
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                   | XFixesSelectionClientCloseNotifyMask);
    compositing_ = compositorOwnerNow();
    compositorNotifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    connect(compositorNotifier_.get(), &QSocketNotifier::activated, this, &X11PanelWindows::readCompositorEvents);
    // Events the owner's reply brought along are already read off the socket.
    readCompositorEvents();
}

bool X11PanelWindows::compositorOwnerNow() const
{
    Display* display = compositorWatch_ ? compositorWatch_.get() : display_.get();
    if (!display)
        return false;
    return XGetSelectionOwner(display, compositorSelection(display)) != 0;
}

void X11PanelWindows::readCompositorEvents()
{
    Display* display = compositorWatch_.get();
    bool heard = false;
    // Reading the owner may bring more events along, already off the socket: read until
    // none is left, so none waits for the next wake.
    while (XPending(display) > 0) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            heard = heard || event.type == fixesEventBase_ + XFixesSelectionNotify;
            if (event.type == ReparentNotify)
                shapeFrame(event.xreparent.window);
            else if (event.type == DestroyNotify)
                framedShapes_.erase(event.xdestroywindow.window);
        }
        if (!heard)
            break;
        heard = false;
        const bool now = compositorOwnerNow();
        if (now != compositing_) {
            compositing_ = now;
            emit compositingChanged();
        }
    }
}

bool X11PanelWindows::compositing() const
{
    // Without the watch (a display without XFixes), asked of the display each time.
    return compositorWatch_ ? compositing_ : compositorOwnerNow();
}

bool X11PanelWindows::moveWindow(quintptr id, const QPoint& position)
{
    if (!moves_ || id == 0)
        return false;
    // Not checked: a window gone meanwhile only queues an error, dropped at the next read.
    const uint32_t place[] = {uint32_t(position.x()), uint32_t(position.y())};
    xcb_configure_window(moves_, xcb_window_t(id), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    // Also sends a pointer query made ahead.
    xcb_flush(moves_);
    return true;
}

std::optional<QPoint> X11PanelWindows::readPointerNow()
{
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(moves_, xcb_query_pointer(moves_, root_), nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint point(reply->root_x, reply->root_y);
    free(reply);
    return point;
}

std::optional<QPoint> X11PanelWindows::pointerPosition()
{
    if (!moves_ || root_ == 0)
        return std::nullopt;
    std::optional<QPoint> point;
    if (queryAhead_) {
        const xcb_query_pointer_cookie_t cookie {*queryAhead_};
        queryAhead_.reset();
        if (sinceQueryAhead_.elapsed() <= kReadAheadMs) {
            if (xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(moves_, cookie, nullptr)) {
                point = QPoint(reply->root_x, reply->root_y);
                free(reply);
            }
        } else {
            xcb_discard_reply(moves_, cookie.sequence);
        }
    }
    if (!point)
        point = readPointerNow();
    // Errors of unchecked moves, already read with a reply: nothing else is selected here.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(moves_))
        free(event);
    // Reads in quick succession: the next one takes the answer to a query sent now (with
    // the move that usually follows), a step old when taken.
    if (sinceRead_.isValid() && sinceRead_.elapsed() <= kReadAheadMs) {
        queryAhead_ = xcb_query_pointer(moves_, root_).sequence;
        sinceQueryAhead_.start();
    }
    sinceRead_.start();
    return point;
}

namespace {

// Qt's own connection to the display, where Qt selects the events of its windows; none
// under another platform plugin.
xcb_connection_t* toolkitConnection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Selects or deselects the window's structure events on Qt's connection, keeping the rest
// of what Qt selected. The mask is read each time rather than remembered, so a window id
// the server hands out again never gets another window's mask. Main thread only.
bool selectStructureEvents(quintptr id, bool on)
{
    xcb_connection_t* connection = toolkitConnection();
    if (!connection || id == 0)
        return false;
    const xcb_window_t window = xcb_window_t(id);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (!attributes)
        return false;
    const uint32_t selected = attributes->your_event_mask;
    free(attributes);
    const uint32_t wanted = on ? selected | XCB_EVENT_MASK_STRUCTURE_NOTIFY
                               : selected & ~uint32_t(XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    if (wanted != selected) {
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &wanted);
        xcb_flush(connection);
    }
    return true;
}

} // namespace

bool X11PanelWindows::ignoreMoves(quintptr id)
{
    return selectStructureEvents(id, false);
}

void X11PanelWindows::heedMoves(quintptr id)
{
    selectStructureEvents(id, true);
}

X11PointerPressMonitor::X11PointerPressMonitor(QObject* parent)
    : PointerPressMonitor(parent), display_(x11::openDisplay())
{
    Display* display = display_.get();
    if (!display)
        return;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &inputOpcode_, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success) {
        display_.reset();
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    notifier_->setEnabled(false);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11PointerPressMonitor::readEvents);
}

X11PointerPressMonitor::~X11PointerPressMonitor()
{
    // Before the member closes the watched connection.
    notifier_.reset();
}

void X11PointerPressMonitor::select(bool on)
{
    Display* display = display_.get();
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on)
        XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
}

bool X11PointerPressMonitor::start()
{
    if (!display_)
        return false;
    if (running_)
        return true;
    select(true);
    notifier_->setEnabled(true);
    running_ = true;
    return true;
}

void X11PointerPressMonitor::stop()
{
    if (!running_)
        return;
    select(false);
    notifier_->setEnabled(false);
    running_ = false;
    readEvents(); // drop what is queued; nothing is reported once stopped
}

void X11PointerPressMonitor::readEvents()
{
    Display* display = display_.get();
    bool press = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != inputOpcode_ || !XGetEventData(display, cookie))
            continue;
        if (cookie->evtype == XI_RawButtonPress) {
            const int button = static_cast<const XIRawEvent*>(cookie->data)->detail;
            if (button < kFirstScrollButton || button > kLastScrollButton)
                press = true;
        }
        XFreeEventData(display, cookie);
    }
    // One report per read: the panel's outside test reads the pointer itself.
    if (press && running_)
        emit pressed();
}

} // namespace plomvex
