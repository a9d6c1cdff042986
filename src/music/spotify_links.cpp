#include "music/spotify_links.h"

#include "model/text.h"

#include <QUrl>

#include <algorithm>

namespace plomvex {
namespace {

// The host of a link's authority as typed: without user part and port.
QString typedHost(const QString& afterScheme)
{
    qsizetype end = afterScheme.size();
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = afterScheme.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    QString authority = afterScheme.left(end);
    authority = authority.mid(authority.lastIndexOf(u'@') + 1);
    return authority.section(u':', 0, 0);
}

} // namespace

std::optional<QString> spotifyURI(const QString& text, const QString& kind)
{
    const QString trimmed = text.trimmed();
    const QString prefix = QStringLiteral("spotify:") + kind + u':';
    QString id;
    if (trimmed.startsWith(prefix)) {
        id = trimmed.mid(prefix.size());
    } else {
        // QUrl lower-cases the scheme and host it parses, and both must match as typed.
        static const QString scheme = QStringLiteral("https://");
        if (!trimmed.startsWith(scheme))
            return std::nullopt;
        const QUrl url(trimmed, QUrl::StrictMode);
        if (!url.isValid() || typedHost(trimmed.mid(scheme.size())) != QLatin1String(kSpotifyWebHost))
            return std::nullopt;
        const QStringList pieces = url.path().split(u'/', Qt::SkipEmptyParts);
        if (pieces.size() < 2 || pieces.at(pieces.size() - 2) != kind)
            return std::nullopt;
        id = pieces.last();
    }
    if (id.toUtf8().size() != kSpotifyIdLength || containsNonAlphanumeric(id))
        return std::nullopt;
    return prefix + id;
}

bool containsNonAlphanumeric(const QString& text)
{
    for (const char byte : text.toUtf8()) {
        const bool alphanumeric = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9');
        if (!alphanumeric)
            return true;
    }
    return false;
}

std::optional<SpotifyShortcut> shortcutFromInput(
    const QString& playlistName, const QString& playlistLink, const QString& trackLink)
{
    const QString name = playlistName.trimmed();
    if (name.isEmpty() || graphemeCount(name) > kShortcutNameMaxCharacters)
        return std::nullopt;
    const std::optional<QString> playlist = spotifyURI(playlistLink, QStringLiteral("playlist"));
    if (!playlist)
        return std::nullopt;
    const std::optional<QString> track = spotifyURI(trackLink, QStringLiteral("track"));
    if (!track)
        return std::nullopt;
    return SpotifyShortcut {QUuid::createUuid(), name, *playlist, *track};
}

void upsertSpotifyShortcut(TrackingData& data, const SpotifyShortcut& shortcut)
{
    std::vector<SpotifyShortcut> list = data.spotifyShortcuts.value_or(std::vector<SpotifyShortcut> {});
    const auto same = std::find_if(list.begin(), list.end(),
        [&](const SpotifyShortcut& stored) { return stored.playlist == shortcut.playlist; });
    if (same != list.end())
        *same = shortcut;
    else
        list.push_back(shortcut);
    data.spotifyShortcuts = std::move(list);
}

void removeSpotifyShortcut(TrackingData& data, const QUuid& id)
{
    if (!data.spotifyShortcuts)
        return;
    std::erase_if(*data.spotifyShortcuts, [&](const SpotifyShortcut& stored) { return stored.id == id; });
}

} // namespace plomvex
