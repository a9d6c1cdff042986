#include "music/spotify_links.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

const QString kId = QStringLiteral("37i9dQZF1DXcBWIGoYBM5M"); // 22 letters and digits

TEST(SpotifyLinks, NormalisesBothLinkFormsAndRefusesEverythingElse)
{
    struct Case {
        const char* name;
        QString text;
        QString kind;
        std::optional<QString> expected;
    };
    const QString playlistURI = QStringLiteral("spotify:playlist:") + kId;
    const QString web = QStringLiteral("https://open.spotify.com");
    const Case cases[] = {
        {"uri with blanks and a line break", QStringLiteral("  spotify:playlist:") + kId + QStringLiteral("\n "),
            QStringLiteral("playlist"), playlistURI},
        {"web link with a query", web + QStringLiteral("/playlist/") + kId + QStringLiteral("?si=abc"),
            QStringLiteral("playlist"), playlistURI},
        {"language segment", web + QStringLiteral("/intl-de/playlist/") + kId, QStringLiteral("playlist"), playlistURI},
        {"trailing slash", web + QStringLiteral("/playlist/") + kId + u'/', QStringLiteral("playlist"), playlistURI},
        {"track link", web + QStringLiteral("/track/") + kId, QStringLiteral("track"),
            QStringLiteral("spotify:track:") + kId},
        {"http", QStringLiteral("http://open.spotify.com/playlist/") + kId, QStringLiteral("playlist"), std::nullopt},
        {"capital host", QStringLiteral("https://Open.spotify.com/playlist/") + kId, QStringLiteral("playlist"),
            std::nullopt},
        {"capital scheme", QStringLiteral("HTTPS://open.spotify.com/playlist/") + kId, QStringLiteral("playlist"),
            std::nullopt},
        {"other host", QStringLiteral("https://open.spotify.co/playlist/") + kId, QStringLiteral("playlist"),
            std::nullopt},
        {"album", web + QStringLiteral("/album/") + kId, QStringLiteral("playlist"), std::nullopt},
        {"playlist as track", web + QStringLiteral("/playlist/") + kId, QStringLiteral("track"), std::nullopt},
        {"track as playlist", QStringLiteral("spotify:track:") + kId, QStringLiteral("playlist"), std::nullopt},
        {"21 characters", QStringLiteral("spotify:playlist:") + kId.left(21), QStringLiteral("playlist"), std::nullopt},
        {"23 characters", QStringLiteral("spotify:playlist:") + kId + u'x', QStringLiteral("playlist"), std::nullopt},
        {"hyphen", QStringLiteral("spotify:playlist:") + kId.left(21) + u'-', QStringLiteral("playlist"), std::nullopt},
        {"underscore", web + QStringLiteral("/playlist/") + kId.left(21) + u'_', QStringLiteral("playlist"),
            std::nullopt},
        {"capital S", QStringLiteral("Spotify:playlist:") + kId, QStringLiteral("playlist"), std::nullopt},
        {"no path", web, QStringLiteral("playlist"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spotifyURI(c.text, c.kind), c.expected) << c.name;
}

TEST(SpotifyLinks, NonAlphanumericLooksAtEveryUtf8Byte)
{
    EXPECT_FALSE(containsNonAlphanumeric(QString()));
    EXPECT_FALSE(containsNonAlphanumeric(QStringLiteral("aZ09")));
    EXPECT_TRUE(containsNonAlphanumeric(QStringLiteral("ab c")));
    EXPECT_TRUE(containsNonAlphanumeric(QStringLiteral("é")));
}

TEST(SpotifyLinks, ShortcutInputNeedsANameOfOneTo80CharactersAndTwoLinks)
{
    const QString playlist = QStringLiteral("spotify:playlist:") + kId;
    const QString track = QStringLiteral("https://open.spotify.com/track/") + kId;
    const std::optional<SpotifyShortcut> saved = shortcutFromInput(QStringLiteral("  Focus \n"), playlist, track);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, QStringLiteral("Focus"));
    EXPECT_EQ(saved->playlist, playlist);
    EXPECT_EQ(saved->track, QStringLiteral("spotify:track:") + kId);
    EXPECT_FALSE(saved->id.isNull());

    EXPECT_TRUE(shortcutFromInput(QString(80, u'n'), playlist, track));
    EXPECT_FALSE(shortcutFromInput(QString(81, u'n'), playlist, track));
    EXPECT_FALSE(shortcutFromInput(QStringLiteral("   "), playlist, track));
    EXPECT_FALSE(shortcutFromInput(QStringLiteral("Focus"), track, track));
    EXPECT_FALSE(shortcutFromInput(QStringLiteral("Focus"), playlist, playlist));
}

TEST(SpotifyLinks, UpsertReplacesTheSamePlaylistInPlaceAndRemoveKeepsOrder)
{
    TrackingData data;
    const auto shortcut = [](const char* name, const char* playlistId) {
        return SpotifyShortcut {QUuid::createUuid(), QString::fromLatin1(name),
            QStringLiteral("spotify:playlist:") + QString::fromLatin1(playlistId), QStringLiteral("spotify:track:") + kId};
    };
    const SpotifyShortcut first = shortcut("First", "aaaaaaaaaaaaaaaaaaaaaa");
    const SpotifyShortcut second = shortcut("Second", "bbbbbbbbbbbbbbbbbbbbbb");
    upsertSpotifyShortcut(data, first);
    ASSERT_TRUE(data.spotifyShortcuts);
    upsertSpotifyShortcut(data, second);
    const SpotifyShortcut replacement = shortcut("Renamed", "aaaaaaaaaaaaaaaaaaaaaa");
    upsertSpotifyShortcut(data, replacement);
    EXPECT_EQ(*data.spotifyShortcuts, (std::vector<SpotifyShortcut> {replacement, second}));

    removeSpotifyShortcut(data, QUuid::createUuid());
    EXPECT_EQ(data.spotifyShortcuts->size(), 2u);
    removeSpotifyShortcut(data, replacement.id);
    EXPECT_EQ(*data.spotifyShortcuts, (std::vector<SpotifyShortcut> {second}));

    TrackingData empty;
    removeSpotifyShortcut(empty, second.id);
    EXPECT_FALSE(empty.spotifyShortcuts);
}

} // namespace
} // namespace plomvex
