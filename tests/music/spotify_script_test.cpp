#include "music/player_script_translation.h"
#include "music/spotify_script.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

const QString kId = QStringLiteral("37i9dQZF1DXcBWIGoYBM5M");

SpotifyShortcut shortcut(QString playlist, QString track)
{
    return SpotifyShortcut {QUuid::createUuid(), QStringLiteral("Focus"), std::move(playlist), std::move(track)};
}

TEST(SpotifyScript, TheStateQueryAndACommandAsTheRunnerReadsThem)
{
    const QString query = spotifyScript(std::nullopt).value();
    EXPECT_EQ(query.split(u'\n').size(), 13);
    EXPECT_EQ(query,
        QStringLiteral("tell application id \"com.spotify.client\"\n"
                       "    with timeout of 4 seconds\n"
                       "        \n"
                       "        set isPlaying to (player state is playing)\n"
                       "        set separator to ASCII character 30\n"
                       "        try\n"
                       "            set song to current track\n"
                       "            return (name of song as text) & separator & (artist of song as text) & separator "
                       "& (artwork url of song as text) & separator & (isPlaying as text)\n"
                       "        on error\n"
                       "            return separator & separator & separator & (isPlaying as text)\n"
                       "        end try\n"
                       "    end timeout\n"
                       "end tell"));

    const QStringList rewind = spotifyScript(SpotifyCommand::of(SpotifyCommand::Kind::backTen)).value().split(u'\n');
    ASSERT_EQ(rewind.size(), 15);
    EXPECT_EQ(rewind.at(2), QStringLiteral("        set positionBefore to (player position) - 10"));
    EXPECT_EQ(rewind.at(3), QStringLiteral("if positionBefore is less than 0 then set positionBefore to 0"));

    const QString playlist = QStringLiteral("spotify:playlist:") + kId;
    const QString track = QStringLiteral("spotify:track:") + kId;
    EXPECT_EQ(commandScript(SpotifyCommand::playlist(shortcut(playlist, track))),
        QStringLiteral("play track \"") + track + QStringLiteral("\" in context \"") + playlist + u'"');
    // A stored link that is no URI (a hand-edited file) gives no script at all.
    EXPECT_FALSE(spotifyScript(SpotifyCommand::playlist(shortcut(playlist, QStringLiteral("spotify:album:") + kId))));
}

TEST(SpotifyScript, ParsesTheFourFields)
{
    const QChar rs(0x1E);
    struct Case {
        const char* name;
        QString output;
        SpotifyPlayerState expected;
    };
    const auto ready = [](QString title, QString artist, std::optional<QUrl> art, bool playing) {
        return SpotifyPlayerState::ready(SpotifyTrack {std::move(title), std::move(artist), std::move(art), playing});
    };
    const Case cases[] = {
        {"playing with artwork", QStringLiteral("Song") + rs + QStringLiteral(" Band ") + rs
                + QStringLiteral("https://i.example/a.jpg") + rs + QStringLiteral("true\n"),
            ready(QStringLiteral("Song"), QStringLiteral(" Band "), QUrl(QStringLiteral("https://i.example/a.jpg")), true)},
        {"no current track", QString(3, rs) + QStringLiteral("false\n"), ready({}, {}, std::nullopt, false)},
        {"http artwork", QStringLiteral("S") + rs + rs + QStringLiteral("http://i.example/a.jpg") + rs
                + QStringLiteral("true"), ready(QStringLiteral("S"), {}, std::nullopt, true)},
        {"capital scheme", QStringLiteral("S") + rs + rs + QStringLiteral("HTTPS://i.example/a.jpg") + rs
                + QStringLiteral("true"), ready(QStringLiteral("S"), {}, std::nullopt, true)},
        {"artwork not a url", QStringLiteral("S") + rs + rs + QStringLiteral("not a url") + rs
                + QStringLiteral("true"), ready(QStringLiteral("S"), {}, std::nullopt, true)},
        {"capital True", QString(3, rs) + QStringLiteral("True\n"), ready({}, {}, std::nullopt, false)},
        {"three fields", QString(2, rs) + QStringLiteral("true"), SpotifyPlayerState::unavailable()},
        {"five fields (separator in a title)", QStringLiteral("A") + rs + QStringLiteral("B") + QString(3, rs)
                + QStringLiteral("true"), SpotifyPlayerState::unavailable()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseState(c.output.toUtf8()), c.expected) << c.name;
}

TEST(SpotifyScript, PermissionAnswersAndFailedRunsMapToStates)
{
    EXPECT_EQ(stateForPermission(0), std::nullopt);
    EXPECT_EQ(stateForPermission(-1744), SpotifyPlayerState::consent());
    EXPECT_EQ(stateForPermission(-1743), SpotifyPlayerState::denied());
    EXPECT_EQ(stateForPermission(-600), SpotifyPlayerState::closed());
    EXPECT_EQ(stateForPermission(-1), SpotifyPlayerState::unavailable());
    EXPECT_EQ(stateForFailedRun("execution error: not allowed (-1743)"), SpotifyPlayerState::denied());
    EXPECT_EQ(stateForFailedRun("Spotify isn’t running. (-600)"), SpotifyPlayerState::closed());
    EXPECT_EQ(stateForFailedRun("\xff broken"), SpotifyPlayerState::unavailable());
}

TEST(PlayerScriptRunner, CarriesOutExactlyTheScriptsTheWidgetWrites)
{
    using Kind = PlayerScriptAction::Kind;
    const std::pair<std::optional<SpotifyCommand>, PlayerScriptAction> table[] = {
        {std::nullopt, {Kind::none, {}, {}}},
        {SpotifyCommand::of(SpotifyCommand::Kind::previous), {Kind::previous, {}, {}}},
        {SpotifyCommand::of(SpotifyCommand::Kind::next), {Kind::next, {}, {}}},
        {SpotifyCommand::of(SpotifyCommand::Kind::playPause), {Kind::playPause, {}, {}}},
        {SpotifyCommand::of(SpotifyCommand::Kind::backTen), {Kind::backTen, {}, {}}},
        {SpotifyCommand::playlist(shortcut(QStringLiteral("spotify:playlist:") + kId, QStringLiteral("spotify:track:") + kId)),
            {Kind::playlist, QStringLiteral("spotify:track:") + kId, QStringLiteral("spotify:playlist:") + kId}},
    };
    for (const auto& [command, action] : table)
        EXPECT_EQ(translatePlayerScript(spotifyScript(command).value()), action);

    const QString query = spotifyScript(std::nullopt).value();
    const QStringList refused = {
        QString(),
        QStringLiteral("tell application \"Finder\" to delete every file"),
        QString(query).replace(QStringLiteral("        \n"), QStringLiteral("        do shell script \"rm -rf ~\"\n")),
        QString(query).replace(QStringLiteral("com.spotify.client"), QStringLiteral("com.apple.Terminal")),
        QString(query).replace(QStringLiteral("        \n"),
            QStringLiteral("        play track \"spotify:track:") + kId + QStringLiteral("\" in context \"x\"\n")),
        query + u'\n',
    };
    for (const QString& script : refused)
        EXPECT_FALSE(translatePlayerScript(script)) << qPrintable(script);
}

TEST(PlayerScriptRunner, AnswersWithFourFieldsAndALineFeed)
{
    EXPECT_EQ(playerStateOutput(QStringLiteral("Sóng"), QStringLiteral("B"), {}, true),
        QByteArray("S\xc3\xb3ng\x1e" "B\x1e\x1etrue\n"));
    EXPECT_EQ(parseState(playerStateOutput(QStringLiteral("S"), {}, QStringLiteral("https://a.example/x"), false)),
        SpotifyPlayerState::ready(SpotifyTrack {QStringLiteral("S"), {}, QUrl(QStringLiteral("https://a.example/x")), false}));
}

} // namespace
} // namespace plomvex
