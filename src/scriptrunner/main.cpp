// plomvex-player-script: carries out one music-widget script against the Spotify
// player over MPRIS, and prints the player's state as the four fields the widget reads.
//
//   plomvex-player-script -e SCRIPT
//
// Exit 0 with the fields on standard output; 1 with a message on standard error when
// the player is not there ("(-600)") or failed; 2 for a script it does not carry out.

#include "music/player_script_translation.h"
#include "platform/linux/dbus/mpris_music_player.h"
#include "platform/linux/dbus/mpris_player_control.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

using namespace plomvex;

namespace {

int fail(const QString& message, int status)
{
    std::fputs(message.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    return status;
}

Status carryOut(MprisPlayerControl& player, const PlayerScriptAction& action)
{
    switch (action.kind) {
    case PlayerScriptAction::Kind::none:
        return Status::success();
    case PlayerScriptAction::Kind::previous:
        return player.previous();
    case PlayerScriptAction::Kind::next:
        return player.next();
    case PlayerScriptAction::Kind::playPause:
        return player.playPause();
    case PlayerScriptAction::Kind::backTen:
        return player.rewindTen();
    case PlayerScriptAction::Kind::playlist:
        // MPRIS opens one URI; the playlist is what the shortcut is for.
        return player.openUri(action.playlist);
    }
    return Status::success();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3 || arguments.at(1) != QLatin1String("-e"))
        return fail(QStringLiteral("usage: plomvex-player-script -e SCRIPT"), 2);
    const std::optional<PlayerScriptAction> action = translatePlayerScript(arguments.at(2));
    if (!action)
        return fail(QStringLiteral("This script is not one the player runner carries out."), 2);

    MprisPlayerControl player(QDBusConnection::sessionBus(), QString::fromLatin1(MprisMusicPlayer::kBusName));
    if (!player.running())
        return fail(QStringLiteral("Spotify isn’t running. (-600)"), 1);
    if (const Status done = carryOut(player, *action); !done)
        return fail(done.error(), 1);
    const std::optional<bool> playing = player.playing();
    if (!playing)
        return fail(QStringLiteral("Spotify did not answer."), 1);
    const std::optional<MprisPlayerControl::Track> track = player.currentTrack();
    const QByteArray output = track ? playerStateOutput(track->title, track->artist, track->artwork, *playing)
                                    : playerStateOutput({}, {}, {}, *playing);
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    return 0;
}
