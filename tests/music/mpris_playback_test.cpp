#include "music/spotify_playback.h"
#include "platform/dbus_mock_bus.h"
#include "platform/linux/dbus/mpris_music_player.h"
#include "support/wait_until.h"

#include <QDBusArgument>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

const QString kService = QString::fromLatin1(MprisMusicPlayer::kBusName);
const QString kRunner = QStringLiteral(PLOMVEX_BINARY_DIR "/bin/plomvex-player-script");
const QString kTemplate = QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/music/mpris_player_mock.py");

// The real runner against a scripted MPRIS player on a private bus.
class MprisPlayback : public ::testing::Test {
protected:
    bool startPlayer(const QJsonObject& parameters)
    {
        return bus.startMock(kService,
            {QStringLiteral("--template"), kTemplate, QStringLiteral("--parameters"),
                QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))});
    }

    // The player methods called so far, by name.
    QStringList calls() const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"));
        const QDBusMessage reply = bus.connection().call(message);
        QStringList names;
        if (reply.arguments().isEmpty())
            return names;
        const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            quint64 time = 0;
            QString name;
            QVariantList arguments;
            argument.beginStructure();
            argument >> time >> name >> arguments;
            argument.endStructure();
            names.append(name);
        }
        argument.endArray();
        return names;
    }

    qint64 position() const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        message.setArguments({QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Position")});
        const QDBusMessage reply = bus.connection().call(message);
        return reply.arguments().value(0).value<QDBusVariant>().variant().toLongLong();
    }

    void perform(const std::optional<SpotifyCommand>& command)
    {
        playback.perform(command, false);
        ASSERT_TRUE(test::waitUntil([&] { return !playback.busy(); }));
    }

    test::MockBus bus;
    MprisMusicPlayer player {kRunner, bus.address(), {}};
    SpotifyPlayback playback {player};
};

TEST_F(MprisPlayback, ShowsTheTrackAndCarriesOutTheTransportCommands)
{
    ASSERT_TRUE(bus.ok());
    ASSERT_TRUE(startPlayer({{"title", "First song"}, {"artist", "Band"},
        {"artUrl", "https://i.scdn.co/image/ab67"}, {"playing", true}, {"position", 25'000'000}}));

    perform(std::nullopt);
    ASSERT_EQ(playback.state().kind, SpotifyPlayerState::Kind::ready);
    EXPECT_EQ(playback.state().track,
        (SpotifyTrack {QStringLiteral("First song"), QStringLiteral("Band"), QUrl(QStringLiteral("https://i.scdn.co/image/ab67")), true}));

    perform(SpotifyCommand::of(SpotifyCommand::Kind::next));
    EXPECT_TRUE(calls().contains(QStringLiteral("Next")));
    EXPECT_EQ(playback.state().track.title, QStringLiteral("Second song"));

    perform(SpotifyCommand::of(SpotifyCommand::Kind::backTen));
    EXPECT_EQ(position(), 15'000'000);
    perform(SpotifyCommand::of(SpotifyCommand::Kind::backTen));
    perform(SpotifyCommand::of(SpotifyCommand::Kind::backTen));
    EXPECT_EQ(position(), 0); // never before the track's start

    const QString id = QStringLiteral("37i9dQZF1DXcBWIGoYBM5M");
    perform(SpotifyCommand::playlist(SpotifyShortcut {QUuid::createUuid(), QStringLiteral("Focus"),
        QStringLiteral("spotify:playlist:") + id, QStringLiteral("spotify:track:") + id}));
    EXPECT_TRUE(calls().contains(QStringLiteral("OpenUri")));
    perform(SpotifyCommand::of(SpotifyCommand::Kind::playPause));
    EXPECT_TRUE(calls().contains(QStringLiteral("PlayPause")));
    EXPECT_EQ(playback.state().kind, SpotifyPlayerState::Kind::ready);
}

TEST_F(MprisPlayback, APlayerWithoutATrackAndNoPlayerAtAll)
{
    ASSERT_TRUE(bus.ok());
    perform(std::nullopt);
    EXPECT_EQ(playback.state(), SpotifyPlayerState::closed());

    ASSERT_TRUE(startPlayer({{"playing", false}}));
    perform(std::nullopt);
    EXPECT_EQ(playback.state(), SpotifyPlayerState::ready(SpotifyTrack {}));
}

TEST_F(MprisPlayback, APlayerThatNeverAnswersIsCutOffWhileTheProgramStaysResponsive)
{
    ASSERT_TRUE(bus.ok());
    ASSERT_TRUE(startPlayer({{"title", "Song"}, {"artist", "Band"}, {"playing", true}, {"hang", true}}));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(100);
    QElapsedTimer elapsed;
    elapsed.start();
    playback.perform(SpotifyCommand::of(SpotifyCommand::Kind::next), false);
    ASSERT_TRUE(test::waitUntil([&] { return !playback.busy(); }));
    EXPECT_EQ(playback.state(), SpotifyPlayerState::unavailable());
    EXPECT_LT(elapsed.elapsed(), 15'000);
    // The main thread went on ticking all along.
    EXPECT_GE(ticks, int(elapsed.elapsed() / 100) / 2);
}

} // namespace
} // namespace plomvex
