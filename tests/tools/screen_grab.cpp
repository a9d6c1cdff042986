// Reads a rectangle of the X display and prints a digest of its pixels; with a file name,
// also saves it as a picture. The X11 program tests run offscreen themselves, so they ask
// this helper what the display shows.
//
//   plomvex-screen-grab X Y WIDTH HEIGHT [FILE]

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5 || !QGuiApplication::primaryScreen()) {
        std::fputs("usage: plomvex-screen-grab X Y WIDTH HEIGHT [FILE]\n", stderr);
        return 2;
    }
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, arguments[1].toInt(), arguments[2].toInt(), arguments[3].toInt(),
                                          arguments[4].toInt())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return 1;
    if (arguments.size() > 5 && !image.save(arguments[5]))
        return 1;
    const QByteArray bits(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    std::printf("%s\n", QCryptographicHash::hash(bits, QCryptographicHash::Sha256).toHex().constData());
    return 0;
}
