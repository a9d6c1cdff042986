#include "platform/wayland/pipewire_frames.h"

#include <spa/param/video/raw.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace plomvex {
namespace {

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

} // namespace
} // namespace plomvex
