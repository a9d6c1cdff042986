#include "app/program_fixture.h"
#include "home/home_spotify_widget.h"
#include "platform/dbus_mock_bus.h"
#include "platform/linux/dbus/mpris_music_player.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>

#include <gtest/gtest.h>

// Last: it brings in Xlib, whose macros would clash with names above.
#include "app/display_text.h"

namespace plomvex {
namespace {

const QString kService = QString::fromLatin1(MprisMusicPlayer::kBusName);
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kTemplate = QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/music/mpris_player_mock.py");

// The real program's home-page music card against a scripted MPRIS player on a private
// session bus, seen and clicked from outside: the screen is read back with OCR and the
// player's call log says what the program asked of it.
class X11MusicProgramTest : public X11ProgramTest {
protected:
    static void clickAt(const QPoint& point)
    {
        toolOutput(QStringLiteral("xdotool"),
            {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
    }

    // The card's text as OCR reads it.
    static QString readText(const QRect& area)
    {
        return test::readDisplayText(area, QStringLiteral("program-music-card"));
    }

    QList<QVariantList> calls(const QString& method) const { return bus.methodCalls(kService, kPlayerPath, method); }

    test::MockBus bus;
};

TEST_F(X11MusicProgramTest, TheCardShowsTheTrackAndItsButtonsSteerThePlayer)
{
    ASSERT_TRUE(bus.ok());
    // A title long enough to fill the card's text block, so the card's width is known.
    const QJsonObject player {{"title", "Harbour Lights Over The Northern Sea"}, {"artist", "Evening Band"},
        {"playing", false}, {"position", 25'000'000}};
    ASSERT_TRUE(bus.startMock(kService, {QStringLiteral("--template"), kTemplate, QStringLiteral("--parameters"),
        QString::fromUtf8(QJsonDocument(player).toJson(QJsonDocument::Compact))}));
    sessionBus = bus.address();

    TrackingData data;
    data.onboarded = true;
    data.presetsInstalled = true;
    data.preferences = AccountabilityPreferences {};
    data.preferences->checkIns = false;
    data.homeMusicEnabled = true;
    writeData(data);

    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitUntil([] { return !dashboardWindows().isEmpty(); }, kProgramTimeoutMs));
    QElapsedTimer shown;
    shown.start();
    const QRect frame = xWindowGeometry(dashboardWindows().first());
    ASSERT_TRUE(frame.isValid());

    // The card hugs the bottom right corner, 31 points in and 71 up (above the wallpaper
    // arrows); its record is 48 points with 4 around it, and the text block beside it is
    // at its widest, 148 points.
    constexpr int kCardHeight = HomeSpotifyWidget::kRecordSize + 8;
    constexpr int kCardWidth = kCardHeight + 148 + 9;
    const QRect card(frame.right() + 1 - 31 - kCardWidth, frame.bottom() + 1 - 71 - kCardHeight, kCardWidth, kCardHeight);
    const QRect text(card.left(), card.top(), card.width() - kCardHeight - 5, card.height());

    // The first poll runs as the card comes on screen: the title shows before a second
    // poll would start. (OCR reads the title's first word reliably; the card elides the rest.)
    QString read;
    const bool titleShown = waitUntil([&] {
        read = readText(text);
        return read.contains(QStringLiteral("Harbour"));
    }, HomeSpotifyWidget::kPollIntervalMs);
    EXPECT_TRUE(titleShown) << "read: " << read.toStdString() << " after " << shown.elapsed() << " ms";

    // The popover opens above the card, centred on it; the transport row sits 63 points
    // above its bottom (inset, shortcut header, hairline and spacing): rewind second in
    // it, Next fourth. Rewind goes first, while the card (and so the popover) keeps its width.
    const QPoint record(card.right() - 4 - HomeSpotifyWidget::kRecordSize / 2, card.center().y());
    const int popoverLeft = card.center().x() - MusicPopover::kWidth / 2;
    const int transportMiddle = card.top() - 6 - 63 - 12;
    const QPoint rewind(popoverLeft + 16 + 1 * (26 + 18) + 13, transportMiddle);
    const QPoint next(popoverLeft + 16 + 3 * (26 + 18) + 13, transportMiddle);
    const auto press = [&](const QPoint& button, const QString& method) {
        return waitUntil([&] {
            clickAt(button);
            if (waitUntil([&] { return !calls(method).isEmpty(); }, 700))
                return true;
            clickAt(record); // the popover was not up, or a press landed while it was busy
            return false;
        }, kProgramTimeoutMs);
    };
    clickAt(record);

    // Ten seconds back from 25 s.
    ASSERT_TRUE(press(rewind, QStringLiteral("SetPosition")));
    EXPECT_EQ(calls(QStringLiteral("SetPosition")).first().value(1).toLongLong(), 15'000'000);

    // Once that run is done the buttons take presses again; the player's answer to Next
    // is the track the card then shows.
    ASSERT_TRUE(press(next, QStringLiteral("Next")));
    EXPECT_TRUE(waitUntil([&] { return (read = readText(text)).contains(QStringLiteral("Second")); }, kProgramTimeoutMs))
        << "read: " << read.toStdString();

    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

} // namespace
} // namespace plomvex
