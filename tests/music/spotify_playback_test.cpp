#include "music/spotify_playback.h"
#include "platform/fake/fake_music_player.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <future>

namespace plomvex {
namespace {

using ScriptRun = MusicPlayer::ScriptRun;
const QChar kRs(0x1E);

ScriptRun answered(const QString& output) { return ScriptRun {true, 0, output.toUtf8(), {}}; }

TEST(SpotifyPlayback, AClosedPlayerCostsNoCheckAndNoRunUnlessTheUserConnects)
{
    FakeMusicPlayer player;
    SpotifyPlayback playback(player);
    int changes = 0;
    QObject::connect(&playback, &SpotifyPlayback::stateChanged, [&] { ++changes; });

    playback.perform(std::nullopt, false);
    EXPECT_EQ(playback.state(), SpotifyPlayerState::closed());
    EXPECT_FALSE(playback.busy());
    EXPECT_EQ(player.permissionChecks, 0);
    EXPECT_TRUE(player.scripts().isEmpty());
    // The closed answer is assigned again on every call.
    playback.perform(std::nullopt, false);
    EXPECT_EQ(changes, 2);

    // Connecting: not installed stays closed; a failed launch is unavailable; a started
    // one goes on to the run with the consent prompt allowed.
    playback.perform(std::nullopt, true);
    EXPECT_EQ(playback.state(), SpotifyPlayerState::closed());
    player.launch = MusicPlayer::Launch::failed;
    playback.perform(std::nullopt, true);
    EXPECT_EQ(playback.state(), SpotifyPlayerState::unavailable());
    player.launch = MusicPlayer::Launch::started;
    player.answer = [](const QString&) { return answered(QString(3, kRs) + QStringLiteral("false\n")); };
    playback.perform(std::nullopt, true);
    ASSERT_TRUE(test::waitUntil([&] { return !playback.busy(); }));
    EXPECT_EQ(playback.state().kind, SpotifyPlayerState::Kind::ready);
    EXPECT_TRUE(player.lastMayAsk);
    EXPECT_EQ(player.launches, 3);
}

// "Connect Spotify" with no player installed is told, and stays told through the polls
// that follow, until a player runs or starts.
TEST(SpotifyPlayback, ConnectingWithNoPlayerInstalledSaysSo)
{
    FakeMusicPlayer player;
    SpotifyPlayback playback(player);
    playback.perform(std::nullopt, false);
    EXPECT_FALSE(playback.playerMissing()); // a poll never tries to start it
    playback.perform(std::nullopt, true);
    EXPECT_TRUE(playback.playerMissing());
    playback.perform(std::nullopt, false);
    EXPECT_TRUE(playback.playerMissing());
    player.launch = MusicPlayer::Launch::failed;
    playback.perform(std::nullopt, true);
    EXPECT_FALSE(playback.playerMissing()); // installed, but would not start: another message
    player.launch = MusicPlayer::Launch::notInstalled;
    playback.perform(std::nullopt, true);
    ASSERT_TRUE(playback.playerMissing());
    player.running = true;
    player.answer = [](const QString&) { return answered(QString(3, kRs) + QStringLiteral("false\n")); };
    playback.perform(std::nullopt, false);
    EXPECT_FALSE(playback.playerMissing());
    ASSERT_TRUE(test::waitUntil([&] { return !playback.busy(); }));
}

TEST(SpotifyPlayback, APressWhileARunIsInProgressIsDropped)
{
    FakeMusicPlayer player;
    player.running = true;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    player.answer = [released](const QString&) {
        released.wait();
        return answered(QStringLiteral("Song") + kRs + QStringLiteral("Band") + kRs + kRs + QStringLiteral("true\n"));
    };
    SpotifyPlayback playback(player);
    playback.perform(SpotifyCommand::of(SpotifyCommand::Kind::next), false);
    EXPECT_TRUE(playback.busy());
    playback.perform(SpotifyCommand::of(SpotifyCommand::Kind::previous), false);
    release.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return !playback.busy(); }));
    ASSERT_EQ(player.scripts().size(), 1);
    EXPECT_TRUE(player.scripts().first().contains(QStringLiteral("next track")));
    EXPECT_EQ(playback.state().track.title, QStringLiteral("Song"));
}

TEST(SpotifyPlayback, AnUnchangedAnswerPublishesNothing)
{
    FakeMusicPlayer player;
    player.running = true;
    player.answer = [](const QString&) { return answered(QStringLiteral("Song") + kRs + kRs + kRs + QStringLiteral("true")); };
    SpotifyPlayback playback(player);
    int changes = 0;
    QObject::connect(&playback, &SpotifyPlayback::stateChanged, [&] { ++changes; });
    int finished = 0;
    QObject::connect(&playback, &SpotifyPlayback::finished, [&] { ++finished; });
    for (int poll = 1; poll <= 2; ++poll) {
        playback.perform(std::nullopt, false);
        ASSERT_TRUE(test::waitUntil([&] { return finished == poll; }));
    }
    EXPECT_EQ(changes, 1);
}

TEST(SpotifyPlayback, RefusalsAndFailuresOfTheRun)
{
    struct Case {
        const char* name;
        int permission;
        ScriptRun run;
        std::optional<SpotifyCommand> command;
        SpotifyPlayerState expected;
        bool runs;
    };
    const SpotifyShortcut broken {QUuid::createUuid(), QStringLiteral("Broken"), QStringLiteral("spotify:playlist:x"),
        QStringLiteral("spotify:track:y")};
    const Case cases[] = {
        {"consent needed", -1744, {}, std::nullopt, SpotifyPlayerState::consent(), false},
        {"refused", -1743, {}, std::nullopt, SpotifyPlayerState::denied(), false},
        {"gone", -600, {}, std::nullopt, SpotifyPlayerState::closed(), false},
        {"no script for a broken shortcut", 0, {}, SpotifyCommand::playlist(broken), SpotifyPlayerState::unavailable(), false},
        {"runner missing", 0, ScriptRun {false, -1, {}, {}}, std::nullopt, SpotifyPlayerState::unavailable(), true},
        {"run refused", 0, ScriptRun {true, 1, {}, "not authorised (-1743)"}, std::nullopt, SpotifyPlayerState::denied(), true},
        {"player quit", 0, ScriptRun {true, 1, {}, "isn’t running (-600)"}, std::nullopt, SpotifyPlayerState::closed(), true},
        {"cut off", 0, ScriptRun {true, -1, {}, "did not answer"}, std::nullopt, SpotifyPlayerState::unavailable(), true},
    };
    for (const Case& c : cases) {
        FakeMusicPlayer player;
        player.running = true;
        player.permission = c.permission;
        player.answer = [run = c.run](const QString&) { return run; };
        EXPECT_EQ(SpotifyPlayback::runScript(player, c.command, false), c.expected) << c.name;
        EXPECT_EQ(player.scripts().size(), c.runs ? 1 : 0) << c.name;
    }
}

} // namespace
} // namespace plomvex
