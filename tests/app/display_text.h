#pragma once

// Include last: Xlib defines macros (None, Bool, Status, ...) that clash with other headers.

#include "platform/linux/vision/tesseract_text_recognizer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#undef Status // Xlib's; the tests mean the record's

namespace plomvex::test {

// What the test display shows in `area` (root coordinates), read straight from the X server.
inline QImage grabDisplay(const QRect& area)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    QImage image;
    if (XImage* pixels = XGetImage(display, DefaultRootWindow(display), area.x(), area.y(), unsigned(area.width()),
                                   unsigned(area.height()), AllPlanes, ZPixmap)) {
        image = QImage(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                image.setPixel(x, y, QRgb(0xff000000u | (XGetPixel(pixels, x, y) & 0xffffffu)));
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    return image;
}

// A digest of what `area` of the display shows.
inline QByteArray displayDigest(const QRect& area)
{
    const QImage shot = grabDisplay(area);
    if (shot.isNull())
        return {};
    return QCryptographicHash::hash(QByteArrayView(shot.constBits(), shot.sizeInBytes()), QCryptographicHash::Sha256);
}

// A picture of the whole display for looking at, when PLOMVEX_RENDER_DIR names a folder.
inline void saveScreen(const QString& name)
{
    const QString folder = qEnvironmentVariable("PLOMVEX_RENDER_DIR");
    if (folder.isEmpty())
        return;
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const QRect whole(0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
    XCloseDisplay(display);
    QDir().mkpath(folder);
    grabDisplay(whole).save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The text OCR reads in `area` of the display, enlarged first: the program's small type
// is 12 px high. The picture is kept as `<picture>.png` when PLOMVEX_RENDER_DIR names a folder.
inline QString readDisplayText(const QRect& area, const QString& picture)
{
    const QImage shot = grabDisplay(area);
    if (shot.isNull())
        return {};
    if (const QString folder = qEnvironmentVariable("PLOMVEX_RENDER_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        shot.save(QDir(folder).filePath(picture + QStringLiteral(".png")));
    }
    // Kept for the test program's life and never destroyed: the recognizer's engines may
    // not outlive Tesseract's own caches, which go at exit before a static's destructor runs.
    static TesseractTextRecognizer* const recognizer = new TesseractTextRecognizer();
    const Outcome<QStringList> read = recognizer->recognizeText(
        shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), RecognitionCancel());
    return read.ok() ? read.value().join(QLatin1Char(' ')) : QString();
}

// Paints the desktop's own background (the root window) in one light colour, so that a
// dark box a window leaves on it shows.
inline bool paintDesktop(const QColor& colour)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const ::Window root = DefaultRootWindow(display);
    XColor pixel {};
    pixel.red = ushort(colour.red() * 257);
    pixel.green = ushort(colour.green() * 257);
    pixel.blue = ushort(colour.blue() * 257);
    const bool allocated = XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &pixel);
    if (allocated) {
        XSetWindowBackground(display, root, pixel.pixel);
        XClearWindow(display, root);
    }
    XCloseDisplay(display);
    return allocated;
}

// Paints the desktop in one light colour as a desktop's background setter does: a picture
// on the root window, named in `_XROOTPMAP_ID`, which a compositing manager draws as the
// desktop (where it would otherwise draw a grey of its own). The picture outlives this
// connection, as the setter's does.
inline bool paintDesktopPicture(const QColor& colour)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    const ::Window root = RootWindow(display, screen);
    XColor pixel {};
    pixel.red = ushort(colour.red() * 257);
    pixel.green = ushort(colour.green() * 257);
    pixel.blue = ushort(colour.blue() * 257);
    const bool allocated = XAllocColor(display, DefaultColormap(display, screen), &pixel);
    if (allocated) {
        const unsigned width = unsigned(DisplayWidth(display, screen));
        const unsigned height = unsigned(DisplayHeight(display, screen));
        const Pixmap picture = XCreatePixmap(display, root, width, height, unsigned(DefaultDepth(display, screen)));
        GC gc = XCreateGC(display, picture, 0, nullptr);
        XSetForeground(display, gc, pixel.pixel);
        XFillRectangle(display, picture, gc, 0, 0, width, height);
        XFreeGC(display, gc);
        XChangeProperty(display, root, XInternAtom(display, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&picture), 1);
        XSetWindowBackgroundPixmap(display, root, picture);
        XClearWindow(display, root);
        XSetCloseDownMode(display, RetainPermanent);
    }
    XCloseDisplay(display);
    return allocated;
}

// True while a compositing manager owns the display's selection for one.
inline bool compositorRuns()
{
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const bool owned = XGetSelectionOwner(display, XInternAtom(display, name.constData(), False)) != 0;
    XCloseDisplay(display);
    return owned;
}

// The pixels of `shot` (taken at `frame`, root coordinates) that differ from `desktop`,
// outside `painted` (frame coordinates) widened by `slack` pixels each way and outside
// `others` (root coordinates: other windows that may overlap).
inline int changedOutside(const QImage& shot, const QRect& frame, const QRegion& painted, const QColor& desktop,
                          const QRegion& others, int slack = 2)
{
    QRegion allowed;
    for (int dx = -slack; dx <= slack; ++dx)
        for (int dy = -slack; dy <= slack; ++dy)
            allowed += painted.translated(dx, dy);
    allowed += others.translated(-frame.topLeft());
    int changed = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!allowed.contains(QPoint(x, y)) && QColor(shot.pixel(x, y)) != desktop)
                ++changed;
    return changed;
}

// The pixels of `shot` (taken at `frame`, root coordinates) inside `painted` (frame
// coordinates) where `drawing` (premultiplied, frame coordinates) covers only partly, that
// show much darker than both the drawing's own colour there and `desktop`: a figure's edge
// blended with a dark window background. Pixels in `others` (root coordinates) are left out.
inline int darkFringe(const QImage& shot, const QRect& frame, const QRegion& painted, const QImage& drawing,
                      const QColor& desktop, const QRegion& others)
{
    constexpr int kMuchDarker = 16; // of 255 grey levels
    const QImage colours = drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRegion mine = painted - others.translated(-frame.topLeft());
    int fringe = 0;
    for (int y = 0; y < shot.height() && y < colours.height(); ++y) {
        for (int x = 0; x < shot.width() && x < colours.width(); ++x) {
            const QRgb drawn = colours.pixel(x, y);
            if (qAlpha(drawn) == 255 || qAlpha(drawn) == 0 || !mine.contains(QPoint(x, y)))
                continue;
            const int own = qGray(qUnpremultiply(drawn));
            if (qGray(shot.pixel(x, y)) < std::min(own, qGray(desktop.rgb())) - kMuchDarker)
                ++fringe;
        }
    }
    return fringe;
}

} // namespace plomvex::test
