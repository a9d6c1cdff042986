#include "x11_text_window_process.h"

#include "x11_window_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace plomvex::test {

namespace {
constexpr int kWidth = 800;
constexpr int kHeight = 300;
// The core "fixed" font is small; each glyph pixel is drawn as a square of this side so
// the text reads like ordinary screen text.
constexpr int kEnlarge = 3;

// The window's background: black text on white, enlarged pixel by pixel.
Pixmap textBackground(Display* display, Window window, const std::vector<std::string>& lines)
{
    const int screen = DefaultScreen(display);
    const unsigned depth = unsigned(DefaultDepth(display, screen));
    const int smallWidth = kWidth / kEnlarge;
    const int smallHeight = kHeight / kEnlarge;
    Pixmap small = XCreatePixmap(display, window, unsigned(smallWidth), unsigned(smallHeight), depth);
    GC gc = XCreateGC(display, small, 0, nullptr);
    XSetForeground(display, gc, WhitePixel(display, screen));
    XFillRectangle(display, small, gc, 0, 0, unsigned(smallWidth), unsigned(smallHeight));
    XSetForeground(display, gc, BlackPixel(display, screen));
    int baseline = 20;
    for (const std::string& line : lines) {
        XDrawString(display, small, gc, 8, baseline, line.c_str(), int(line.size()));
        baseline += 18;
    }
    XImage* glyphs = XGetImage(display, small, 0, 0, unsigned(smallWidth), unsigned(smallHeight), AllPlanes, ZPixmap);
    Pixmap large = XCreatePixmap(display, window, unsigned(kWidth), unsigned(kHeight), depth);
    for (int y = 0; y < smallHeight; ++y)
        for (int x = 0; x < smallWidth; ++x) {
            XSetForeground(display, gc, XGetPixel(glyphs, x, y));
            XFillRectangle(display, large, gc, x * kEnlarge, y * kEnlarge, kEnlarge, kEnlarge);
        }
    XDestroyImage(glyphs);
    XFreeGC(display, gc);
    XFreePixmap(display, small);
    return large;
}
} // namespace

pid_t startX11TextWindowProcess(const std::string& title, const std::vector<std::string>& lines)
{
    return startX11WindowProcess(X11WindowLook{
        .x = 20,
        .y = 20,
        .width = kWidth,
        .height = kHeight,
        .background = 0xffffff,
        .windowClass = "plainviewer",
        .title = title,
        .raised = true,
        .paint =
            [&lines](Display* display, Window window) {
                const Pixmap background = textBackground(display, window, lines);
                XSetWindowBackgroundPixmap(display, window, background);
                XFreePixmap(display, background);
            },
    });
}

} // namespace plomvex::test
