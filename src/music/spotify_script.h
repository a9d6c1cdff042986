#pragma once

#include "model/note_records.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace plomvex {

inline constexpr const char* kSpotifyBundleID = "com.spotify.client";

// What the player reports about its current track.
struct SpotifyTrack {
    QString title;
    QString artist;
    std::optional<QUrl> artwork; // https only
    bool playing = false;

    bool operator==(const SpotifyTrack&) const = default;
};

struct SpotifyPlayerState {
    enum class Kind { ready, closed, consent, denied, unavailable };

    Kind kind = Kind::closed;
    SpotifyTrack track; // meaningful for `ready` only

    static SpotifyPlayerState ready(SpotifyTrack track) { return {Kind::ready, std::move(track)}; }
    static SpotifyPlayerState closed() { return {Kind::closed, {}}; }
    static SpotifyPlayerState consent() { return {Kind::consent, {}}; }
    static SpotifyPlayerState denied() { return {Kind::denied, {}}; }
    static SpotifyPlayerState unavailable() { return {Kind::unavailable, {}}; }

    bool operator==(const SpotifyPlayerState& other) const
    {
        return kind == other.kind && (kind != Kind::ready || track == other.track);
    }
};

struct SpotifyCommand {
    enum class Kind { playlist, previous, backTen, playPause, next };

    Kind kind = Kind::playPause;
    SpotifyShortcut shortcut; // for `playlist`

    static SpotifyCommand playlist(SpotifyShortcut shortcut) { return {Kind::playlist, std::move(shortcut)}; }
    static SpotifyCommand of(Kind kind) { return {kind, {}}; }
};

// The script text of one command; nothing for a playlist whose stored links are not
// the player's URIs.
std::optional<QString> commandScript(const SpotifyCommand& command);

// The whole script: the command (or none, for the plain state query), then the query
// that answers with four fields separated by U+001E.
std::optional<QString> spotifyScript(const std::optional<SpotifyCommand>& command);

// The state a successful run's output describes.
SpotifyPlayerState parseState(const QByteArray& output);

// The state for the automation permission answer (0 goes on with the run), and for a
// run that exited with a failure and this error output.
std::optional<SpotifyPlayerState> stateForPermission(int answer);
SpotifyPlayerState stateForFailedRun(const QByteArray& errorOutput);

} // namespace plomvex
