#include "platform/linux/x11/x11_input_event_source.h"

#include "platform/linux/x11/x11_connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/scrnsaver.h>

#include <limits>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plomvex {

namespace {
constexpr double kNever = -std::numeric_limits<double>::infinity();
// Raw events arrive even during another client's grab from XInput 2.1 on.
constexpr int kInputMajor = 2;
constexpr int kInputMinor = 2;
// X buttons 4 to 7 are the scroll wheel: up, down, left, right.
constexpr int kFirstScrollButton = 4;
constexpr int kLastScrollButton = 7;

size_t index(InputEventType type)
{
    return size_t(type);
}

InputEventType buttonType(int button)
{
    switch (button) {
    case 1: return InputEventType::leftMouseDown;
    case 3: return InputEventType::rightMouseDown;
    default: return InputEventType::otherMouseDown;
    }
}

bool movesPointer(const XIRawEvent* raw)
{
    // Valuators 0 and 1 are the pointer axes; others (smooth scrolling) are not movement.
    int bytes = raw->valuators.mask_len;
    return bytes > 0 && (XIMaskIsSet(raw->valuators.mask, 0) || XIMaskIsSet(raw->valuators.mask, 1));
}
} // namespace

X11InputEventSource::X11InputEventSource(const Clock& clock)
    : clock_(clock)
{
    for (auto& last : lastEvent_)
        last.store(kNever);
    display_ = openX11Display();
    if (!display_)
        return;
    if (!selectRawEvents()) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return;
    }
    seedAgesFromIdleTime();
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return;
    }
    reader_ = std::thread([this] { readEvents(); });
}

X11InputEventSource::~X11InputEventSource()
{
    if (reader_.joinable()) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(wakeFd_, &one, sizeof one);
        reader_.join();
    }
    if (wakeFd_ >= 0)
        close(wakeFd_);
    if (display_)
        XCloseDisplay(display_);
}

bool X11InputEventSource::selectRawEvents()
{
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display_, "XInputExtension", &inputOpcode_, &event, &error))
        return false;
    int major = kInputMajor;
    int minor = kInputMinor;
    if (XIQueryVersion(display_, &major, &minor) != Success)
        return false;

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask;
    // Master devices only, so a key typed on a slave keyboard is counted once.
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    XSync(display_, False);
    return true;
}

void X11InputEventSource::seedAgesFromIdleTime()
{
    int event = 0;
    int error = 0;
    if (!XScreenSaverQueryExtension(display_, &event, &error))
        return;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return;
    if (XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info)) {
        double seeded = clock_.uptime() - double(info->idle) / 1000.0;
        for (auto& last : lastEvent_)
            last.store(seeded);
    }
    XFree(info);
}

void X11InputEventSource::readEvents()
{
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != inputOpcode_)
                continue;
            if (!XGetEventData(display_, cookie))
                continue;
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            switch (cookie->evtype) {
            case XI_RawKeyPress:
                record(InputEventType::keyDown);
                break;
            case XI_RawButtonPress:
                if (raw->detail >= kFirstScrollButton && raw->detail <= kLastScrollButton)
                    record(InputEventType::scrollWheel);
                else
                    record(buttonType(raw->detail));
                break;
            case XI_RawMotion:
                if (movesPointer(raw))
                    record(InputEventType::mouseMoved);
                break;
            }
            XFreeEventData(display_, cookie);
        }
        fds[0].revents = fds[1].revents = 0;
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents != 0)
            return;
        // The server went away: the counters stand still from here on.
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            return;
    }
}

void X11InputEventSource::record(InputEventType type)
{
    if (type != InputEventType::mouseMoved)
        counters_[index(type)].fetch_add(1, std::memory_order_relaxed);
    lastEvent_[index(type)].store(clock_.uptime(), std::memory_order_relaxed);
}

std::vector<InputEventCounters> X11InputEventSource::inputEventCounts() const
{
    if (!display_)
        return {};
    InputEventCounters counters;
    for (size_t i = 0; i < counters.size(); ++i)
        counters[i] = counters_[i].load(std::memory_order_relaxed);
    return {counters};
}

double X11InputEventSource::secondsSinceLastEvent(InputEventType type) const
{
    double last = lastEvent_[index(type)].load(std::memory_order_relaxed);
    if (!display_ || last == kNever)
        return std::numeric_limits<double>::infinity();
    return std::max(0.0, clock_.uptime() - last);
}

} // namespace plomvex
