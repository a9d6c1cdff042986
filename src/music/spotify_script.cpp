#include "music/spotify_script.h"

#include "music/spotify_links.h"

#include <QStringList>

namespace plomvex {
namespace {

constexpr QChar kFieldSeparator = QChar(0x1E);
// Answers of the automation permission check.
constexpr int kPermitted = 0;
constexpr int kWouldRequireConsent = -1744;
constexpr int kNotPermitted = -1743;
constexpr int kProcessNotFound = -600;

QString quoted(const QString& text) { return u'"' + text + u'"'; }

} // namespace

std::optional<QString> commandScript(const SpotifyCommand& command)
{
    switch (command.kind) {
    case SpotifyCommand::Kind::previous:
        return QStringLiteral("previous track");
    case SpotifyCommand::Kind::next:
        return QStringLiteral("next track");
    case SpotifyCommand::Kind::playPause:
        return QStringLiteral("playpause");
    case SpotifyCommand::Kind::backTen:
        return QStringLiteral("set positionBefore to (player position) - 10\n"
                              "if positionBefore is less than 0 then set positionBefore to 0\n"
                              "set player position to positionBefore");
    case SpotifyCommand::Kind::playlist: {
        const std::optional<QString> track = spotifyURI(command.shortcut.track, QStringLiteral("track"));
        const std::optional<QString> playlist = spotifyURI(command.shortcut.playlist, QStringLiteral("playlist"));
        if (!track || !playlist)
            return std::nullopt;
        return QStringLiteral("play track ") + quoted(*track) + QStringLiteral(" in context ") + quoted(*playlist);
    }
    }
    return std::nullopt;
}

std::optional<QString> spotifyScript(const std::optional<SpotifyCommand>& command)
{
    QString commandText;
    if (command) {
        const std::optional<QString> text = commandScript(*command);
        if (!text)
            return std::nullopt;
        commandText = *text;
    }
    const QString four(4, u' ');
    const QString eight(8, u' ');
    const QString twelve(12, u' ');
    const QStringList lines = {
        QStringLiteral("tell application id ") + quoted(QString::fromLatin1(kSpotifyBundleID)),
        four + QStringLiteral("with timeout of 4 seconds"),
        eight + commandText,
        eight + QStringLiteral("set isPlaying to (player state is playing)"),
        eight + QStringLiteral("set separator to ASCII character 30"),
        eight + QStringLiteral("try"),
        twelve + QStringLiteral("set song to current track"),
        twelve + QStringLiteral("return (name of song as text) & separator & (artist of song as text) & separator & "
                                "(artwork url of song as text) & separator & (isPlaying as text)"),
        eight + QStringLiteral("on error"),
        twelve + QStringLiteral("return separator & separator & separator & (isPlaying as text)"),
        eight + QStringLiteral("end try"),
        four + QStringLiteral("end timeout"),
        QStringLiteral("end tell"),
    };
    return lines.join(u'\n');
}

SpotifyPlayerState parseState(const QByteArray& output)
{
    const QStringList pieces = QString::fromUtf8(output).split(kFieldSeparator);
    if (pieces.size() != 4)
        return SpotifyPlayerState::unavailable();
    SpotifyTrack track;
    track.title = pieces.at(0);
    track.artist = pieces.at(1);
    const QUrl artwork(pieces.at(2), QUrl::StrictMode);
    // The scheme as written: QUrl would accept "HTTPS" as https.
    if (artwork.isValid() && pieces.at(2).startsWith(QLatin1String("https:")) && artwork.scheme() == QLatin1String("https"))
        track.artwork = artwork;
    track.playing = pieces.at(3).trimmed() == QLatin1String("true");
    return SpotifyPlayerState::ready(std::move(track));
}

std::optional<SpotifyPlayerState> stateForPermission(int answer)
{
    switch (answer) {
    case kPermitted:
        return std::nullopt;
    case kWouldRequireConsent:
        return SpotifyPlayerState::consent();
    case kNotPermitted:
        return SpotifyPlayerState::denied();
    case kProcessNotFound:
        return SpotifyPlayerState::closed();
    default:
        return SpotifyPlayerState::unavailable();
    }
}

SpotifyPlayerState stateForFailedRun(const QByteArray& errorOutput)
{
    const QString text = QString::fromUtf8(errorOutput);
    if (text.contains(QLatin1String("(-1743)")))
        return SpotifyPlayerState::denied();
    if (text.contains(QLatin1String("(-600)")))
        return SpotifyPlayerState::closed();
    return SpotifyPlayerState::unavailable();
}

} // namespace plomvex
