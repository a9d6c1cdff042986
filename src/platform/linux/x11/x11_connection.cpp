#include "platform/linux/x11/x11_connection.h"

#include "platform/linux/x11/x11_display.h"

#include <X11/Xlib.h>

namespace plomvex {

namespace {
void keepRunningAfterConnectionLoss(Display*, void*)
{
}
} // namespace

Display* openX11Display()
{
    Display* display = x11::openDisplay().release();
    if (display)
        XSetIOErrorExitHandler(display, keepRunningAfterConnectionLoss, nullptr);
    return display;
}

} // namespace plomvex
