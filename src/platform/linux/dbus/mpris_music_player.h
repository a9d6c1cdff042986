#pragma once

#include "platform/music_player.h"

#include <QDBusConnection>
#include <QStringList>

namespace plomvex {

// The Spotify desktop player over MPRIS on the session bus. Scripts run in the
// player script runner, a separate program, so a player that hangs holds only that
// process, which is ended at the run's time limit.
class MprisMusicPlayer : public MusicPlayer {
public:
    static constexpr const char* kBusName = "org.mpris.MediaPlayer2.spotify";
    // Desktop-file ids the player is installed under (Debian package, Flatpak, Snap).
    static constexpr const char* kDesktopIds[] = {"spotify", "com.spotify.Client", "spotify_spotify"};
    static constexpr int kStartTimeoutMs = 2000;
    // Above the script's own 4 s per call, below anything a user would call hung.
    static constexpr int kRunLimitMs = 5000;

    // `busAddress` names another session bus than the user's (tests); empty for the user's.
    MprisMusicPlayer(QString runnerProgram, QString busAddress, QStringList applicationDirs);

    // The runner beside the program (build tree) or in the installed helper folder.
    static QString defaultRunnerProgram();

    bool isRunning() override;
    Launch launchInBackground() override;
    int automationPermission(bool mayAsk) override;
    ScriptRun runScript(const QString& script) override;

private:
    QString runner_;
    QString busAddress_;
    QDBusConnection bus_;
    QStringList applicationDirs_;
};

// The command line of a desktop file's Exec key, field codes left out; empty when the
// file has none.
QStringList desktopExecCommand(const QString& desktopFile);

} // namespace plomvex
