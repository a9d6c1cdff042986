#include "panels/pet_figure.h"

#include "dashboard/page_render_fixture.h"
#include "panels/panel_window.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(PetFigureTest, EmberOutlineRunsFromTheBaseToTheTipAndScales)
{
    const QPainterPath square = emberOutline(QRectF(0, 0, 100, 100));
    EXPECT_EQ(square.elementAt(0), QPointF(50, 94));
    EXPECT_EQ(square.currentPosition(), QPointF(50, 94));
    EXPECT_NEAR(square.boundingRect().top(), 10, 1e-9) << "the main tip is the highest point";
    EXPECT_TRUE(square.contains(QPointF(68, 10.5)));

    const QPainterPath wide = emberOutline(QRectF(0, 0, 200, 100));
    EXPECT_NEAR(wide.boundingRect().top(), 10, 1e-9);
    EXPECT_TRUE(wide.contains(QPointF(136, 10.5)));
    EXPECT_FALSE(wide.contains(QPointF(68, 10.5)));
}

TEST(PetFigureTest, TheCarDesignsHavePicturesAndTheEmberIsDrawn)
{
    EXPECT_EQ(petImage(PetDesign::ember), nullptr);
    for (PetDesign design : {PetDesign::graphiteGT, PetDesign::silverCoupe, PetDesign::forestTurbo}) {
        const QImage* picture = petImage(design);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture, petImage(design)) << "drawn once";
        EXPECT_FALSE(picture->isNull());
    }
    EXPECT_NE(petImage(PetDesign::graphiteGT)->pixel(240, 240), petImage(PetDesign::forestTurbo)->pixel(240, 240))
        << "each design its own colour";
}

// A gliding figure is copied from a handful of kept images: one per sway step, drawn the
// first time the step shows, and dropped when what the figure looks like changes.
TEST(PetFigureTest, TheFigureIsKeptPerSwayStep)
{
    const QRectF area(0, 0, 106, 101);
    for (const QImage* picture : {static_cast<const QImage*>(nullptr), petImage(PetDesign::silverCoupe)}) {
        const bool ember = picture == nullptr;
        PetFigureCache cache;
        QImage frame(106, 101, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&frame);
        for (double t = 0; t < 30; t += 1.0 / 20)
            cache.paint(painter, area, picture, petPose(ember, t, false, 1), false);
        EXPECT_LE(cache.keptImages(), 2 * PetPose::kSwaySteps + 1 + (ember ? 1 : 0)) << "ember " << ember;

        const PetPose a = petPose(ember, 0.3, false, 1);
        const PetPose b = petPose(ember, 0.3 + 2 * std::numbers::pi / (ember ? 1.7 : 1.3), false, 1);
        EXPECT_EQ(a.sway, b.sway) << "one swing later the figure leans the same way";
        const qint64 kept = cache.swayImage(area, picture, a, false, 1).cacheKey();
        EXPECT_EQ(kept, cache.swayImage(area, picture, b, false, 1).cacheKey()) << "copied, not drawn again";
        EXPECT_NE(kept, cache.swayImage(area, picture, {}, false, 1).cacheKey());

        const QImage before = cache.swayImage(area, picture, a, false, 1);
        EXPECT_NE(before, cache.swayImage(area, picture, a, true, 1)) << "the attention mark is drawn anew";
        EXPECT_EQ(cache.keptImages(), 1);
    }
}

// A window cut to the figure follows its every pose; the cut comes from the kept images,
// one shape per sway step, and is the one its drawing makes, where the body's soft shadow
// crosses the one on the ground too.
TEST(PetFigureTest, TheFiguresCutComesFromTheKeptImagesAndMatchesItsDrawing)
{
    const QRectF area(0, 0, 106, 101);
    for (const QImage* picture : {static_cast<const QImage*>(nullptr), petImage(PetDesign::graphiteGT)}) {
        for (const bool attentive : {false, true}) {
            SCOPED_TRACE(testing::Message() << "ember " << !picture << " attentive " << attentive);
            PetFigureCache cache;
            int overlapping = 0;
            for (double t = 0; t < 12; t += 0.13) {
                const PetPose pose = petPose(!picture, t, false, 1);
                QImage drawing(106, 101, QImage::Format_ARGB32_Premultiplied);
                drawing.fill(Qt::transparent);
                QPainter painter(&drawing);
                cache.paint(painter, area, picture, pose, attentive);
                painter.end();
                const QRegion shape = cache.shape(area, picture, pose, attentive, 1);
                ASSERT_TRUE((shape ^ paintedShape(drawing)).isEmpty()) << "t " << t;
                EXPECT_FALSE(shape.contains(QPoint(0, 0)));
                // What the cut keeps of the body is whole, so no edge pixel shows the
                // window's plain background through it.
                const QImage& body = cache.swayImage(area, picture, pose, attentive, 1);
                for (const QRect& kept : paintedShape(body)) {
                    for (int y = kept.top(); y <= kept.bottom(); ++y) {
                        for (int x = kept.left(); x <= kept.right(); ++x)
                            ASSERT_EQ(qAlpha(body.pixel(x, y)), 255) << "kept at " << x << "," << y << ", t " << t;
                    }
                }
                overlapping += pose.bob > 2;
            }
            EXPECT_GT(overlapping, 5) << "the body low over its shadow";
            EXPECT_LE(cache.keptShapes(), 2 * PetPose::kSwaySteps + 1 + (picture ? 0 : 1));
        }
    }
}

// Poses compare equal exactly when nothing visible moves, so an unchanged pose skips a redraw.
TEST(PetFigureTest, PosesSnapToWhatTheDisplayShows)
{
    EXPECT_EQ(petPose(true, 1.234, true, 1), PetPose {}) << "still: no motion at all";
    const PetPose swing = petPose(true, std::numbers::pi / (2 * 1.7), false, 1);
    EXPECT_EQ(swing.sway, PetPose::kSwaySteps) << "the full swing to one side";
    for (double t : {0.1, 0.77, 2.5}) {
        const PetPose pose = petPose(false, t, false, 2);
        EXPECT_DOUBLE_EQ(pose.bob * 2, std::round(pose.bob * 2)) << "whole device pixels at ratio 2";
        EXPECT_LE(std::abs(pose.bob - 4 * std::sin(2.4 * t)), 0.25);
    }
    EXPECT_TRUE(petPose(true, 4.6 * 3 + 0.05, false, 1).blink);
    EXPECT_FALSE(petPose(true, 4.6 * 3 + 0.2, false, 1).blink);
}

// The resting timeline wakes at its low rate, yet sees every blink of the ember: a blink
// (0.14 s) is shorter than the frame interval and would often fall between two frames.
TEST(PetFigureTest, TheRestingTimelineIsSlowButSeesEveryBlink)
{
    struct Case {
        bool ember;
        double t;
        std::optional<qint64> sinceTick;
        RestFrameWait wait;
    } cases[] = {
        {true, 0.5, std::nullopt, {kRestFrameIntervalMs, false}},   // far from a blink: the frame interval
        {true, 4.55, std::nullopt, {51, true}},                     // the eyes shut at 4.6
        {true, 4.6 * 2 + 0.05, std::nullopt, {91, true}},           // shut: they open at 0.14 into the cycle
        {true, 4.6 * 3 + 0.1395, std::nullopt, {2, true}},          // a moment before they open, never 0
        {false, 4.55, std::nullopt, {kRestFrameIntervalMs, false}}, // a picture has no eyes
        // After the program's tick, on to the next quarter of its second, from a frame woken
        // on its quarter, a little early or a little late...
        {true, 0.5, 0, {250, false}},
        {true, 0.5, 3, {247, false}},
        {true, 0.5, 246, {254, false}},
        {true, 0.5, 507, {243, false}},
        // ...and the frame on the next tick waits past it, for the tick to draw it.
        {true, 0.5, 752, {398, false}},
        {false, 0.5, 752, {398, false}},
        {true, 0.5, 1200, {kRestFrameIntervalMs, false}}, // no tick heard within the second
        {true, 4.45, 752, {151, true}},                   // a blink's edge before that keeps its time
    };
    for (const Case& c : cases)
        EXPECT_EQ(restFrameWait(c.ember, c.t, c.sinceTick), c.wait)
            << c.ember << " " << c.t << " " << c.sinceTick.value_or(-1);

    // Walked over a minute from several starts: each blink is drawn, and the eyes are seen
    // open again before the next, at the frame rate the interval gives.
    for (double start : {0.0, 0.07, 1.3, 4.5999}) {
        double t = start;
        int frames = 0;
        int shutSeen = 0;
        int openedSeen = 0;
        bool shut = petPose(true, t, false, 1).blink;
        while (t < start + 60) {
            t += restFrameWait(true, t, std::nullopt).ms / 1000.0;
            ++frames;
            const bool blink = petPose(true, t, false, 1).blink;
            shutSeen += blink && !shut;
            openedSeen += !blink && shut;
            shut = blink;
        }
        const int blinks = int(std::floor(t / 4.6)) - int(std::floor(start / 4.6));
        EXPECT_EQ(shutSeen, blinks) << start;
        EXPECT_GE(openedSeen, blinks - 1) << start;
        EXPECT_LE(frames, 60 * 1000 / kRestFrameIntervalMs + 2 * (blinks + 1)) << "the rest rate, " << start;
        // Fewer, and the bob jumps between poses.
        EXPECT_GE(frames, 4 * 60) << "at least four frames a second, " << start;
    }
}

// The ember's eyes are copied from a few kept images (one per quarter-pixel place, shut or
// open) to where drawing them in place would put them: the kept figure matches the
// figure drawn afresh, at both pixel ratios, eyes open and shut.
TEST(PetFigureTest, TheEmbersEyesComeFromAFewKeptImagesAndLandWhereTheyAreDrawn)
{
    const QRectF area(0, 0, 106, 100); // its centre on a whole pixel, as the kept body's is
    const auto largestDifference = [](const QImage& a, const QImage& b) {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        return largest;
    };
    for (double ratio : {1.0, 2.0}) {
        for (bool blink : {false, true}) {
            const auto blank = [&] {
                QImage frame((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                frame.setDevicePixelRatio(ratio);
                frame.fill(QColor(58, 66, 80));
                return frame;
            };
            // At rest the kept figure and the one drawn afresh differ only in soft edges (the
            // eyes land to a quarter pixel); an eye a pixel off would differ by far more.
            PetPose pose;
            pose.blink = blink;
            QImage kept = blank();
            QImage drawn = blank();
            PetFigureCache cache;
            {
                QPainter painter(&kept);
                cache.paint(painter, area, nullptr, pose, false);
            }
            {
                QPainter painter(&drawn);
                painter.setRenderHint(QPainter::Antialiasing);
                // At time 0 the ember neither bobs, sways nor looks aside, and blinks; still, it does not.
                paintEmberPet(painter, area.center(), 0.68 * area.height(), 0, !blink, false);
            }
            EXPECT_LE(largestDifference(kept, drawn), 48) << "ratio " << ratio << " blink " << blink;
            EXPECT_GE(cache.keptEyes(), 1);
            EXPECT_LE(cache.keptEyes(), 2);
        }
    }

    // A minute of the resting timeline keeps at most the 32 places.
    PetFigureCache cache;
    QImage frame(106, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    for (double t = 0; t < 60; t += 0.05)
        cache.paint(painter, area, nullptr, petPose(true, t, false, 1), false);
    EXPECT_LE(cache.keptEyes(), 32);
    EXPECT_GT(cache.keptEyes(), 8) << "the eyes move in quarter pixels";
}

class RenderPetFigureTest : public test::PageRenderTest {};

// The four designs at rest, the ember mid-bob and attentive, on the desktop-dark backdrop.
TEST_F(RenderPetFigureTest, Designs)
{
    QImage sheet(QSize(6 * 106, 101) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(QColor(58, 66, 80));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    const PetDesign designs[] = {PetDesign::ember, PetDesign::graphiteGT, PetDesign::silverCoupe,
                                 PetDesign::forestTurbo};
    int column = 0;
    for (PetDesign design : designs)
        paintPetFigure(painter, QRectF(106 * column++, 0, 106, 101), petImage(design), 0, true, false);
    paintPetFigure(painter, QRectF(106 * column++, 0, 106, 101), nullptr, 0.5, false, true);
    paintPetFigure(painter, QRectF(106 * column++, 0, 106, 101), petImage(PetDesign::silverCoupe), 0.6, false, true);
    painter.end();
    const QString path = qEnvironmentVariable("PLOMVEX_RENDER_DIR") + QStringLiteral("/pet-figures.png");
    EXPECT_TRUE(sheet.save(path));
}

} // namespace
} // namespace plomvex
