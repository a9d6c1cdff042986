#pragma once

#include "platform/file_manager.h"
#include "platform/threads/qt_delayed_calls.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace plomvex {

// Asks the file manager on the given bus (the session bus in the program) to show the
// folder selected (org.freedesktop.FileManager1.ShowItems); when none answers, opens
// the folder with the opener program. Opening a folder goes to the opener program.
// The opener counts as having opened the folder when it ends well, or is still running
// after kOpenerVerdictMs (xdg-open runs some file managers in the foreground); xdg-open
// ends with an error where no program handles folders.
class FreedesktopFileManager final : public QObject, public FileManager {
    Q_OBJECT
public:
    static constexpr int kOpenerVerdictMs = 3000;

    explicit FreedesktopFileManager(QDBusConnection bus = QDBusConnection::sessionBus(),
                                    QString opener = QStringLiteral("xdg-open"));
    ~FreedesktopFileManager() override;

    void revealFolder(const QString& path, Opened done = {}) override;
    void openFolder(const QString& folder, Opened done = {}) override;

private:
    void runOpener(const QString& folder, Opened done);

    QDBusConnection bus_;
    QString opener_;
    QtDelayedCalls verdicts_; // the openers still running, each gone within its wait
};

} // namespace plomvex
