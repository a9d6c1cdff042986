#pragma once

#include "model/tracking_data.h"
#include "music/spotify_script.h"

#include <QString>

#include <optional>

namespace plomvex {

inline constexpr int kShortcutRowHeight = 26;
inline constexpr int kShortcutListMaxHeight = 96;
inline constexpr double kRecordSecondsPerTurn = 9;
inline constexpr double kRecordDegreesPerSecond = 40;

// The music card's button on the home page.
struct MusicButtonContent {
    bool showsText = false; // the title and artist beside the record
    QString title;
    QString artist;
    QString accessibleValue;
};

// What the popover shows.
struct MusicPopoverContent {
    enum class Status { none, denied, reconnect, connect };

    QString title;
    bool showsTrack = false;   // the artist line (when not empty) and the transport row
    QString artist;
    Status status = Status::none;
    bool transportEnabled = false;
    QString playPauseSymbol;
    QString playPauseName;
    bool connectEnabled = false;
    QString headerAction;      // "Add playlist" or "Cancel"
    int listHeight = 0;        // 0: no list
    bool shortcutPlayEnabled = false;
    bool editorShown = false;
    std::optional<QString> problem;
};

// The track the state holds, when it is `ready`.
std::optional<SpotifyTrack> readyTrack(const SpotifyPlayerState& state);

MusicButtonContent musicButtonContent(const SpotifyPlayerState& state);
MusicPopoverContent musicPopoverContent(const SpotifyPlayerState& state, bool busy, int shortcutCount, bool editing,
    const std::optional<QString>& problem);

// The record's angle in degrees: one turn every nine seconds, following the clock, while
// a track plays and motion is allowed; else 0.
double recordAngle(const SpotifyPlayerState& state, bool reduceMotion, double secondsSince2001);
bool recordTurns(const SpotifyPlayerState& state, bool reduceMotion);

} // namespace plomvex
