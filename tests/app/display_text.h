#pragma once

// Include last: Xlib defines macros (None, Bool, Status, ...) that clash with other headers.

#include "platform/linux/tesseract_text_recognizer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>

#include <X11/Xlib.h>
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

} // namespace plomvex::test
