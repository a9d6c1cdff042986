#include "model/wallpaper_library.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace plomvex {

namespace {

// Splits at the first separator, empty pieces dropped: at most two pieces.
QStringList splitOnce(const QString& text, QChar separator)
{
    QString rest = text;
    while (rest.startsWith(separator))
        rest.remove(0, 1);
    const qsizetype at = rest.indexOf(separator);
    if (at < 0)
        return rest.isEmpty() ? QStringList {} : QStringList {rest};
    QStringList pieces {rest.left(at)};
    const QString second = rest.mid(at + 1);
    if (!second.isEmpty())
        pieces.append(second);
    return pieces;
}

bool isCanonicalUuid(const QString& text)
{
    if (text.size() != 36)
        return false;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != QLatin1Char('-') : !isxdigit(c.toLatin1()))
            return false;
    }
    return true;
}

QString lastPiece(const QString& name, QChar separator)
{
    const QStringList pieces = splitOnce(name, separator);
    return pieces.isEmpty() ? name : pieces.last();
}

// The order a file manager shows names in: letters by the locale's rules, case blind,
// and runs of digits by their value ("Image 9" before "Image 10"). Numeric collation
// is done here because the C locale's collator has none.
int naturalCompare(const QString& a, const QString& b, const QCollator& collator)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a[i].isDigit();
        const bool digitB = b[j].isDigit();
        qsizetype endA = i;
        qsizetype endB = j;
        while (endA < a.size() && a[endA].isDigit() == digitA)
            ++endA;
        while (endB < b.size() && b[endB].isDigit() == digitB)
            ++endB;
        const QStringView pieceA = QStringView(a).mid(i, endA - i);
        const QStringView pieceB = QStringView(b).mid(j, endB - j);
        int order = 0;
        if (digitA && digitB) {
            QStringView numberA = pieceA;
            QStringView numberB = pieceB;
            while (numberA.size() > 1 && numberA.front() == QLatin1Char('0'))
                numberA = numberA.mid(1);
            while (numberB.size() > 1 && numberB.front() == QLatin1Char('0'))
                numberB = numberB.mid(1);
            order = numberA.size() != numberB.size() ? (numberA.size() < numberB.size() ? -1 : 1)
                                                     : numberA.compare(numberB);
        } else {
            order = collator.compare(pieceA, pieceB);
        }
        if (order != 0)
            return order;
        i = endA;
        j = endB;
    }
    return (a.size() - i > 0) - (b.size() - j > 0);
}

} // namespace

Wallpaper builtInWallpaper(const QString& path)
{
    const QString name = QFileInfo(path).completeBaseName();
    return {QStringLiteral("built:") + name, lastPiece(name, QLatin1Char('-')), path, false};
}

std::vector<Wallpaper> builtInWallpaperList(const std::optional<QString>& leadImage,
                                            const std::vector<QString>& folderImages)
{
    std::vector<Wallpaper> list;
    if (leadImage)
        list.push_back({QStringLiteral("built:alpine-study"), QStringLiteral("Alpine Study"), *leadImage, false});
    std::vector<QString> sorted = folderImages;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName() < QFileInfo(b).fileName();
    });
    for (const QString& path : sorted)
        list.push_back(builtInWallpaper(path));
    return list;
}

std::optional<Wallpaper> importedWallpaper(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix() != QLatin1String("jpg") || info.fileName().startsWith(QLatin1Char('.')))
        return std::nullopt;
    if (info.isSymLink() || !info.isFile())
        return std::nullopt;
    // "<UUID>_<title>": the file name without its last extension.
    QString name = info.fileName();
    name.chop(4);
    const QStringList pieces = splitOnce(name, QLatin1Char('_'));
    if (pieces.size() != 2 || !isCanonicalUuid(pieces[0]))
        return std::nullopt;
    return Wallpaper {QStringLiteral("user:") + pieces[0], pieces[1], info.absoluteFilePath(), true};
}

std::vector<Wallpaper> listImportedWallpapers(const QString& folder)
{
    std::vector<Wallpaper> list;
    const QDir dir(folder);
    if (!dir.exists())
        return list;
    // Hidden entries are left out; links are listed so that they are seen and refused.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (std::optional<Wallpaper> wallpaper = importedWallpaper(entry.absoluteFilePath()))
            list.push_back(std::move(*wallpaper));
    }
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(list.begin(), list.end(), [&collator](const Wallpaper& a, const Wallpaper& b) {
        const int order = naturalCompare(a.title, b.title, collator);
        return order != 0 ? order < 0 : a.id < b.id;
    });
    return list;
}

QString wallpaperFolder(const QString& dataFile)
{
    return QFileInfo(dataFile).absoluteDir().filePath(QString::fromLatin1(kWallpaperFolderName));
}

QString importedWallpaperTitle(const QString& pickedFileName)
{
    const QString title = QFileInfo(pickedFileName).completeBaseName().trimmed();
    if (title.isEmpty())
        return QString::fromUtf8(kImportedWallpaperTitle);
    const QList<uint> scalars = title.toUcs4();
    if (scalars.size() <= kWallpaperTitleMaxScalars)
        return title;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()), kWallpaperTitleMaxScalars);
}

bool wallpaperSourceAdmits(WallpaperSource source, const Wallpaper& wallpaper)
{
    switch (source) {
    case WallpaperSource::all: return true;
    case WallpaperSource::bundled: return !wallpaper.isImported;
    case WallpaperSource::imported: return wallpaper.isImported;
    }
    return true;
}

std::vector<Wallpaper> wallpapersFiltered(const std::vector<Wallpaper>& wallpapers, WallpaperSource source)
{
    std::vector<Wallpaper> kept;
    std::copy_if(wallpapers.begin(), wallpapers.end(), std::back_inserter(kept),
                 [source](const Wallpaper& w) { return wallpaperSourceAdmits(source, w); });
    return kept;
}

std::vector<Wallpaper> availableWallpapers(const std::vector<Wallpaper>& builtIn,
                                           const std::vector<Wallpaper>& imported, WallpaperSource source)
{
    std::vector<Wallpaper> joined = builtIn;
    joined.insert(joined.end(), imported.begin(), imported.end());
    std::vector<Wallpaper> filtered = wallpapersFiltered(joined, source);
    return filtered.empty() ? builtIn : filtered;
}

std::optional<Wallpaper> currentWallpaper(const std::vector<Wallpaper>& available,
                                          const std::optional<QString>& rotatingID,
                                          const std::optional<QString>& chosenID)
{
    if (available.empty())
        return std::nullopt;
    const std::optional<QString>& wanted = rotatingID ? rotatingID : chosenID;
    if (wanted) {
        for (const Wallpaper& w : available) {
            if (w.id == *wanted)
                return w;
        }
    }
    return available.front();
}

std::optional<Wallpaper> steppedWallpaper(const std::vector<Wallpaper>& available,
                                          const std::optional<QString>& currentID, int step)
{
    if (available.empty())
        return std::nullopt;
    const int n = int(available.size());
    if (currentID) {
        for (int i = 0; i < n; ++i) {
            if (available[size_t(i)].id == *currentID)
                return available[size_t((i + step % n + n) % n)];
        }
    }
    return available.front();
}

void chooseHomeWallpaper(TrackingData& data, const Wallpaper& wallpaper)
{
    data.homeWallpaperID = wallpaper.id;
    HomeAppearance appearance = data.homeAppearance.value_or(HomeAppearance {});
    if (wallpaperSourceAdmits(appearance.source, wallpaper))
        return;
    appearance.source = WallpaperSource::all;
    data.homeAppearance = appearance;
}

} // namespace plomvex
