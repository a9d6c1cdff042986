#include "engine/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {

Outcome<std::unique_ptr<QFile>> openRegularFile(const QString& path)
{
    using Result = Outcome<std::unique_ptr<QFile>>;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        const int error = errno;
        return Result::failure(QStringLiteral("The file couldn’t be opened. ")
                               + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.'));
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return Result::failure(QString::fromUtf8(kNotARegularFile));
    }
    // Reads of a regular file never wait; the flag is dropped so nothing downstream sees it.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return Result::failure(QStringLiteral("The file couldn’t be opened. ") + file->errorString());
    }
    return Result(std::move(file));
}

} // namespace plomvex
