#include "engine/data_file_location.h"

#include <QDir>

namespace plomvex {

QString defaultDataFileURLFor(const QProcessEnvironment& environment, const QString& homeFolder)
{
    QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir(homeFolder).filePath(QStringLiteral(".local/share"));
    return standardisedFilePath(
        QDir(dataHome).filePath(QStringLiteral("%1/%2").arg(QLatin1String(kDataFolderName),
                                                            QLatin1String(kDataFileName))));
}

QString defaultDataFileURL()
{
    static const QString path = defaultDataFileURLFor(QProcessEnvironment::systemEnvironment(), QDir::homePath());
    return path;
}

QString chooseDataFile(const QProcessEnvironment& environment, const QString& defaultFile)
{
    const QString variable = QLatin1String(kDataFileVariable);
    if (environment.contains(variable))
        return QDir::current().absoluteFilePath(environment.value(variable));
    return defaultFile;
}

QString standardisedFilePath(const QString& path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

bool sameFilePath(const QString& a, const QString& b)
{
    return standardisedFilePath(a) == standardisedFilePath(b);
}

} // namespace plomvex
