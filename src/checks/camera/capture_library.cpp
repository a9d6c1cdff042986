#include "checks/camera/capture_library.h"

#include "engine/atomic_file.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {
namespace {

constexpr int kMaxNameParts = 4;

// Seconds since 1970 as the shortest text that reads back the same, always with a fraction.
QString secondsText(double seconds)
{
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(written.ptr - buffer));
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

// A finite number as written in a name, in any locale.
std::optional<double> readSeconds(const QString& text)
{
    std::string bytes = text.toStdString();
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (begin == end || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Splits at "_" into at most four parts, dropping empty parts; the last keeps any
// further underscores.
QStringList nameParts(const QString& name)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size() && parts.size() < kMaxNameParts - 1; ++i) {
        if (name.at(i) != u'_')
            continue;
        if (i > start)
            parts.append(name.mid(start, i - start));
        start = i + 1;
    }
    if (start < name.size())
        parts.append(name.mid(start));
    return parts;
}

bool isPlainFile(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

CaptureLibrary::CaptureLibrary(QString root)
    : root_(std::move(root))
{
}

CaptureLibrary CaptureLibrary::besideDataFile(const QString& dataFile)
{
    return CaptureLibrary(QFileInfo(dataFile).dir().filePath(QStringLiteral("Captures")));
}

QString CaptureLibrary::fileName(CaptureKind kind, Date date, const QUuid& id, std::optional<ScreenFrameRole> role)
{
    QString name = fileNamePrefix(kind) + u'_' + secondsText(date + kReferenceDateOffset) + u'_'
        + id.toString(QUuid::WithoutBraces).toUpper();
    if (kind == CaptureKind::screen && role)
        name += fileNameSuffix(*role);
    return name + QStringLiteral(".jpg");
}

std::optional<CaptureFile> CaptureLibrary::parse(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (!name.endsWith(QLatin1String(".jpg")) || !isPlainFile(path))
        return std::nullopt;
    const QStringList parts = nameParts(name.chopped(4));
    if (parts.size() < 3)
        return std::nullopt;
    CaptureFile capture;
    capture.path = path;
    if (parts.at(0) == QLatin1String("Screen"))
        capture.kind = CaptureKind::screen;
    else if (parts.at(0) == QLatin1String("Camera"))
        capture.kind = CaptureKind::camera;
    else
        return std::nullopt;
    const std::optional<double> seconds = readSeconds(parts.at(1));
    if (!seconds)
        return std::nullopt;
    static const QRegularExpression uuid(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!uuid.match(parts.at(2)).hasMatch())
        return std::nullopt;
    if (capture.kind == CaptureKind::screen && parts.size() == kMaxNameParts) {
        if (parts.at(3) == QLatin1String("window"))
            capture.screenRole = ScreenFrameRole::checked;
        else if (parts.at(3) == QLatin1String("display"))
            capture.screenRole = ScreenFrameRole::snapshot;
    }
    capture.date = *seconds - kReferenceDateOffset;
    return capture;
}

Outcome<std::vector<CaptureFile>> CaptureLibrary::list(int limit) const
{
    using Listing = Outcome<std::vector<CaptureFile>>;
    std::vector<CaptureFile> captures;
    const QFileInfo folder(root_);
    if (!folder.exists() && !folder.isSymLink())
        return captures;
    const QDir dir(root_);
    if (!folder.isDir() || !dir.isReadable())
        return Listing::failure(QStringLiteral("The folder “%1” couldn’t be read.").arg(root_));
    for (const QString& name : dir.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name.startsWith(u'.'))
            continue;
        if (std::optional<CaptureFile> capture = parse(dir.filePath(name)))
            captures.push_back(std::move(*capture));
    }
    std::stable_sort(captures.begin(), captures.end(),
        [](const CaptureFile& a, const CaptureFile& b) { return a.date > b.date; });
    captures.resize(std::min<size_t>(captures.size(), size_t(std::max(limit, 0))));
    return captures;
}

Status CaptureLibrary::createFolder() const
{
    const QByteArray path = QFile::encodeName(root_);
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) {
        if (!QDir().mkpath(QFileInfo(root_).absolutePath()))
            return Status::failure(QStringLiteral("The folder “%1” couldn’t be created.").arg(QFileInfo(root_).absolutePath()));
        if (::mkdir(path.constData(), kPrivateFolderMode) != 0 && errno != EEXIST)
            return Status::failure(QStringLiteral("The folder “%1” couldn’t be created: %2").arg(root_, QString::fromLocal8Bit(strerror(errno))));
        if (::lstat(path.constData(), &status) != 0)
            return Status::failure(QStringLiteral("The folder “%1” couldn’t be read.").arg(root_));
    }
    // Thumbnails show the user's screen and face: only a folder of the user's own, never a
    // link to somewhere else, and no one else may look in.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return Status::failure(QStringLiteral("“%1” is not a folder of yours.").arg(root_));
    if ((status.st_mode & 07777) != kPrivateFolderMode && ::chmod(path.constData(), kPrivateFolderMode) != 0)
        return Status::failure(QStringLiteral("The folder “%1” couldn’t be made private.").arg(root_));
    return Status::success();
}

Status CaptureLibrary::save(const QByteArray& jpeg, CaptureKind kind, Date date, std::optional<ScreenFrameRole> role,
    FileSystemSteps& steps) const
{
    if (const Status folder = createFolder(); !folder)
        return folder;
    const QString path = QDir(root_).filePath(fileName(kind, date, QUuid::createUuid(), role));
    return writeFileAtomically(path, std::string_view(jpeg.constData(), size_t(jpeg.size())), steps);
}

Status CaptureLibrary::applyRetention(std::int64_t days, Date now, const Remove& remove) const
{
    const Date cutoff = now - double(days) * kDaySeconds;
    const Outcome<std::vector<CaptureFile>> captures = list(std::numeric_limits<int>::max());
    if (!captures)
        return Status::failure(captures.error());
    std::optional<QString> firstError;
    int position = 0;
    for (const CaptureFile& capture : captures.value()) {
        if ((capture.date < cutoff || position >= kMaxFiles) && !remove(capture.path) && !firstError)
            firstError = QStringLiteral("“%1” couldn’t be deleted.").arg(QFileInfo(capture.path).fileName());
        ++position;
    }
    return firstError ? Status::failure(*firstError) : Status::success();
}

} // namespace plomvex
