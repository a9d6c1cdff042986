#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

struct _XDisplay; // Xlib's Display; its header is kept out of the tests (it defines Status)

namespace plomvex::test {

// The window another program shows in front.
struct X11WindowLook {
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned long background = 0; // a pixel value
    std::string windowClass;
    std::string title;            // none when empty
    bool raised = false;          // mapped on top of its siblings
    // Draws on the window before it is mapped (e.g. sets a background pixmap).
    std::function<void(_XDisplay* display, unsigned long window)> paint;
};

// Starts another program with a window in front: a child process that maps a window
// looking as `look` says, sets its process id on it and makes the root window's client
// list and active window name it (the virtual display has no window manager). Returns
// the child's process id, or -1.
pid_t startX11WindowProcess(const X11WindowLook& look);

// Ends a child started above.
void stopX11WindowProcess(pid_t child);

} // namespace plomvex::test
