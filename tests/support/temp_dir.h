#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace plomvex::test {

// A folder removed with everything in it when the test ends.
class TempDir {
public:
    TempDir() { dir_.setAutoRemove(true); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace plomvex::test
