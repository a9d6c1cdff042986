#include "engine/tracker_fixture.h"
#include "home/home_spotify_widget.h"
#include "platform/fake/fake_music_player.h"
#include "platform/fake/fake_picture_reader.h"
#include "platform/pictures/picture_handover.h"
#include "platform/picture_reader.h"
#include "support/hostile_images.h"
#include "support/wait_until.h"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace plomvex {
namespace {

// A finished download of fixed bytes.
class BytesReply final : public QNetworkReply {
public:
    BytesReply(const QNetworkRequest& request, QByteArray bytes, QObject* parent)
        : QNetworkReply(parent), bytes_(std::move(bytes))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setFinished(true);
        QMetaObject::invokeMethod(this, [this] {
            emit readyRead();
            emit finished();
        }, Qt::QueuedConnection);
    }
    void abort() override {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return bytes_.size() - at_ + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        const qint64 count = std::min(most, qint64(bytes_.size()) - at_);
        std::memcpy(data, bytes_.constData() + at_, size_t(count));
        at_ += count;
        return count;
    }

private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

// The internet as the card sees it: each address answers with its bytes.
class BytesNetwork final : public QNetworkAccessManager {
public:
    QHash<QUrl, QByteArray> files;

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override
    {
        return new BytesReply(request, files.value(request.url()), this);
    }
};

// Passes each picture on to `next`, counting them, and holds them while `hold` is set.
class CountingReader final : public PictureReader {
public:
    explicit CountingReader(PictureReader& next) : next_(next) {}
    std::atomic_int started {0};
    std::atomic_int answered {0};
    std::atomic_bool hold {false};
    std::atomic<int> lastFit {-1};
    std::atomic<int> lastSide {0};

    GuardedImage read(int descriptor, QSize size, ImageFit fit, const ImageLimits& limits, const StopFlag* stop,
                      std::uint64_t batch) override
    {
        ++started;
        while (hold)
            QThread::msleep(5);
        lastFit = int(fit);
        lastSide = size.width();
        GuardedImage read = next_.read(descriptor, size, fit, limits, stop, batch);
        ++answered;
        return read;
    }

private:
    PictureReader& next_;
};

QByteArray written(const char* format)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

class HomeMusicArtworkTest : public test::TrackerTest {
protected:
    void SetUp() override { tracker_ = makeTracker(); }
    void TearDown() override { installPictureReader(nullptr); }

    // The player plays a track whose artwork is `address`.
    void playTrackWithArtwork(const QString& address)
    {
        player.running = true;
        const QChar rs(0x1E);
        const QByteArray answer = (QStringLiteral("Song") + rs + QStringLiteral("Band") + rs + address + rs
                                   + QStringLiteral("true\n")).toUtf8();
        player.answer = [answer](const QString&) { return MusicPlayer::ScriptRun {true, 0, answer, {}}; };
    }

    // Shows a card whose player plays `address`, and waits until `reader` answered
    // `reads` pictures and the answer reached the card.
    QImage artworkShown(const QString& address, CountingReader& reader, int reads = 1)
    {
        playTrackWithArtwork(address);
        HomeSpotifyWidget widget(*tracker_, player);
        widget.setArtworkNetwork(&network);
        widget.show();
        EXPECT_TRUE(test::waitUntil([&] { return reader.answered == reads; }));
        settle(widget);
        return widget.artwork();
    }

    // The reader has answered: lets its answer reach the card, which it does at once
    // after, and returns as soon as a picture is shown.
    static void settle(const HomeSpotifyWidget& widget)
    {
        test::waitUntil([&] { return !widget.artwork().isNull(); }, 300);
    }

    FakeMusicPlayer player;
    BytesNetwork network;
    std::unique_ptr<Tracker> tracker_;
};

// The card's artwork is read by the picture reader, outside the program, to cover the
// record's label: a good picture is shown; an XPM or a crafted PNG from the player's
// address is refused there, and the card keeps its faint circle.
TEST_F(HomeMusicArtworkTest, ArtworkIsReadByThePictureReaderInItsFormatsOnly)
{
    CountingReader reader(pictureReader());
    installPictureReader(&reader);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool shown;
    };
    const Case cases[] = {
        {"PNG", written("png"), true},
        {"JPEG", written("jpeg"), true},
        {"XPM", written("xpm"), false},
        {"PNG whose text inflates to 1.6 GB", test::pngWithText(200, 8'000'000), false},
        {"PNG declaring 30000 × 30000", test::pngDeclaring(30000, 30000), false},
    };
    int reads = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString address = QStringLiteral("https://covers.example/%1").arg(reads);
        network.files.insert(QUrl(address), c.bytes);
        const QImage shown = artworkShown(address, reader, ++reads);
        EXPECT_EQ(shown.isNull(), !c.shown);
        if (c.shown)
            EXPECT_EQ(shown.size(), QSize(HomeSpotifyWidget::kArtworkPixels, HomeSpotifyWidget::kArtworkPixels));
    }
    EXPECT_EQ(reader.lastFit, int(ImageFit::covering));
    EXPECT_EQ(reader.lastSide, HomeSpotifyWidget::kArtworkPixels);
}

// What the card shows comes from the picture reader alone: a good PNG the reader
// refuses is not shown, so nothing in the program decoded it.
TEST_F(HomeMusicArtworkTest, NothingButTheReaderDecodesTheArtwork)
{
    FakePictureReader refusing;
    refusing.refusal = ImageRefusal::notAnImage;
    CountingReader reader(refusing);
    installPictureReader(&reader);
    network.files.insert(QUrl(QStringLiteral("https://covers.example/good.png")), written("png"));
    EXPECT_TRUE(artworkShown(QStringLiteral("https://covers.example/good.png"), reader).isNull());
    EXPECT_EQ(refusing.reads, 1);
}

// A picture read for a track that is no longer playing is not shown for the next one.
TEST_F(HomeMusicArtworkTest, ALateArtworkOfAnEarlierTrackIsDropped)
{
    FakePictureReader decoding;
    CountingReader reader(decoding);
    reader.hold = true;
    installPictureReader(&reader);
    const QString first = QStringLiteral("https://covers.example/first.png");
    network.files.insert(QUrl(first), written("png"));
    playTrackWithArtwork(first);
    HomeSpotifyWidget widget(*tracker_, player);
    widget.setArtworkNetwork(&network);
    widget.show();
    ASSERT_TRUE(test::waitUntil([&] { return reader.started == 1; }));
    // The next track has no artwork; the held picture of the first then arrives.
    playTrackWithArtwork(QString());
    widget.hide();
    widget.show();
    ASSERT_TRUE(test::waitUntil([&] { return !widget.playback().busy(); }));
    reader.hold = false;
    ASSERT_TRUE(test::waitUntil([&] { return reader.answered == 1; }));
    settle(widget);
    EXPECT_TRUE(widget.artwork().isNull());
    EXPECT_EQ(decoding.reads, 1);
    // The same picture for a track still playing is shown.
    reader.answered = 0;
    playTrackWithArtwork(first);
    widget.hide();
    widget.show();
    ASSERT_TRUE(test::waitUntil([&] { return reader.answered == 1; }));
    settle(widget);
    EXPECT_FALSE(widget.artwork().isNull());
}

} // namespace
} // namespace plomvex
