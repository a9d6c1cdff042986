#include "engine/tracker_fixture.h"
#include "home/home_spotify_widget.h"
#include "home/home_wallpapers.h"
#include "home/work_home.h"
#include "platform/dbus_mock_bus.h"
#include "platform/linux/dbus/mpris_music_player.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

const QString kService = QString::fromLatin1(MprisMusicPlayer::kBusName);
const QString kRunner = QStringLiteral(PLOMVEX_BINARY_DIR "/bin/plomvex-player-script");
const QString kTemplate = QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/music/mpris_player_mock.py");

// The Home page's music card with the real script runner against a scripted MPRIS
// player on a private bus.
class HomeMusicPlayer : public test::TrackerTest {
protected:
    bool nextCalled() const
    {
        return !bus.methodCalls(kService, QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("Next")).isEmpty();
    }

    test::MockBus bus;
};

TEST_F(HomeMusicPlayer, TheTitleShowsWithinOnePollAndNextCallsNext)
{
    ASSERT_TRUE(bus.ok());
    const QJsonObject parameters {{"title", "First song"}, {"artist", "Band"}, {"playing", true}};
    ASSERT_TRUE(bus.startMock(kService, {QStringLiteral("--template"), kTemplate, QStringLiteral("--parameters"),
        QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))}));
    MprisMusicPlayer player(kRunner, bus.address(), {});
    std::unique_ptr<Tracker> tracker = makeTracker();
    ASSERT_TRUE(tracker->updateHomeMusicEnabled(true));
    HomeWallpapers wallpapers(*tracker, {});
    Dashboard::State state;
    WorkHome home(*tracker, wallpapers, &player,
        [&] { return Dashboard::homeFlags(state, false); }, {}, [] { return QString(); });
    home.resize(1000, 690);
    home.show();
    ASSERT_TRUE(home.musicCard());

    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(test::waitUntil([&] { return home.musicCard()->popover()->title->text() == QStringLiteral("First song"); },
        HomeSpotifyWidget::kPollIntervalMs + MprisMusicPlayer::kRunLimitMs));
    EXPECT_LT(elapsed.elapsed(), HomeSpotifyWidget::kPollIntervalMs + MprisMusicPlayer::kRunLimitMs);

    home.musicCard()->setOpen(true);
    ASSERT_TRUE(test::waitUntil([&] { return home.musicCard()->popover()->nextButton->isEnabled(); }));
    home.musicCard()->popover()->nextButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return nextCalled(); }));
    EXPECT_TRUE(test::waitUntil([&] { return home.musicCard()->popover()->title->text() == QStringLiteral("Second song"); }));

    // Switched off, the card goes.
    ASSERT_TRUE(tracker->updateHomeMusicEnabled(false));
    home.render();
    EXPECT_FALSE(home.musicCard());
}

} // namespace
} // namespace plomvex
