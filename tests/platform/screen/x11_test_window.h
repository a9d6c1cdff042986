#pragma once

// gtest and Qt first: Xlib's macros clash with their names.
#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

#include "platform/x11_test_support.h" // waitUntil, xdotool
#include "platform/linux/x11/x11_support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>

// Tests describe windows with designated initializers; omitted fields keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace plomvex::test {

// A test with a connection to the X display; skipped where there is none.
class X11DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X11 display";
        display_ = x11::openDisplay();
        ASSERT_TRUE(display_);
    }

    x11::DisplayConnection display_;
};

// A plain top-level window on the test display (no window manager under Xvfb):
// a solid colour with lines of text in the core "fixed" font, kept as the
// window's background so the server redraws it whenever needed.
struct TestWindowSpec {
    int x = 0;
    int y = 0;
    int width = 300;
    int height = 200;
    unsigned long colour = 0xffffff;
    QStringList lines;
    QByteArray title;
    long pid = 0; // _NET_WM_PID, none when 0
    const char* type = nullptr; // _NET_WM_WINDOW_TYPE_..., none when null
};

class TestWindow {
public:
    TestWindow(Display* display, const TestWindowSpec& spec) : display_(display)
    {
        const int screen = DefaultScreen(display);
        const Window root = RootWindow(display, screen);
        window_ = XCreateSimpleWindow(display, root, spec.x, spec.y, unsigned(spec.width), unsigned(spec.height), 0,
                                      0, spec.colour);
        Pixmap background = XCreatePixmap(display, window_, unsigned(spec.width), unsigned(spec.height),
                                          unsigned(DefaultDepth(display, screen)));
        GC gc = XCreateGC(display, background, 0, nullptr);
        XSetForeground(display, gc, spec.colour);
        XFillRectangle(display, background, gc, 0, 0, unsigned(spec.width), unsigned(spec.height));
        XSetForeground(display, gc, 0x000000);
        int baseline = 20;
        for (const QString& line : spec.lines) {
            const QByteArray text = line.toLatin1();
            XDrawString(display, background, gc, 10, baseline, text.constData(), int(text.size()));
            baseline += 18;
        }
        XFreeGC(display, gc);
        XSetWindowBackgroundPixmap(display, window_, background);
        XFreePixmap(display, background);

        if (!spec.title.isEmpty()) {
            XStoreName(display, window_, spec.title.constData());
            XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_NAME", False),
                            XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(spec.title.constData()), int(spec.title.size()));
        }
        if (spec.pid) {
            XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&spec.pid), 1);
        }
        if (spec.type) {
            const Atom type = XInternAtom(display, spec.type, False);
            XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
        }
        XMapRaised(display, window_);
        XSync(display, False);
    }
    ~TestWindow()
    {
        XDestroyWindow(display_, window_);
        XSync(display_, False);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    Window id() const { return window_; }
    void raise()
    {
        XRaiseWindow(display_, window_);
        XSync(display_, False);
    }

private:
    Display* display_;
    Window window_;
};

} // namespace plomvex::test
