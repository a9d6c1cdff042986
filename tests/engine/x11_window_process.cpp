#include "x11_window_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace plomvex::test {

namespace {
void setProperty(Display* display, Window window, const char* name, Atom type, long value)
{
    XChangeProperty(display, window, XInternAtom(display, name, False), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
}
} // namespace

pid_t startX11WindowProcess(const X11WindowLook& look)
{
    std::vector<char> name(look.windowClass.begin(), look.windowClass.end());
    name.push_back('\0');
    const pid_t child = fork();
    if (child != 0)
        return child;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        _exit(1);
    const Window root = DefaultRootWindow(display);
    const Window window =
        XCreateSimpleWindow(display, root, look.x, look.y, look.width, look.height, 0, 0, look.background);
    if (look.paint)
        look.paint(display, window);
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(display, window, &hint);
    if (!look.title.empty())
        XStoreName(display, window, look.title.c_str());
    setProperty(display, window, "_NET_WM_PID", XA_CARDINAL, long(getpid()));
    if (look.raised)
        XMapRaised(display, window);
    else
        XMapWindow(display, window);
    setProperty(display, root, "_NET_CLIENT_LIST", XA_WINDOW, long(window));
    setProperty(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW, long(window));
    XSync(display, False);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    for (;;)
        pause();
}

void stopX11WindowProcess(pid_t child)
{
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

} // namespace plomvex::test
