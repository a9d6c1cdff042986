#include "music/player_script_translation.h"

#include "music/spotify_script.h"

#include <QRegularExpression>
#include <QStringList>

namespace plomvex {
namespace {

// The script's fixed lines around the command: two before, ten after.
constexpr int kHeadLines = 2;
constexpr int kTailLines = 10;
constexpr int kCommandIndent = 8;

std::optional<PlayerScriptAction::Kind> simpleCommand(const QString& text)
{
    using Kind = SpotifyCommand::Kind;
    const std::pair<Kind, PlayerScriptAction::Kind> table[] = {
        {Kind::previous, PlayerScriptAction::Kind::previous},
        {Kind::next, PlayerScriptAction::Kind::next},
        {Kind::playPause, PlayerScriptAction::Kind::playPause},
        {Kind::backTen, PlayerScriptAction::Kind::backTen},
    };
    for (const auto& [command, action] : table) {
        if (commandScript(SpotifyCommand::of(command)) == text)
            return action;
    }
    return std::nullopt;
}

} // namespace

std::optional<PlayerScriptAction> translatePlayerScript(const QString& script)
{
    static const QStringList query = spotifyScript(std::nullopt).value().split(u'\n');
    const QStringList lines = script.split(u'\n');
    if (lines.size() < kHeadLines + 1 + kTailLines || lines.mid(0, kHeadLines) != query.mid(0, kHeadLines)
        || lines.mid(lines.size() - kTailLines) != query.mid(query.size() - kTailLines))
        return std::nullopt;
    QStringList commandLines = lines.mid(kHeadLines, lines.size() - kHeadLines - kTailLines);
    if (!commandLines.first().startsWith(QString(kCommandIndent, u' ')))
        return std::nullopt;
    commandLines.first().remove(0, kCommandIndent);
    const QString command = commandLines.join(u'\n');

    if (command.isEmpty())
        return PlayerScriptAction {};
    if (const std::optional<PlayerScriptAction::Kind> kind = simpleCommand(command))
        return PlayerScriptAction {*kind, {}, {}};
    static const QRegularExpression playlist(QStringLiteral(
        R"re(\Aplay track "(spotify:track:[A-Za-z0-9]{22})" in context "(spotify:playlist:[A-Za-z0-9]{22})"\z)re"));
    const QRegularExpressionMatch match = playlist.match(command);
    if (match.hasMatch())
        return PlayerScriptAction {PlayerScriptAction::Kind::playlist, match.captured(1), match.captured(2)};
    return std::nullopt;
}

QByteArray playerStateOutput(const QString& title, const QString& artist, const QString& artwork, bool playing)
{
    const QChar separator(0x1E);
    const QString text = title + separator + artist + separator + artwork + separator
        + (playing ? QStringLiteral("true") : QStringLiteral("false")) + u'\n';
    return text.toUtf8();
}

} // namespace plomvex
