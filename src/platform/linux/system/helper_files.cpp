#include "platform/linux/system/helper_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace plomvex {

namespace {
// From the install rules: the private folders as seen from the program's own folder.
constexpr const char* kHelpersFromProgram = PLOMVEX_HELPERS_FROM_PROGRAM;
constexpr const char* kSharedFromProgram = PLOMVEX_SHARED_FROM_PROGRAM;
} // namespace

QString helperFile(const QString& programDir, const QString& name)
{
    const QDir dir(programDir);
    const QString installed = QDir::cleanPath(dir.filePath(QLatin1String(kHelpersFromProgram) + u'/' + name));
    const QString beside = dir.filePath(name);
    return !QFileInfo::exists(installed) && QFileInfo::exists(beside) ? beside : installed;
}

QString helperFile(const QString& name)
{
    return helperFile(QCoreApplication::applicationDirPath(), name);
}

QString sharedFile(const QString& name)
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QLatin1String(kSharedFromProgram) + u'/' + name));
}

} // namespace plomvex
