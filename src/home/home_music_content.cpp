#include "home/home_music_content.h"

#include <algorithm>
#include <cmath>

namespace plomvex {

std::optional<SpotifyTrack> readyTrack(const SpotifyPlayerState& state)
{
    if (state.kind != SpotifyPlayerState::Kind::ready)
        return std::nullopt;
    return state.track;
}

MusicButtonContent musicButtonContent(const SpotifyPlayerState& state)
{
    MusicButtonContent content;
    const std::optional<SpotifyTrack> track = readyTrack(state);
    content.showsText = track && !track->title.isEmpty();
    if (content.showsText) {
        content.title = track->title;
        content.artist = track->artist;
    }
    content.accessibleValue = content.showsText ? track->title : QStringLiteral("No track");
    return content;
}

MusicPopoverContent musicPopoverContent(const SpotifyPlayerState& state, bool busy, int shortcutCount, bool editing,
    const std::optional<QString>& problem)
{
    MusicPopoverContent content;
    const std::optional<SpotifyTrack> track = readyTrack(state);
    content.title = track && !track->title.isEmpty() ? track->title : QStringLiteral("Spotify");
    content.showsTrack = track.has_value();
    if (track) {
        content.artist = track->artist;
        content.playPauseSymbol = track->playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
        content.playPauseName = track->playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    } else if (state.kind == SpotifyPlayerState::Kind::denied) {
        content.status = MusicPopoverContent::Status::denied;
    } else if (state.kind == SpotifyPlayerState::Kind::unavailable) {
        content.status = MusicPopoverContent::Status::reconnect;
    } else {
        content.status = MusicPopoverContent::Status::connect;
    }
    content.transportEnabled = !busy;
    content.connectEnabled = !busy;
    content.headerAction = editing ? QStringLiteral("Cancel") : QStringLiteral("Add playlist");
    content.listHeight = shortcutCount > 0 ? std::min(kShortcutRowHeight * shortcutCount, kShortcutListMaxHeight) : 0;
    content.shortcutPlayEnabled = track.has_value() && !busy;
    content.editorShown = editing;
    content.problem = problem;
    return content;
}

bool recordTurns(const SpotifyPlayerState& state, bool reduceMotion)
{
    const std::optional<SpotifyTrack> track = readyTrack(state);
    return track && track->playing && !reduceMotion;
}

double recordAngle(const SpotifyPlayerState& state, bool reduceMotion, double secondsSince2001)
{
    if (!recordTurns(state, reduceMotion) || !std::isfinite(secondsSince2001))
        return 0;
    double phase = std::fmod(secondsSince2001, kRecordSecondsPerTurn);
    if (phase < 0)
        phase += kRecordSecondsPerTurn;
    return phase * kRecordDegreesPerSecond;
}

} // namespace plomvex
