#include "platform/linux/dbus/kwin_foreground_apps.h"

#include "platform/linux/dbus/dbus_sender.h"
#include "platform/linux/system/owner_only_file.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {

namespace {
const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");
constexpr int kCallTimeoutMs = 2000;
// A report of a few hundred windows is some kilobytes; anything far larger is not KWin's.
constexpr qsizetype kMaxReportBytes = 1 << 20;

// Runs inside KWin (Plasma 5 names windows clients, Plasma 6 windows). It sends the
// whole state on every change, so a lost call is mended by the next one.
constexpr const char* kScript = R"(// Tells PLOMVEX which window is active and which are open.
const service = "@SERVICE@";
function describe(window) {
    return window ? { resourceClass: String(window.resourceClass), pid: Number(window.pid) } : null;
}
function report() {
    const active = workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;
    const all = workspace.windowList ? workspace.windowList() : workspace.clientList();
    const windows = [];
    for (const window of all) {
        if (window.normalWindow && !window.skipTaskbar)
            windows.push(describe(window));
    }
    callDBus(service, "@PATH@", "com.plomvex.KWinWindows", "WindowsChanged",
             JSON.stringify({ active: describe(active), windows: windows }));
}
for (const changed of [workspace.windowActivated || workspace.clientActivated,
                       workspace.windowAdded || workspace.clientAdded,
                       workspace.windowRemoved || workspace.clientRemoved]) {
    if (changed)
        changed.connect(report);
}
report();
)";

QDBusMessage scriptingCall(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kKWin, kScriptingPath, kScripting, method);
    call.setArguments(arguments);
    return call;
}

// True when the file is a regular file of ours that nobody else may write, in a
// folder nobody else may write.
bool ownedPrivately(const QString& path)
{
    struct stat file {};
    struct stat folder {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0
        || ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0)
        return false;
    return S_ISREG(file.st_mode) && file.st_uid == ::getuid() && (file.st_mode & (S_IWGRP | S_IWOTH)) == 0
        && folder.st_uid == ::getuid() && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
} // namespace

KWinForegroundApps::KWinForegroundApps(QDBusConnection bus, QString ownAppID, QString scriptFolder,
                                       DesktopEntries entries, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), ownAppID_(std::move(ownAppID)), scriptFolder_(std::move(scriptFolder)),
      entries_(std::move(entries))
{
}

KWinForegroundApps::~KWinForegroundApps()
{
    stop();
    if (registered_)
        bus_.unregisterObject(QString::fromLatin1(kObjectPath));
}

QString KWinForegroundApps::pluginName()
{
    return QStringLiteral("plomvex-windows-%1").arg(QCoreApplication::applicationPid());
}

QString KWinForegroundApps::scriptText(const QString& busName)
{
    // The name goes into the script's text: only a bus name's own characters.
    static const QRegularExpression busNameForm(
        QRegularExpression::anchoredPattern(QStringLiteral(":?[A-Za-z0-9_.-]+")));
    if (!busNameForm.match(busName).hasMatch())
        return QString();
    return QString::fromUtf8(kScript)
        .replace(QStringLiteral("@SERVICE@"), busName)
        .replace(QStringLiteral("@PATH@"), QString::fromLatin1(kObjectPath));
}

bool KWinForegroundApps::writeScript()
{
    const QString text = scriptText(bus_.baseService());
    if (text.isEmpty() || scriptFolder_.isEmpty())
        return false;
    scriptPath_ = QDir(scriptFolder_).filePath(pluginName() + QStringLiteral(".js"));
    if (!writeOwnerOnlyAtomically(scriptPath_, text.toUtf8()) || !ownedPrivately(scriptPath_)) {
        QFile::remove(scriptPath_);
        scriptPath_.clear();
        return false;
    }
    return true;
}

bool KWinForegroundApps::start()
{
    if (loaded_)
        return true;
    if (!bus_.isConnected() || !bus_.interface()->isServiceRegistered(kKWin).value())
        return false;
    if (!registered_) {
        registered_ = bus_.registerObject(QString::fromLatin1(kObjectPath), this,
                                          QDBusConnection::ExportScriptableSlots);
        if (!registered_)
            return false;
    }
    if (!writeScript())
        return false;
    const QDBusMessage loaded = bus_.call(scriptingCall(QStringLiteral("loadScript"), {scriptPath_, pluginName()}),
                                          QDBus::Block, kCallTimeoutMs);
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty()
        || loaded.arguments().first().toInt() < 0) {
        stop();
        return false;
    }
    loaded_ = true;
    bus_.call(scriptingCall(QStringLiteral("start"), {}), QDBus::NoBlock);
    if (!ownerWatcher_) {
        ownerWatcher_ = new QDBusServiceWatcher(kKWin, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(ownerWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &KWinForegroundApps::ownerChanged);
    }
    return true;
}

void KWinForegroundApps::stop()
{
    if (loaded_ && bus_.isConnected())
        bus_.call(scriptingCall(QStringLiteral("unloadScript"), {pluginName()}), QDBus::NoBlock);
    loaded_ = false;
    active_.reset();
    windows_.clear();
    if (!scriptPath_.isEmpty()) {
        QFile::remove(scriptPath_);
        scriptPath_.clear();
    }
}

void KWinForegroundApps::ownerChanged(const QString&, const QString&, const QString& newOwner)
{
    // A restarted KWin runs none of the old one's scripts.
    stop();
    if (!newOwner.isEmpty())
        start();
}

void KWinForegroundApps::WindowsChanged(const QString& report)
{
    if (!calledFromDBus() || !loaded_ || !sentByOwnerOf(bus_, kKWin, message()))
        return;
    if (report.size() > kMaxReportBytes)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(report.toUtf8());
    if (!document.isObject())
        return;
    const auto window = [](const QJsonValue& value) -> std::optional<Window> {
        const QJsonObject object = value.toObject();
        const QString resourceClass = object.value(QStringLiteral("resourceClass")).toString();
        if (resourceClass.isEmpty())
            return std::nullopt;
        const double pid = object.value(QStringLiteral("pid")).toDouble();
        return Window {resourceClass, pid >= 1 && pid <= 0x7fffffff ? qint32(pid) : 0};
    };
    active_ = window(document.object().value(QStringLiteral("active")));
    windows_.clear();
    for (const QJsonValue& value : document.object().value(QStringLiteral("windows")).toArray()) {
        if (const std::optional<Window> open = window(value))
            windows_ << *open;
    }
}

ApplicationInfo KWinForegroundApps::describe(const Window& window)
{
    ApplicationInfo info;
    info.appID = window.resourceClass;
    info.pid = window.pid;
    info.regular = true;
    // KWin's resource class is the Wayland application id, or the X11 window class of
    // a client of the compatibility server.
    if (auto entry = entries_.match(window.resourceClass, window.resourceClass, window.resourceClass)) {
        info.appID = entry->id;
        info.name = entry->name;
    }
    if (info.name.isEmpty())
        info.name = window.resourceClass;
    info.thisProcess = (window.pid != 0 && window.pid == qint32(QCoreApplication::applicationPid()))
        || (!ownAppID_.isEmpty() && info.appID.compare(ownAppID_, Qt::CaseInsensitive) == 0);
    return info;
}

std::optional<ApplicationInfo> KWinForegroundApps::frontApplication()
{
    if (!active_)
        return std::nullopt;
    return describe(*active_);
}

QList<ApplicationInfo> KWinForegroundApps::runningApplications()
{
    QList<ApplicationInfo> apps;
    QStringList seen;
    for (const Window& window : windows_) {
        const ApplicationInfo info = describe(window);
        if (seen.contains(info.appID))
            continue;
        seen << info.appID;
        apps << info;
    }
    return apps;
}

} // namespace plomvex
