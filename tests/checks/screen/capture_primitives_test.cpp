#include "checks/screen/blank_frame.h"
#include "checks/screen/capture_configuration.h"
#include "checks/screen/window_order.h"
#include "platform/screen_capture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <limits>

namespace plomvex {
namespace {

TEST(CaptureConfigurationTest, SizesForTextAndThumbnails)
{
    struct Case {
        double width;
        double height;
        bool forText;
        int outWidth;
        int outHeight;
    };
    const Case cases[] = {
        {1440, 900, true, 2200, 1375},  {800, 600, true, 1600, 1200}, {1920, 1080, true, 2200, 1237},
        {3000, 1, true, 2200, 1},       {0, 0, true, 2, 2},           {-5, -5, true, 2, 2},
        {2560, 1440, false, 960, 540},  {1440, 900, false, 960, 600}, {800, 600, false, 800, 600},
        {std::numeric_limits<double>::quiet_NaN(), 10, false, 1, 10},
    };
    for (const Case& c : cases) {
        const StreamConfiguration configuration = makeStreamConfiguration(c.forText, {0, 0, c.width, c.height});
        EXPECT_EQ(configuration.width, c.outWidth) << c.width << "x" << c.height << " text " << c.forText;
        EXPECT_EQ(configuration.height, c.outHeight) << c.width << "x" << c.height << " text " << c.forText;
        EXPECT_FALSE(configuration.showsCursor);
        EXPECT_FALSE(configuration.capturesAudio);
    }
}

QImage twoTone(QColor left, QColor right)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(left);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = image.width() / 2; x < image.width(); ++x)
            image.setPixelColor(x, y, right);
    }
    return image;
}

TEST(BlankFrameTest, OnlyASpreadOfTwelveGreyLevelsIsContent)
{
    struct Case {
        const char* name;
        QImage frame;
        bool content;
    };
    const Case cases[] = {
        {"all black", twoTone(Qt::black, Qt::black), false},
        {"all white", twoTone(Qt::white, Qt::white), false},
        {"one colour", twoTone(QColor(30, 140, 200), QColor(30, 140, 200)), false},
        {"eleven levels apart", twoTone(QColor(100, 100, 100), QColor(111, 111, 111)), false},
        {"twelve levels apart", twoTone(QColor(100, 100, 100), QColor(112, 112, 112)), true},
        {"text-like contrast", twoTone(Qt::white, Qt::black), true},
        {"frame that cannot be drawn", QImage(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameHasContent(blankProbeGreyValues(c.frame)), c.content) << c.name;
}

TEST(WindowOrderTest, MissingWindowsSortLastInListingOrder)
{
    auto window = [](quint32 id) {
        ShareableWindow w;
        w.windowID = id;
        return w;
    };
    QList<ShareableWindow> windows{window(1), window(2), window(3), window(4)};
    sortFrontFirst(windows, WindowOrder{{3, 0}, {1, 5}});
    QList<quint32> ids;
    for (const ShareableWindow& w : windows)
        ids.append(w.windowID);
    EXPECT_EQ(ids, (QList<quint32>{3, 1, 2, 4}));

    QList<ShareableWindow> unordered{window(9), window(7)};
    sortFrontFirst(unordered, WindowOrder{});
    EXPECT_EQ(unordered.front().windowID, 9u) << "an empty order keeps the listing";
}

} // namespace
} // namespace plomvex
