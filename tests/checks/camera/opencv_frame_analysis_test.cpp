#include "bench/fixtures/camera_scenes.h"
#include "checks/camera/frame_analysis.h"
#include "checks/camera/paper_work.h"
#include "platform/linux/vision/opencv_frame_detectors.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

// Real OpenCV detectors on frames drawn here: a desk, a page, a stroke, a face, a hand.
namespace plomvex {
namespace {

using fixtures::cameraFrame;
using fixtures::deskScene;
using fixtures::drawFace;
using fixtures::drawHand;
using fixtures::drawPage;
using fixtures::drawStroke;

class OpenCvFrameAnalysisTest : public ::testing::Test {
protected:
    OpenCvFrameDetectors detectors;
    DetectorFrameAnalyzer analyzer{detectors};

    PaperWorkFrame read(const cv::Mat& picture)
    {
        Outcome<PaperWorkFrame> frame = analyzer.readPaperFrame(cameraFrame(picture));
        EXPECT_TRUE(frame) << frame.error().toStdString();
        return frame ? frame.value() : PaperWorkFrame{};
    }
};

TEST_F(OpenCvFrameAnalysisTest, APageThenAStrokeOnItIsPaperWork)
{
    cv::Mat page = deskScene();
    drawPage(page);
    cv::Mat written = page.clone();
    drawStroke(written);

    const PaperWorkFrame before = read(page);
    ASSERT_EQ(before.pages.size(), 1u);
    const QRectF drawn(170 / 640.0, 1 - 410 / 480.0, 300 / 640.0, 320 / 480.0);
    EXPECT_GT(before.pages[0].intersected(drawn).width() * before.pages[0].intersected(drawn).height(),
              0.9 * drawn.width() * drawn.height());
    EXPECT_EQ(framingAdvice(before.pages, before.hands), PaperFraming::showHand);

    EXPECT_TRUE(paperWorkSeen({before, before, read(written)}));
    EXPECT_FALSE(paperWorkSeen({before, before, before})) << "an unchanged page is no work";
    cv::Mat lightsOn = page.clone();
    lightsOn += cv::Scalar(25, 25, 25);
    EXPECT_FALSE(paperWorkSeen({before, read(lightsOn)})) << "the whole picture brightening is no work";
}

TEST_F(OpenCvFrameAnalysisTest, TheFaceCascadeFindsADrawnFace)
{
    cv::Mat face = deskScene();
    drawFace(face);
    Outcome<PresenceFindings> found = analyzer.presence(cameraFrame(face), true);
    ASSERT_TRUE(found) << found.error().toStdString();
    EXPECT_TRUE(found.value().face);
    EXPECT_FALSE(found.value().phone) << "no classifier, so never a phone";

    cv::Mat page = deskScene();
    drawPage(page);
    EXPECT_FALSE(analyzer.presence(cameraFrame(page), false).value().face);

    OpenCvFrameDetectors missing(QStringLiteral("/nonexistent/cascade.xml"));
    EXPECT_FALSE(DetectorFrameAnalyzer(missing).presence(cameraFrame(face), false));
}

TEST_F(OpenCvFrameAnalysisTest, ADrawnHandGivesAHandPointOnItsPalm)
{
    cv::Mat picture = deskScene();
    drawPage(picture);
    drawHand(picture, {320, 330});
    const PaperWorkFrame frame = read(picture);
    ASSERT_EQ(frame.hands.size(), 1u);
    EXPECT_TRUE(frame.hands[0].support) << "read from the gaps between the fingers";
    const QPointF point = frame.hands[0].point();
    EXPECT_NEAR(point.x(), 320 / 640.0, 0.06);
    EXPECT_NEAR(point.y(), 1 - 300 / 480.0, 0.08);
    EXPECT_EQ(framingAdvice(frame.pages, frame.hands), PaperFraming::ready);

    // A round skin blob (a cheek, a fist) has no finger gaps and is not read as a hand.
    cv::Mat blob = deskScene();
    cv::circle(blob, {320, 240}, 60, cv::Scalar(224, 172, 140), cv::FILLED);
    EXPECT_TRUE(read(blob).hands.empty());
}

} // namespace
} // namespace plomvex

namespace plomvex {
namespace {

// Each drawn scene gives its framing advice and hand count: no page on a bare or noisy
// desk, a page cut by the frame's edge never wholly in view, a brown desk no hand.
TEST(OpenCvPaperScenesTest, EachSceneGivesItsAdvice)
{
    OpenCvFrameDetectors detectors;
    DetectorFrameAnalyzer analyzer{detectors};
    for (const fixtures::PaperScene& scene : fixtures::paperScenes()) {
        SCOPED_TRACE(scene.name);
        Outcome<PaperWorkFrame> read = analyzer.readPaperFrame(fixtures::cameraFrame(scene.picture));
        ASSERT_TRUE(read) << read.error().toStdString();
        EXPECT_EQ(framingAdvice(read.value().pages, read.value().hands), scene.advice);
        EXPECT_EQ(int(read.value().hands.size()), scene.hands);
    }
}

TEST(OpenCvPaperScenesTest, RegionsCutByTheFrameReachPastItAndRegionsAcrossItAreRefused)
{
    OpenCvFrameDetectors detectors;
    cv::Mat offEdge = fixtures::deskScene();
    fixtures::drawPageOffEdge(offEdge);
    const std::vector<QRectF> pages = DetectorFrameAnalyzer(detectors).readPaperFrame(fixtures::cameraFrame(offEdge)).value().pages;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(pages[0].right(), 1.01) << "the page goes on past the right edge";
    EXPECT_NEAR(pages[0].left(), 330 / 640.0, 0.02) << "the other sides stay where they are";
    EXPECT_NEAR(pages[0].top(), 1 - 400 / 480.0, 0.02);

    // Bright paper across the whole width is no document; the same paper inside the frame is.
    cv::Mat band = fixtures::deskScene();
    cv::rectangle(band, cv::Rect(0, 150, fixtures::kSceneWidth, 200), cv::Scalar(235, 235, 228), cv::FILLED);
    EXPECT_TRUE(detectors.documents(fixtures::cameraFrame(band)).value().empty());
    EXPECT_TRUE(detectors.rectangles(fixtures::cameraFrame(band), RectangleSearch{}).value().empty());
    EXPECT_TRUE(detectors.documents(fixtures::cameraFrame(fixtures::noiseScene())).value().empty());
    EXPECT_TRUE(detectors.documents(fixtures::cameraFrame(fixtures::woodDesk())).value().empty());
    // Nor is a bright sliver, or a bright shape that fills little of the quadrilateral around it.
    cv::Mat sliver = fixtures::deskScene();
    cv::rectangle(sliver, cv::Rect(60, 220, 520, 40), cv::Scalar(235, 235, 228), cv::FILLED);
    EXPECT_TRUE(detectors.documents(fixtures::cameraFrame(sliver)).value().empty());
    cv::Mat corner = fixtures::deskScene();
    cv::rectangle(corner, cv::Rect(100, 100, 400, 60), cv::Scalar(235, 235, 228), cv::FILLED);
    cv::rectangle(corner, cv::Rect(100, 100, 60, 300), cv::Scalar(235, 235, 228), cv::FILLED);
    EXPECT_TRUE(detectors.documents(fixtures::cameraFrame(corner)).value().empty());
    cv::Mat inside = fixtures::deskScene();
    cv::rectangle(inside, cv::Rect(60, 150, 520, 200), cv::Scalar(235, 235, 228), cv::FILLED);
    EXPECT_EQ(detectors.documents(fixtures::cameraFrame(inside)).value().size(), 1u);
}

// A page cut by any edge of the picture reaches past that edge, so it is never wholly in
// view; its other sides stay where they are. A page held so close that it crosses the
// picture from edge to edge cannot be told from a band of desk or light, and is no page:
// the advice asks for all four corners in view.
TEST(OpenCvPaperScenesTest, APageCutByAnyEdgeIsNeverWhollyInView)
{
    enum class Side { left, right, bottom, top, none };
    struct Case {
        const char* name;
        cv::Rect page; // in the 640 x 480 picture, y down
        Side beyond;   // the side reported past the frame
        PaperFraming advice;
    } cases[] = {
        {"cut by the left edge", {0, 80, 310, 320}, Side::left, PaperFraming::fitPage},
        {"cut by the right edge", {330, 80, 310, 320}, Side::right, PaperFraming::fitPage},
        {"cut by the bottom edge", {170, 180, 300, 300}, Side::bottom, PaperFraming::fitPage},
        {"cut by the top edge", {170, 0, 300, 300}, Side::top, PaperFraming::fitPage},
        {"across the picture, top to bottom", {150, 0, 340, 480}, Side::none, PaperFraming::findPage},
    };
    OpenCvFrameDetectors detectors;
    DetectorFrameAnalyzer analyzer{detectors};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat scene = fixtures::deskScene();
        cv::rectangle(scene, c.page, cv::Scalar(235, 235, 228), cv::FILLED);
        Outcome<PaperWorkFrame> read = analyzer.readPaperFrame(fixtures::cameraFrame(scene));
        ASSERT_TRUE(read) << read.error().toStdString();
        EXPECT_EQ(framingAdvice(read.value().pages, read.value().hands), c.advice);
        if (c.beyond == Side::none) {
            EXPECT_TRUE(read.value().pages.empty());
            continue;
        }
        ASSERT_EQ(read.value().pages.size(), 1u);
        const QRectF found = read.value().pages[0]; // origin lower-left
        const double left = found.x();
        const double right = found.x() + found.width();
        const double bottom = found.y();
        const double top = found.y() + found.height();
        const double drawnLeft = c.page.x / 640.0;
        const double drawnRight = (c.page.x + c.page.width) / 640.0;
        const double drawnBottom = 1 - (c.page.y + c.page.height) / 480.0;
        const double drawnTop = 1 - c.page.y / 480.0;
        const auto side = [&](Side which, double value, double drawn, bool low) {
            if (which == c.beyond)
                EXPECT_TRUE(low ? value < -0.01 : value > 1.01) << "reaches past the edge: " << value;
            else
                EXPECT_NEAR(value, drawn, 0.02);
        };
        side(Side::left, left, drawnLeft, true);
        side(Side::right, right, drawnRight, false);
        side(Side::bottom, bottom, drawnBottom, true);
        side(Side::top, top, drawnTop, false);
    }
}

TEST(OpenCvPaperScenesTest, AHandWhoseBareForearmReachesTheEdgeIsStillAHand)
{
    OpenCvFrameDetectors detectors;
    cv::Mat arm = fixtures::deskScene();
    fixtures::drawHand(arm, {320, 260});
    fixtures::drawForearm(arm, {320, 260}, {360, fixtures::kSceneHeight + 20});
    EXPECT_EQ(detectors.hands(fixtures::cameraFrame(arm), 2).value().size(), 1u);
    EXPECT_TRUE(detectors.hands(fixtures::cameraFrame(fixtures::woodDesk()), 2).value().empty());
}

} // namespace
} // namespace plomvex
