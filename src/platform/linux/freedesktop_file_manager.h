#pragma once

#include "platform/file_manager.h"

#include <QDBusConnection>
#include <QString>

namespace plomvex {

// Asks the file manager on the given bus (the session bus in the program) to show the
// folder selected (org.freedesktop.FileManager1.ShowItems); when none answers, opens
// the folder with the opener program. Opening a folder goes to the opener program.
class FreedesktopFileManager final : public FileManager {
public:
    explicit FreedesktopFileManager(QDBusConnection bus = QDBusConnection::sessionBus(),
                                    QString opener = QStringLiteral("xdg-open"));

    void revealFolder(const QString& path) override;
    void openFolder(const QString& folder) override;

private:
    QDBusConnection bus_;
    QString opener_;
};

} // namespace plomvex
