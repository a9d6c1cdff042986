#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace plomvex::test {

// The bytes of a file; empty when it cannot be read (e.g. it does not exist).
inline QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace plomvex::test
