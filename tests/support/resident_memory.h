#pragma once

#include <QByteArray>
#include <QFile>

namespace plomvex::test {

// Resident memory of this process, in kB (0 when it cannot be read).
inline long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace plomvex::test
