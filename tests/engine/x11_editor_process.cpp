#include "x11_editor_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace plomvex::test {

namespace {
void setProperty(Display* display, Window window, const char* name, Atom type, const long* values)
{
    XChangeProperty(display, window, XInternAtom(display, name, False), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), 1);
}
} // namespace

pid_t startX11EditorProcess()
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        _exit(1);
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 10, 10, 300, 200, 0, 0, 0);
    char name[] = "kate";
    XClassHint hint{name, name};
    XSetClassHint(display, window, &hint);
    const long pid = getpid();
    setProperty(display, window, "_NET_WM_PID", XA_CARDINAL, &pid);
    XMapWindow(display, window);
    const long id = long(window);
    setProperty(display, root, "_NET_CLIENT_LIST", XA_WINDOW, &id);
    setProperty(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW, &id);
    XSync(display, False);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    for (;;)
        pause();
}

void stopX11EditorProcess(pid_t child)
{
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

} // namespace plomvex::test
