#pragma once

#include "music/spotify_script.h"

#include <QObject>

#include <optional>

namespace plomvex {

class MusicPlayer;

// Said where "Connect Spotify" is when the player it would start is not installed.
inline constexpr const char* kSpotifyNotInstalled = "The Spotify player isn’t installed on this computer.";

// One command or state query at a time against the music player; publishes what the
// last run learned. Every run ends with the state query. Main thread only.
class SpotifyPlayback : public QObject {
    Q_OBJECT

public:
    explicit SpotifyPlayback(MusicPlayer& player, QObject* parent = nullptr);

    const SpotifyPlayerState& state() const { return state_; }
    bool busy() const { return busy_; }
    // The last try to start the player found none installed; cleared once a player runs
    // or starts.
    bool playerMissing() const { return playerMissing_; }

    // Dropped while a run is in progress. `interactive` may start the player and ask
    // for consent; a plain poll never does.
    void perform(const std::optional<SpotifyCommand>& command, bool interactive);

    // The blocking part of a run, on a worker thread; touches no object.
    static SpotifyPlayerState runScript(MusicPlayer& player, const std::optional<SpotifyCommand>& command, bool interactive);

signals:
    void stateChanged();
    void busyChanged();
    // A run finished (whether or not the state changed).
    void finished();

private:
    void setBusy(bool busy);
    void assignState(const SpotifyPlayerState& state);
    void finish(const SpotifyPlayerState& state, bool onlyWhenChanged);

    MusicPlayer& player_;
    SpotifyPlayerState state_ = SpotifyPlayerState::closed();
    bool busy_ = false;
    bool playerMissing_ = false;
};

} // namespace plomvex
