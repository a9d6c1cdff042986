#include "platform/linux/vision/video_device.h"

#include <QDir>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace plomvex {

QString firstVideoDevice()
{
    QDir dev(QStringLiteral("/dev"));
    QStringList names = dev.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    int best = -1;
    for (const QString& name : names) {
        bool ok = false;
        const int number = name.mid(5).toInt(&ok);
        if (ok && (best < 0 || number < best))
            best = number;
    }
    return best < 0 ? QString() : QStringLiteral("/dev/video%1").arg(best);
}

Camera::Authorization videoDeviceAuthorization(const QString& imageSequence)
{
    if (!imageSequence.isEmpty())
        return Camera::Authorization::authorized;
    const QString device = firstVideoDevice();
    if (device.isEmpty())
        return Camera::Authorization::authorized;
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return Camera::Authorization::authorized;
    }
    return errno == EACCES || errno == EPERM ? Camera::Authorization::denied : Camera::Authorization::authorized;
}

bool videoDevicePresent(const QString& imageSequence)
{
    return !imageSequence.isEmpty() || !firstVideoDevice().isEmpty();
}

} // namespace plomvex
