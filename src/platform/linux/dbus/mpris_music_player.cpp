#include "platform/linux/dbus/mpris_music_player.h"

#include "platform/linux/system/helper_files.h"
#include "platform/linux/system/open_file_limit.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace plomvex {
namespace {

constexpr const char* kRunnerName = "plomvex-player-script";

} // namespace

MprisMusicPlayer::MprisMusicPlayer(QString runnerProgram, QString busAddress, QStringList applicationDirs)
    : runner_(std::move(runnerProgram))
    , busAddress_(std::move(busAddress))
    , bus_(busAddress_.isEmpty() ? QDBusConnection::sessionBus()
                                 : QDBusConnection::connectToBus(busAddress_, QStringLiteral("plomvex-music-player ") + busAddress_))
    , applicationDirs_(std::move(applicationDirs))
{
}

QString MprisMusicPlayer::defaultRunnerProgram()
{
    return helperFile(QString::fromLatin1(kRunnerName));
}

bool MprisMusicPlayer::isRunning()
{
    return bus_.isConnected() && bus_.interface()
        && bus_.interface()->isServiceRegistered(QString::fromLatin1(kBusName)).value();
}

MusicPlayer::Launch MprisMusicPlayer::launchInBackground()
{
    for (const char* id : kDesktopIds) {
        for (const QString& dir : applicationDirs_) {
            const QString file = QDir(dir).filePath(QString::fromLatin1(id) + QStringLiteral(".desktop"));
            if (!QFileInfo::exists(file))
                continue;
            QStringList command = desktopExecCommand(file);
            if (command.isEmpty())
                return Launch::failed;
            const QString program = command.takeFirst();
            return startDetachedWithStartingOpenFileLimit(program, command) ? Launch::started : Launch::failed;
        }
    }
    return Launch::notInstalled;
}

int MprisMusicPlayer::automationPermission(bool)
{
    // The session bus asks no consent to control a media player.
    return 0;
}

MusicPlayer::ScriptRun MprisMusicPlayer::runScript(const QString& script)
{
    ScriptRun run;
    QProcess process;
    if (!busAddress_.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
        process.setProcessEnvironment(environment);
    }
    startWithStartingOpenFileLimit(process);
    process.start(runner_, {QStringLiteral("-e"), script});
    if (!process.waitForStarted(kStartTimeoutMs))
        return run;
    run.started = true;
    if (!process.waitForFinished(kRunLimitMs)) {
        process.kill();
        process.waitForFinished(kStartTimeoutMs);
        run.errorOutput = QByteArrayLiteral("The player did not answer in time.");
        return run;
    }
    run.output = process.readAllStandardOutput();
    run.errorOutput = process.readAllStandardError();
    run.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QStringList desktopExecCommand(const QString& desktopFile)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool inEntry = false;
    QString exec;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inEntry && line.startsWith(QLatin1String("Exec="))) {
            exec = line.mid(5);
            break;
        }
    }
    // Field codes stand for files, links or icons the launcher would pass: none here.
    static const QRegularExpression fieldCode(QStringLiteral("%[fFuUdDnNickvm]"));
    exec.remove(fieldCode);
    exec.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return QProcess::splitCommand(exec);
}

} // namespace plomvex
