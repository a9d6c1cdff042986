#include "dashboard/page_render_fixture.h"
#include "home/home_music_content.h"
#include "home/home_spotify_widget.h"
#include "ui/dashboard_widgets.h"
#include "ui/style_action_button.h"
#include "music/spotify_links.h"
#include "platform/fake/fake_music_player.h"
#include "support/pointer_clicks.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using Status = MusicPopoverContent::Status;

SpotifyPlayerState playing(QString title, QString artist = {}, bool isPlaying = true)
{
    return SpotifyPlayerState::ready(SpotifyTrack {std::move(title), std::move(artist), std::nullopt, isPlaying});
}

TEST(HomeMusicContent, PopoverFollowsThePlayerState)
{
    struct Case {
        const char* name;
        SpotifyPlayerState state;
        QString title;
        Status status;
        bool showsTrack;
        bool shortcutPlay;
    };
    const Case cases[] = {
        {"closed", SpotifyPlayerState::closed(), QStringLiteral("Spotify"), Status::connect, false, false},
        {"consent", SpotifyPlayerState::consent(), QStringLiteral("Spotify"), Status::connect, false, false},
        {"unavailable", SpotifyPlayerState::unavailable(), QStringLiteral("Spotify"), Status::reconnect, false, false},
        {"denied", SpotifyPlayerState::denied(), QStringLiteral("Spotify"), Status::denied, false, false},
        {"no current track", playing({}, {}, false), QStringLiteral("Spotify"), Status::none, true, true},
        {"a track", playing(QStringLiteral("Song"), QStringLiteral("Band")), QStringLiteral("Song"), Status::none, true, true},
    };
    for (const Case& c : cases) {
        const MusicPopoverContent content = musicPopoverContent(c.state, false, 2, false, std::nullopt);
        EXPECT_EQ(content.title, c.title) << c.name;
        EXPECT_EQ(content.status, c.status) << c.name;
        EXPECT_EQ(content.showsTrack, c.showsTrack) << c.name;
        EXPECT_EQ(content.shortcutPlayEnabled, c.shortcutPlay) << c.name;
    }
    const MusicPopoverContent paused = musicPopoverContent(playing(QStringLiteral("S"), {}, false), false, 0, false, {});
    EXPECT_EQ(paused.playPauseSymbol, QStringLiteral("play.fill"));
    EXPECT_EQ(paused.playPauseName, QStringLiteral("Play"));
    const MusicPopoverContent busy = musicPopoverContent(playing(QStringLiteral("S")), true, 1, true, QStringLiteral("x"));
    EXPECT_FALSE(busy.transportEnabled);
    EXPECT_FALSE(busy.connectEnabled);
    EXPECT_FALSE(busy.shortcutPlayEnabled);
    EXPECT_EQ(busy.playPauseName, QStringLiteral("Pause"));
    EXPECT_EQ(busy.headerAction, QStringLiteral("Cancel"));
}

TEST(HomeMusicContent, ATitleMeasuredForTheCardIsDrawnWhole)
{
    // Measured with the rounded integer advance these came out a fraction too narrow
    // and lost their last letters to an ellipsis.
    for (const QFont& font : {pixelFont(12, QFont::DemiBold), pixelFont(10, QFont::Medium)}) {
        for (const char* title : {"Rev Tone Two", "Illinois", "Mmm Mmm Mmm Mmm", "a", "Wildflowers (Remastered)"}) {
            const QString text = QString::fromUtf8(title);
            EXPECT_EQ(musicCardLine(text, font, musicTextWidth(text, font)), text) << title;
        }
        const QString longTitle = QStringLiteral("A very long title that the card cannot hold whole");
        EXPECT_TRUE(musicCardLine(longTitle, font, 60).endsWith(QChar(0x2026)));
    }
}

TEST(HomeMusicContent, ListHeightsButtonTextAndTheTurningRecord)
{
    const std::pair<int, int> heights[] = {{0, 0}, {1, 26}, {3, 78}, {4, 96}, {9, 96}};
    for (const auto& [count, height] : heights)
        EXPECT_EQ(musicPopoverContent(SpotifyPlayerState::closed(), false, count, false, {}).listHeight, height) << count;

    EXPECT_FALSE(musicButtonContent(SpotifyPlayerState::closed()).showsText);
    EXPECT_EQ(musicButtonContent(playing({})).accessibleValue, QStringLiteral("No track"));
    EXPECT_EQ(musicButtonContent(playing(QStringLiteral("Song"))).accessibleValue, QStringLiteral("Song"));

    // One turn every nine seconds, following the clock; still when paused or with
    // motion reduced.
    EXPECT_DOUBLE_EQ(recordAngle(playing(QStringLiteral("S")), false, 9 * 1000 + 2.5), 100);
    EXPECT_DOUBLE_EQ(recordAngle(playing(QStringLiteral("S")), true, 2.5), 0);
    EXPECT_DOUBLE_EQ(recordAngle(playing(QStringLiteral("S"), {}, false), false, 2.5), 0);
    EXPECT_DOUBLE_EQ(recordAngle(SpotifyPlayerState::closed(), false, 2.5), 0);
}

class HomeSpotifyWidgetTest : public test::PageRenderTest {
protected:
    void SetUp() override {} // renders only in the test that asks for it

    Tracker& tracker()
    {
        if (!tracker_)
            tracker_ = makeTracker();
        return *tracker_;
    }
    void seed(const Tracker::Change& change) { ASSERT_TRUE(tracker().update(change)); }

    FakeMusicPlayer player;
    std::unique_ptr<Tracker> tracker_;
};

TEST_F(HomeSpotifyWidgetTest, SavingAShortcutStoresItAndClosesTheEditor)
{
    HomeSpotifyWidget widget(tracker(), player);
    widget.setOpen(true);
    MusicPopover* popover = widget.popover();
    popover->headerButton->click();
    ASSERT_TRUE(widget.editing());

    popover->nameField->setText(QStringLiteral("Focus"));
    popover->playlistField->setText(QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M"));
    popover->trackField->setText(QStringLiteral("not a link"));
    popover->saveButton->click();
    EXPECT_EQ(widget.problem(), QString::fromUtf8(kShortcutInputMessage));
    EXPECT_FALSE(tracker().data().spotifyShortcuts);
    EXPECT_EQ(popover->nameField->text(), QStringLiteral("Focus")); // input kept

    popover->trackField->setText(QStringLiteral("spotify:track:4uLU6hMCjMI75M1A2tKUQC"));
    popover->saveButton->click();
    ASSERT_TRUE(tracker().data().spotifyShortcuts);
    EXPECT_EQ(tracker().data().spotifyShortcuts->size(), 1u);
    EXPECT_FALSE(widget.editing());
    EXPECT_FALSE(widget.problem());
    EXPECT_TRUE(popover->nameField->text().isEmpty());
    EXPECT_TRUE(widget.isOpen());
    EXPECT_EQ(popover->list->height(), 26);

    // Its row's remove button removes it, which takes the row away from inside the
    // button's own click.
    QPointer<QAbstractButton> remove;
    for (QAbstractButton* button : popover->rows->findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Remove Focus"))
            remove = button;
    ASSERT_TRUE(remove);
    test::clickOn(remove);
    EXPECT_TRUE(tracker().data().spotifyShortcuts.value_or(std::vector<SpotifyShortcut> {}).empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(remove);
    EXPECT_EQ(popover->list->height(), 0);
}

TEST_F(HomeSpotifyWidgetTest, PollsOnlyWhileOnScreenAndDisablesCommandsWhileBusy)
{
    player.running = true;
    std::atomic<bool> hold = false;
    player.answer = [&](const QString&) {
        while (hold)
            QThread::msleep(5);
        const QChar rs(0x1E);
        return MusicPlayer::ScriptRun {true, 0, (QStringLiteral("Song") + rs + QStringLiteral("Band") + rs + rs
            + QStringLiteral("true\n")).toUtf8(), {}};
    };
    HomeSpotifyWidget widget(tracker(), player);
    EXPECT_TRUE(player.scripts().isEmpty()); // not on screen yet
    hold = true;
    widget.show();
    ASSERT_TRUE(widget.playback().busy());
    widget.setOpen(true);
    EXPECT_FALSE(widget.popover()->nextButton->isEnabled());
    hold = false;
    ASSERT_TRUE(test::waitUntil([&] { return !widget.playback().busy(); }));
    EXPECT_EQ(widget.popover()->title->text(), QStringLiteral("Song"));
    EXPECT_TRUE(widget.popover()->nextButton->isEnabled());

    widget.hide();
    const int runs = player.scripts().size();
    test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(player.scripts().size(), runs);
}

TEST_F(HomeSpotifyWidgetTest, RendersTheCardAndItsPopover)
{
    PageRenderTest::SetUp();
    if (IsSkipped())
        return;
    seed([](TrackingData& data) {
        data.spotifyShortcuts = std::vector<SpotifyShortcut> {
            {QUuid::createUuid(), QStringLiteral("Deep focus"), QStringLiteral("spotify:playlist:37i9dQZF1DXcBWIGoYBM5M"),
                QStringLiteral("spotify:track:4uLU6hMCjMI75M1A2tKUQC")},
            {QUuid::createUuid(), QStringLiteral("Lo-fi beats"), QStringLiteral("spotify:playlist:37i9dQZF1DWWQRwui0ExPn"),
                QStringLiteral("spotify:track:4uLU6hMCjMI75M1A2tKUQC")}};
    });
    player.running = true;
    const QChar rs(0x1E);
    player.answer = [&](const QString&) {
        return MusicPlayer::ScriptRun {true, 0, (QStringLiteral("Clair de Lune") + rs + QStringLiteral("Claude Debussy")
            + rs + rs + QStringLiteral("true\n")).toUtf8(), {}};
    };
    QWidget backdrop;
    QPalette wallpaper = backdrop.palette();
    wallpaper.setColor(QPalette::Window, QColor(0x3a, 0x4a, 0x5c));
    backdrop.setPalette(wallpaper);
    backdrop.setAutoFillBackground(true);
    backdrop.resize(360, 90);
    HomeSpotifyWidget widget(tracker(), player, &backdrop);
    widget.setReduceMotion(true);
    backdrop.show();
    widget.show();
    ASSERT_TRUE(test::waitUntil([&] { return widget.playback().state().kind == SpotifyPlayerState::Kind::ready; }));
    widget.resize(widget.sizeHint());
    widget.move(backdrop.width() - widget.width() - 10, 20);
    save(backdrop, QStringLiteral("music-card"));
    widget.setOpen(true);
    widget.popover()->headerButton->click();
    QApplication::processEvents();
    save(*widget.popover(), QStringLiteral("music-popover"));

    FakeMusicPlayer closed;
    HomeSpotifyWidget closedWidget(tracker(), closed);
    closedWidget.show();
    closedWidget.setOpen(true);
    QApplication::processEvents();
    save(*closedWidget.popover(), QStringLiteral("music-popover-closed"));
}

} // namespace
} // namespace plomvex
