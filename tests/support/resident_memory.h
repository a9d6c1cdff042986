#pragma once

#include <QByteArray>
#include <QFile>

namespace plomvex::test {

// Resident memory of process `pid` (this one when 0), in kB (0 when it cannot be read).
inline long residentKilobytes(qint64 pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace plomvex::test
