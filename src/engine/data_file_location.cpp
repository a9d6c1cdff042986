#include "engine/data_file_location.h"

#include <QDir>
#include <QFile>

#include <optional>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// As the kernel does: a longer chain of links is a loop.
constexpr int kMaxLinkHops = 40;

std::optional<QString> realPath(const QString& path)
{
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    const QString result = QFile::decodeName(resolved);
    std::free(resolved);
    return result;
}

// The deepest folder of `path` that exists, resolved, with the rest appended as written.
QString resolvedThroughExistingFolders(const QString& path)
{
    QString rest;
    QString head = path;
    for (;;) {
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return path;
        rest.prepend(head.mid(slash));
        head.truncate(slash);
        if (const std::optional<QString> folder = realPath(head))
            return (*folder == QLatin1String("/") ? QString() : *folder) + rest;
    }
}

} // namespace

QString resolvedFilePath(const QString& path)
{
    QString current = standardisedFilePath(path);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (const std::optional<QString> real = realPath(current))
            return *real;
        // Missing, or a link to something missing: follow such a link by hand to where
        // the file will be created.
        const QByteArray name = QFile::encodeName(current);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(name.constData(), target, sizeof target);
        if (length <= 0 || size_t(length) >= sizeof target)
            break;
        const QString link = QFile::decodeName(QByteArray(target, length));
        if (link.startsWith(QLatin1Char('/'))) {
            current = link;
        } else {
            const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
            current = current.left(slash + 1) + link;
        }
    }
    return resolvedThroughExistingFolders(current);
}

} // namespace plomvex
