#include "platform/linux/wayland/pipewire_frames.h"

#include "platform/private_pipewire.h"
#include "platform/test_picture_source.h"
#include "support/wait_until.h"

#include <spa/param/video/raw.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace plomvex {
namespace {

using test::TestPictureSource;

// Two rows of two pixels, each row padded to `stride` bytes with 0xEE; the pixels are
// given as their four bytes in memory order.
std::vector<unsigned char> buffer(int stride, const std::vector<std::array<unsigned char, 4>>& pixels)
{
    std::vector<unsigned char> bytes(std::size_t(stride) * 2, 0xEE);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::size_t row = i / 2;
        const std::size_t column = i % 2;
        std::copy(pixels[i].begin(), pixels[i].end(), bytes.begin() + std::ptrdiff_t(row * std::size_t(stride) + column * 4));
    }
    return bytes;
}

TEST(PipeWireFramesTest, EachAcceptedLayoutReadsAsAnOpaqueCopy)
{
    // The fourth byte is padding or an alpha some compositors leave at zero: never trusted.
    const std::vector<std::array<unsigned char, 4>> pixels {
        {0x10, 0x20, 0x30, 0x00}, {0x40, 0x50, 0x60, 0xFF}, {0x70, 0x80, 0x90, 0x00}, {0xA0, 0xB0, 0xC0, 0x7F}};
    struct Case {
        std::uint32_t format;
        QRgb first;
        QRgb last;
    };
    for (const Case& c : {Case {SPA_VIDEO_FORMAT_BGRx, qRgb(0x30, 0x20, 0x10), qRgb(0xC0, 0xB0, 0xA0)},
                          Case {SPA_VIDEO_FORMAT_BGRA, qRgb(0x30, 0x20, 0x10), qRgb(0xC0, 0xB0, 0xA0)},
                          Case {SPA_VIDEO_FORMAT_RGBx, qRgb(0x10, 0x20, 0x30), qRgb(0xA0, 0xB0, 0xC0)},
                          Case {SPA_VIDEO_FORMAT_RGBA, qRgb(0x10, 0x20, 0x30), qRgb(0xA0, 0xB0, 0xC0)}}) {
        SCOPED_TRACE(c.format);
        std::vector<unsigned char> bytes = buffer(12, pixels); // rows padded by 4 bytes
        const QImage image = imageFromVideoBuffer(c.format, QSize(2, 2), 12, bytes.data(), bytes.size());
        ASSERT_EQ(image.size(), QSize(2, 2));
        EXPECT_FALSE(image.hasAlphaChannel());
        EXPECT_EQ(image.pixel(0, 0), c.first);
        EXPECT_EQ(image.pixel(1, 1), c.last) << "the second row starts a stride further, past the padding";
        bytes.assign(bytes.size(), 0);
        EXPECT_EQ(image.pixel(0, 0), c.first) << "the image keeps its own copy";
    }
}

TEST(PipeWireFramesTest, OtherLayoutsAndShortBuffersGiveNoImage)
{
    const std::vector<unsigned char> bytes = buffer(8, {});
    EXPECT_TRUE(imageFromVideoBuffer(SPA_VIDEO_FORMAT_BGRx, QSize(2, 2), 8, bytes.data(), bytes.size()).width() == 2);
    EXPECT_TRUE(imageFromVideoBuffer(SPA_VIDEO_FORMAT_RGB, QSize(2, 2), 8, bytes.data(), bytes.size()).isNull());
    EXPECT_TRUE(imageFromVideoBuffer(SPA_VIDEO_FORMAT_NV12, QSize(2, 2), 8, bytes.data(), bytes.size()).isNull());
    EXPECT_TRUE(imageFromVideoBuffer(SPA_VIDEO_FORMAT_BGRx, QSize(2, 2), 8, bytes.data(), bytes.size() - 1).isNull());
    EXPECT_TRUE(imageFromVideoBuffer(SPA_VIDEO_FORMAT_BGRx, QSize(2, 2), 4, bytes.data(), bytes.size()).isNull())
        << "rows closer than a row's pixels";
    EXPECT_TRUE(imageFromVideoBuffer(SPA_VIDEO_FORMAT_BGRx, QSize(0, 2), 8, bytes.data(), bytes.size()).isNull());
    EXPECT_TRUE(imageFromVideoBuffer(SPA_VIDEO_FORMAT_BGRx, QSize(2, 2), 8, nullptr, bytes.size()).isNull());
}

// Each wait on the daemon is bounded, so a stream that never joins fails the test instead of
// hanging it.
constexpr int kFrameTimeoutMs = 10000;

class PipeWireStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(pipeWire.start(&error)) << error.toStdString();
    }

    // Asks `frames` for a frame and waits for the answer.
    static std::optional<Outcome<QImage>> requestFrame(PipeWireFrames& frames, int timeoutMs = kFrameTimeoutMs)
    {
        std::optional<Outcome<QImage>> answer;
        frames.requestFrame(timeoutMs, [&](Outcome<QImage> frame) { answer = std::move(frame); });
        test::waitUntil([&] { return answer.has_value(); }, timeoutMs + 5000);
        return answer;
    }

    // Opens `frames` on a new connection to the daemon, as the portal's descriptor.
    bool open(PipeWireFrames& frames, std::uint32_t node)
    {
        const int fd = pipeWire.connect();
        if (fd < 0)
            return false;
        const bool opened = frames.open(fd, node);
        ::close(fd); // the reader keeps a copy of its own
        return opened;
    }

    test::PrivatePipeWire pipeWire;
};

TEST_F(PipeWireStreamTest, ReadsTheSourcesPictureAndWakesForEachRequest)
{
    TestPictureSource source;
    ASSERT_TRUE(source.start(pipeWire.connect()));
    ASSERT_TRUE(test::waitUntil([&] { return source.nodeID().has_value(); }, kFrameTimeoutMs))
        << "the source got no node";

    PipeWireFrames frames;
    ASSERT_TRUE(open(frames, *source.nodeID()));
    EXPECT_TRUE(frames.isOpen());

    const std::optional<Outcome<QImage>> first = requestFrame(frames);
    ASSERT_TRUE(first.has_value()) << "no answer within the request's time-out";
    ASSERT_TRUE(first->ok()) << first->error().toStdString();
    const QImage& picture = first->value();
    ASSERT_EQ(picture.size(), QSize(TestPictureSource::kWidth, TestPictureSource::kHeight));
    EXPECT_FALSE(picture.hasAlphaChannel());
    const int frame = qRed(picture.pixel(0, 0));
    EXPECT_GE(frame, 1);
    for (int y = 0; y < TestPictureSource::kHeight; ++y)
        for (int x = 0; x < TestPictureSource::kWidth; ++x)
            ASSERT_EQ(picture.pixel(x, y), TestPictureSource::expectedPixel(x, y, frame))
                << "pixel " << x << "," << y << ": rows start a stride apart, the padding is not read";

    // The stream rests after the answer; the next request wakes it and takes a later frame,
    // not the one already read.
    const std::optional<Outcome<QImage>> second = requestFrame(frames);
    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(second->ok()) << second->error().toStdString();
    EXPECT_GT(qRed(second->value().pixel(0, 0)), frame);
    EXPECT_EQ(second->value().pixel(TestPictureSource::kWidth - 1, TestPictureSource::kHeight - 1),
              TestPictureSource::expectedPixel(TestPictureSource::kWidth - 1, TestPictureSource::kHeight - 1,
                                               qRed(second->value().pixel(0, 0))));
}

TEST_F(PipeWireStreamTest, ANodeThatIsNotThereGivesNoPictureAndTheRequestEnds)
{
    PipeWireFrames frames;
    ASSERT_TRUE(open(frames, 4000)) << "connecting succeeds; only the node is missing";
    // The session manager refuses the stream, or leaves it waiting for its node when it has
    // not yet seen the stream's client: either way the request ends, without a picture.
    const std::optional<Outcome<QImage>> answer = requestFrame(frames, 2000);
    ASSERT_TRUE(answer.has_value()) << "the request was never answered";
    ASSERT_FALSE(answer->ok());
    EXPECT_THAT(answer->error().toStdString(), ::testing::AnyOf("The shared screen is not connected.",
                                                               "The shared screen sent no picture."));
}

TEST_F(PipeWireStreamTest, ADaemonThatGoesAwayLeavesTheStreamClosed)
{
    TestPictureSource source;
    ASSERT_TRUE(source.start(pipeWire.connect()));
    ASSERT_TRUE(test::waitUntil([&] { return source.nodeID().has_value(); }, kFrameTimeoutMs));
    PipeWireFrames frames;
    ASSERT_TRUE(open(frames, *source.nodeID()));
    const std::optional<Outcome<QImage>> first = requestFrame(frames);
    ASSERT_TRUE(first.has_value() && first->ok());

    pipeWire.stopDaemon();
    ASSERT_TRUE(test::waitUntil([&] { return !frames.isOpen(); }, kFrameTimeoutMs));
    const std::optional<Outcome<QImage>> after = requestFrame(frames, 500);
    ASSERT_TRUE(after.has_value());
    ASSERT_FALSE(after->ok()) << "the last picture of a closed stream is not a frame";
    EXPECT_EQ(after->error(), QStringLiteral("The shared screen is not connected."));
}

TEST_F(PipeWireStreamTest, ASourceThatGoesAwayClosesTheStreamInsteadOfLeavingItsLastPicture)
{
    auto source = std::make_unique<TestPictureSource>();
    ASSERT_TRUE(source->start(pipeWire.connect()));
    ASSERT_TRUE(test::waitUntil([&] { return source->nodeID().has_value(); }, kFrameTimeoutMs));
    PipeWireFrames frames;
    ASSERT_TRUE(open(frames, *source->nodeID()));
    const std::optional<Outcome<QImage>> first = requestFrame(frames);
    ASSERT_TRUE(first.has_value() && first->ok());

    source.reset(); // the monitor is no longer shared
    ASSERT_TRUE(test::waitUntil([&] { return !frames.isOpen(); }, kFrameTimeoutMs));
    const std::optional<Outcome<QImage>> after = requestFrame(frames, 500);
    ASSERT_TRUE(after.has_value());
    ASSERT_FALSE(after->ok()) << "a picture of a screen no longer shared is not a frame";
    EXPECT_EQ(after->error(), QStringLiteral("The shared screen is not connected."));
}

} // namespace
} // namespace plomvex
