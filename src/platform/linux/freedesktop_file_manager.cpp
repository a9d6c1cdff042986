#include "platform/linux/freedesktop_file_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <utility>

namespace plomvex {

namespace {
constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kObjectPath = "/org/freedesktop/FileManager1";
constexpr const char* kInterface = "org.freedesktop.FileManager1";

void runOpener(const QString& opener, const QString& folder)
{
    // An argument list, never a shell; the path is absolute so it cannot read as an
    // option (xdg-open takes any argument starting with a dash for one, and knows no "--").
    QProcess::startDetached(opener, {folder});
}
} // namespace

FreedesktopFileManager::FreedesktopFileManager(QDBusConnection bus, QString opener)
    : bus_(std::move(bus)), opener_(std::move(opener))
{
}

void FreedesktopFileManager::revealFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absoluteFilePath();
    if (!bus_.isConnected()) {
        runOpener(opener_, folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService),
                                                       QString::fromLatin1(kObjectPath),
                                                       QString::fromLatin1(kInterface),
                                                       QStringLiteral("ShowItems"));
    call << QStringList {QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call));
    // Copies, not this: the answer may come after the file manager object is gone.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [opener = opener_, folder](QDBusPendingCallWatcher* finished) {
                         if (finished->isError())
                             runOpener(opener, folder);
                         finished->deleteLater();
                     });
}

void FreedesktopFileManager::openFolder(const QString& folder)
{
    runOpener(opener_, QFileInfo(folder).absoluteFilePath());
}

} // namespace plomvex
