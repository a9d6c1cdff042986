#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace plomvex {

// What an installed application's desktop file tells about it.
struct DesktopEntry {
    QString id;   // the desktop-file id without ".desktop" ("org.gnome.Terminal")
    QString name; // its Name, in the user's language when the file has one
};

// The installed applications' desktop files, used to name a window's application.
class DesktopEntries {
public:
    // The folders are searched in order; an id found in an earlier one wins.
    explicit DesktopEntries(QStringList applicationDirs = standardApplicationDirs());

    static QStringList standardApplicationDirs();

    // The entry of the application that owns a window with these identifiers: its GTK
    // application id, else the WM_CLASS instance and class (StartupWMClass, then a
    // desktop-file id equal to one of them or ending in "." and one of them).
    std::optional<DesktopEntry> match(const QString& gtkApplicationId, const QString& wmInstance,
        const QString& wmClass);

private:
    // A window of a program installed meanwhile finds its entry after this long.
    static constexpr qint64 kRescanIntervalMs = 60'000;

    void loadIfStale(bool missed);
    void load();
    void readFile(const QString& path, const QString& id);
    std::optional<DesktopEntry> find(const QString& gtkApplicationId, const QString& wmInstance,
        const QString& wmClass) const;

    QStringList dirs_;
    QHash<QString, DesktopEntry> byLowerId_;
    QHash<QString, QString> idByWMClass_;
    QElapsedTimer loadedAt_;
};

} // namespace plomvex
