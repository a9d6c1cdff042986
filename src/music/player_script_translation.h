#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace plomvex {

// What the player script runner does for one script: the command, if any, then the
// state query. The runner carries out only scripts the music widget writes.
struct PlayerScriptAction {
    enum class Kind { none, previous, next, playPause, backTen, playlist };

    Kind kind = Kind::none;
    QString track;    // for `playlist`: the starting track's URI
    QString playlist; // for `playlist`: the playlist's URI

    bool operator==(const PlayerScriptAction&) const = default;
};

// The action of a script exactly as the widget writes it; nothing for any other text.
std::optional<PlayerScriptAction> translatePlayerScript(const QString& script);

// The runner's answer: the four fields separated by U+001E and a closing line feed.
QByteArray playerStateOutput(const QString& title, const QString& artist, const QString& artwork, bool playing);

} // namespace plomvex
