#include "checks/camera/frame_analysis.h"

#include "platform/fake/fake_frame_detectors.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

CameraFrame plainFrame()
{
    QImage image(8, 6, QImage::Format_RGB888);
    image.fill(Qt::gray);
    return CameraFrame{image, {}, 0, 0};
}

DetectedJoint joint(double x, double y, float confidence) { return DetectedJoint{QPointF(x, y), confidence}; }

TEST(FrameAnalysisTest, PhoneLabels)
{
    struct Case {
        QString identifier;
        float confidence;
        bool phone;
    };
    const std::vector<Case> cases = {
        {"Cell_Phone", 0.55f, true},      {"cell_phone", 0.549f, false}, {"SMARTPHONE", 0.9f, true},
        {"cellular telephone", 0.6f, true}, {"telephone", 0.99f, false},  {"phone booth", 0.99f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labelsShowPhone({{c.identifier, c.confidence}}), c.phone) << c.identifier.toStdString();
    EXPECT_TRUE(labelsShowPhone({{"laptop", 0.9f}, {"mobile phone", 0.7f}}));
}

TEST(FrameAnalysisTest, PresenceAsksTheClassifierOnlyForPhoneChecks)
{
    FakeFrameDetectors detectors;
    DetectorFrameAnalyzer analyzer(detectors);
    detectors.faces = 2;
    detectors.labels = {{"cell_phone", 0.9f}};

    Outcome<PresenceFindings> withoutPhone = analyzer.presence(plainFrame(), false);
    ASSERT_TRUE(withoutPhone);
    EXPECT_TRUE(withoutPhone.value().face);
    EXPECT_FALSE(withoutPhone.value().phone);
    EXPECT_EQ(detectors.classifyCalls, 0);

    Outcome<PresenceFindings> withPhone = analyzer.presence(plainFrame(), true);
    ASSERT_TRUE(withPhone);
    EXPECT_TRUE(withPhone.value().phone);

    detectors.faces = 0;
    detectors.classifyError = QStringLiteral("classifier broke");
    Outcome<PresenceFindings> failed = analyzer.presence(plainFrame(), true);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "classifier broke");
    detectors.faceError = QStringLiteral("no cascade");
    EXPECT_EQ(analyzer.presence(plainFrame(), false).error(), "no cascade");
}

TEST(FrameAnalysisTest, DocumentsAreSearchedOnlyWithoutALargePage)
{
    struct Case {
        const char* name;
        std::vector<QRectF> rectangles;
        bool searched;
    };
    const std::vector<Case> cases = {
        {"no rectangle", {}, true},
        {"0.09 of the picture", {QRectF(0.1, 0.1, 0.3, 0.3)}, true},
        {"0.1 of the picture", {QRectF(0.1, 0.1, 0.5, 0.2)}, false},
        {"one large among small", {QRectF(0, 0, 0.2, 0.2), QRectF(0.1, 0.1, 0.5, 0.5)}, false},
    };
    for (const Case& c : cases) {
        FakeFrameDetectors detectors;
        DetectorFrameAnalyzer analyzer(detectors);
        detectors.pageRectangles = c.rectangles;
        detectors.documentRegions = {QRectF(0.2, 0.2, 0.6, 0.6)};
        Outcome<PaperWorkFrame> read = analyzer.readPaperFrame(plainFrame());
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(detectors.documentCalls, c.searched ? 1 : 0) << c.name;
        std::vector<QRectF> expected = c.rectangles;
        if (c.searched)
            expected.push_back(QRectF(0.2, 0.2, 0.6, 0.6));
        EXPECT_EQ(read.value().pages, expected) << c.name;
    }

    // A failed document search keeps the rectangles; a failed rectangle or hand search fails the frame.
    FakeFrameDetectors detectors;
    DetectorFrameAnalyzer analyzer(detectors);
    detectors.pageRectangles = {QRectF(0.1, 0.1, 0.2, 0.2)};
    detectors.documentError = QStringLiteral("segmentation broke");
    Outcome<PaperWorkFrame> kept = analyzer.readPaperFrame(plainFrame());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.value().pages.size(), 1u);
    detectors.handError = QStringLiteral("hands broke");
    EXPECT_EQ(analyzer.readPaperFrame(plainFrame()).error(), "hands broke");
    detectors.rectangleError = QStringLiteral("rectangles broke");
    EXPECT_EQ(analyzer.readPaperFrame(plainFrame()).error(), "rectangles broke");
}

TEST(FrameAnalysisTest, HandsAreReadFromKnucklesElseFingerTips)
{
    struct Case {
        const char* name;
        DetectedHand hand;
        std::optional<QPointF> point;
        bool fromKnuckles;
    };
    const std::vector<Case> cases = {
        {"three knuckles", {joint(0.2, 0.2, 0.9), joint(0.4, 0.2, 0.9), joint(0.6, 0.5, 0.9), {}, {}},
         QPointF(0.4, 0.3), true},
        {"two confident knuckles of three",
         {joint(0.2, 0.2, 0.36f), joint(0.4, 0.4, 0.9), joint(0.9, 0.9, 0.35f), joint(0, 0, 1), joint(0, 0, 1)},
         QPointF(0.3, 0.3), true},
        {"one knuckle falls back to the tips",
         {joint(0.2, 0.2, 0.9), {}, {}, joint(0.1, 0.6, 0.5), joint(0.3, 0.8, 0.5)}, QPointF(0.2, 0.7), false},
        {"a weak tip leaves the hand out", {{}, {}, {}, joint(0.1, 0.6, 0.9), joint(0.3, 0.8, 0.3f)}, std::nullopt,
         false},
        {"nothing readable", {}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        std::optional<PaperWorkFrame::Hand> hand = handFromJoints(c.hand);
        ASSERT_EQ(hand.has_value(), c.point.has_value()) << c.name;
        if (!hand)
            continue;
        EXPECT_NEAR(hand->point().x(), c.point->x(), 1e-9) << c.name;
        EXPECT_NEAR(hand->point().y(), c.point->y(), 1e-9) << c.name;
        EXPECT_EQ(hand->support.has_value(), c.fromKnuckles) << c.name;
    }
}

TEST(FrameAnalysisTest, LumaGridReadsCellCentresOfTheLumaPlane)
{
    // Each byte encodes its own position, so a wrong row or column shows.
    const int width = 96 * 2, height = 72 * 2;
    QByteArray luma(width * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            luma[y * width + x] = char((y * 7 + x * 3) & 0xff);
    CameraFrame frame{QImage(width, height, QImage::Format_RGB888), luma, width, height};

    std::optional<PaperLumaGrid> grid = sampleLumaGrid(frame);
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->values.size(), size_t(PaperLumaGrid::cells));
    for (int index : {0, 47, 48, 1000, 1727}) {
        const int row = index / 48, column = index % 48;
        const int y = height * (2 * row + 1) / 72, x = width * (2 * column + 1) / 96;
        EXPECT_EQ(grid->values[size_t(index)], std::uint8_t((y * 7 + x * 3) & 0xff)) << index;
    }

    FakeFrameDetectors detectors;
    DetectorFrameAnalyzer analyzer(detectors);
    EXPECT_FALSE(analyzer.readPaperFrame(plainFrame()).value().light) << "no luma plane, no grid";
    EXPECT_TRUE(analyzer.readPaperFrame(frame).value().light);
}

} // namespace
} // namespace plomvex
