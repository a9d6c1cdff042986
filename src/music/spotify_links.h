#pragma once

#include "model/tracking_data.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace plomvex {

// The host of the player's public web links; the only one whose links are read.
inline constexpr const char* kSpotifyWebHost = "open.spotify.com";
inline constexpr int kSpotifyIdLength = 22;
inline constexpr int kShortcutNameMaxCharacters = 80;
inline constexpr const char* kShortcutInputMessage =
    "Enter a name, a Spotify playlist link, and a Spotify track link.";

// A pasted player link or URI of the given kind ("playlist" or "track") as the
// player's URI "spotify:<kind>:<id>", or nothing when it is neither form.
std::optional<QString> spotifyURI(const QString& text, const QString& kind);

// True when the text's UTF-8 bytes hold one outside the ASCII letters and digits.
bool containsNonAlphanumeric(const QString& text);

// The shortcut the editor's three fields describe, with a new id, or nothing when
// the name or either link is refused.
std::optional<SpotifyShortcut> shortcutFromInput(
    const QString& playlistName, const QString& playlistLink, const QString& trackLink);

// Change steps for the update path. A shortcut for a playlist already saved
// replaces that one in place; otherwise it goes to the end.
void upsertSpotifyShortcut(TrackingData& data, const SpotifyShortcut& shortcut);
void removeSpotifyShortcut(TrackingData& data, const QUuid& id);

} // namespace plomvex
