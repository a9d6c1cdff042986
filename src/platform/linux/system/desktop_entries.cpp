#include "platform/linux/system/desktop_entries.h"

#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

namespace plomvex {

namespace {
constexpr qint64 kMaxDesktopFileBytes = 256 * 1024;

// Name[xx_YY], then Name[xx], then Name.
QString localizedName(const QHash<QString, QString>& keys)
{
    QString locale = QLocale::system().name();
    QString language = locale.section('_', 0, 0);
    for (const QString& key : {QStringLiteral("Name[%1]").arg(locale), QStringLiteral("Name[%1]").arg(language),
             QStringLiteral("Name")}) {
        QString value = keys.value(key);
        if (!value.isEmpty())
            return value;
    }
    return {};
}
} // namespace

DesktopEntries::DesktopEntries(QStringList applicationDirs) : dirs_(std::move(applicationDirs)) {}

QStringList DesktopEntries::standardApplicationDirs()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

std::optional<DesktopEntry> DesktopEntries::match(const QString& gtkApplicationId, const QString& wmInstance,
    const QString& wmClass)
{
    loadIfStale(false);
    auto found = find(gtkApplicationId, wmInstance, wmClass);
    if (!found) {
        loadIfStale(true);
        found = find(gtkApplicationId, wmInstance, wmClass);
    }
    return found;
}

void DesktopEntries::loadIfStale(bool missed)
{
    if (!loadedAt_.isValid() || (missed && loadedAt_.elapsed() >= kRescanIntervalMs))
        load();
}

void DesktopEntries::load()
{
    byLowerId_.clear();
    idByWMClass_.clear();
    loadedAt_.start();
    for (const QString& dir : dirs_) {
        QDirIterator files(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QString path = files.next();
            // The id of applications/sub/app.desktop is "sub-app".
            QString id = QDir(dir).relativeFilePath(path).replace('/', '-');
            id.chop(int(sizeof(".desktop") - 1));
            if (!byLowerId_.contains(id.toLower()))
                readFile(path, id);
        }
    }
}

void DesktopEntries::readFile(const QString& path, const QString& id)
{
    QFile file(path);
    if (file.size() > kMaxDesktopFileBytes || !file.open(QIODevice::ReadOnly))
        return;
    QHash<QString, QString> keys;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        int equals = line.indexOf('=');
        if (!inMainGroup || line.startsWith('#') || equals <= 0)
            continue;
        keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    // A hidden entry counts as deleted, and hides the same id in later folders too.
    byLowerId_.insert(id.toLower(), DesktopEntry {});
    if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true")
        || keys.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return;
    byLowerId_.insert(id.toLower(), DesktopEntry {id, localizedName(keys)});
    QString wmClass = keys.value(QStringLiteral("StartupWMClass"));
    if (!wmClass.isEmpty() && !idByWMClass_.contains(wmClass))
        idByWMClass_.insert(wmClass, id.toLower());
}

std::optional<DesktopEntry> DesktopEntries::find(const QString& gtkApplicationId, const QString& wmInstance,
    const QString& wmClass) const
{
    auto entry = [this](const QString& lowerId) -> std::optional<DesktopEntry> {
        auto found = byLowerId_.find(lowerId);
        if (found == byLowerId_.end() || found->id.isEmpty())
            return std::nullopt;
        return *found;
    };
    if (!gtkApplicationId.isEmpty())
        if (auto found = entry(gtkApplicationId.toLower()))
            return found;
    for (const QString& name : {wmClass, wmInstance}) {
        if (!name.isEmpty() && idByWMClass_.contains(name))
            if (auto found = entry(idByWMClass_.value(name)))
                return found;
    }
    for (const QString& name : {wmClass, wmInstance}) {
        if (name.isEmpty())
            continue;
        if (auto found = entry(name.toLower()))
            return found;
    }
    for (const QString& name : {wmClass, wmInstance}) {
        if (name.isEmpty())
            continue;
        QString suffix = '.' + name.toLower();
        for (auto it = byLowerId_.cbegin(); it != byLowerId_.cend(); ++it)
            if (!it->id.isEmpty() && it.key().endsWith(suffix))
                return *it;
    }
    return std::nullopt;
}

} // namespace plomvex
