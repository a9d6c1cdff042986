#include "platform/linux/dbus/freedesktop_file_manager.h"

#include "platform/linux/system/open_file_limit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>

#include <memory>
#include <utility>

namespace plomvex {

namespace {
constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kObjectPath = "/org/freedesktop/FileManager1";
constexpr const char* kInterface = "org.freedesktop.FileManager1";

// Calls `done` once, whichever of the opener's endings comes first.
struct Verdict {
    FileManager::Opened done;
    void give(bool opened)
    {
        if (done)
            std::exchange(done, {})(opened);
    }
};
} // namespace

FreedesktopFileManager::FreedesktopFileManager(QDBusConnection bus, QString opener)
    : bus_(std::move(bus)), opener_(std::move(opener))
{
}

FreedesktopFileManager::~FreedesktopFileManager()
{
    // An opener still running is the file manager's own window (xdg-open runs some in the
    // foreground): quitting must not close it, so it is left to run on its own.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->disconnect();
        process->setParent(nullptr);
    }
}

void FreedesktopFileManager::revealFolder(const QString& path, Opened done)
{
    const QFileInfo item(path);
    const QString shown = item.absoluteFilePath();
    // Without a file manager to show a file in, its folder opens: the opener given the
    // file itself would open the picture in a viewer.
    const QString folder = item.isDir() ? shown : item.absolutePath();
    if (!bus_.isConnected()) {
        runOpener(folder, std::move(done));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService),
                                                       QString::fromLatin1(kObjectPath),
                                                       QString::fromLatin1(kInterface),
                                                       QStringLiteral("ShowItems"));
    call << QStringList {QUrl::fromLocalFile(shown).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, folder, done = std::move(done)](QDBusPendingCallWatcher* finished) mutable {
                finished->deleteLater();
                if (finished->isError()) {
                    runOpener(folder, std::move(done));
                    return;
                }
                if (done)
                    done(true);
            });
}

void FreedesktopFileManager::openFolder(const QString& folder, Opened done)
{
    runOpener(QFileInfo(folder).absoluteFilePath(), std::move(done));
}

void FreedesktopFileManager::runOpener(const QString& folder, Opened done)
{
    auto verdict = std::make_shared<Verdict>(Verdict {std::move(done)});
    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [verdict, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        verdict->give(false);
        process->deleteLater();
    });
    connect(process, &QProcess::finished, this, [verdict, process](int exitCode, QProcess::ExitStatus status) {
        verdict->give(status == QProcess::NormalExit && exitCode == 0);
        process->deleteLater();
    });
    verdicts_.schedule(kOpenerVerdictMs / 1000.0, [verdict] { verdict->give(true); });
    // An argument list, never a shell; the path is absolute so it cannot read as an
    // option (xdg-open takes any argument starting with a dash for one, and knows no "--").
    startWithStartingOpenFileLimit(*process);
    process->start(opener_, {folder});
}

} // namespace plomvex
