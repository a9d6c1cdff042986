#include "platform/linux/x11_window_pixels.h"

#include <QByteArray>
#include <QtGlobal>

namespace plomvex {

void sendWindowPixelsOverConnection()
{
    // Qt's X11 plugin reads this once, when it opens its display connection.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}

} // namespace plomvex
