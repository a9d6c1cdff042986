#include "platform/banded_recognition.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

constexpr int kFrameWidth = 600;
constexpr int kBorderAt = 200;

// One line of glyph-like strokes across a frame whose left part has one ground and
// right part another, with a one-pixel line between them.
QImage splitFrame(int leftGround, int rightGround, int line)
{
    QImage frame(kFrameWidth, 60, QImage::Format_RGB32);
    QPainter painter(&frame);
    painter.fillRect(0, 0, kBorderAt, 60, QColor(leftGround, leftGround, leftGround));
    painter.fillRect(kBorderAt + 1, 0, kFrameWidth - kBorderAt - 1, 60, QColor(rightGround, rightGround, rightGround));
    painter.fillRect(kBorderAt, 0, 1, 60, QColor(line, line, line));
    for (int x = 20; x < kFrameWidth - 20; x += 9) {
        if (x >= kBorderAt - 12 && x <= kBorderAt + 12)
            continue;
        const int ground = x < kBorderAt ? leftGround : rightGround;
        const int ink = ground < 128 ? 220 : 30;
        painter.fillRect(x, 22, 3, 16, QColor(ink, ink, ink));
    }
    return frame;
}

// The widths of the pieces the engine is handed, left to right.
QList<int> panelWidths(const QImage& frame)
{
    QList<int> widths;
    const Outcome<QStringList> read = recognizeInBands(
        [&](const QImage& panel) {
            widths.append(panel.width());
            return Outcome<QStringList>(QStringList());
        },
        frame, RecognitionCancel());
    EXPECT_TRUE(read.ok());
    return widths;
}

// A column line splits a band into panels read apart only where the grounds on its two
// sides differ: a side bar beside an editor is two panels even when both are dark and
// only a few grey levels apart; a grid line or separator on one ground is not a border.
TEST(BandedRecognitionTest, ABorderBetweenTwoGroundsSplitsABandIntoPanels)
{
    struct Case {
        const char* name;
        int leftGround;
        int rightGround;
        int line;
        int panels;
    };
    const Case cases[] = {
        {"dark side bar beside a dark editor", 24, 31, 43, 2},
        {"light panel beside a dark one", 250, 40, 128, 2},
        {"grid line on a white sheet", 255, 255, 212, 1},
        {"separator on a dark ground", 31, 31, 64, 1},
        {"grounds too close to tell apart", 31, 34, 60, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<int> widths = panelWidths(splitFrame(c.leftGround, c.rightGround, c.line));
        ASSERT_EQ(widths.size(), c.panels);
        if (c.panels == 2) {
            // Each panel holds its own side, whatever margin the reader adds around it.
            EXPECT_LT(widths.at(0), widths.at(1));
            EXPECT_NEAR(widths.at(0) + widths.at(1), kFrameWidth, 40);
        } else {
            EXPECT_GE(widths.at(0), kFrameWidth);
        }
    }
}

} // namespace
} // namespace plomvex
