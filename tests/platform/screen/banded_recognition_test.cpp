#include "platform/screen/banded_recognition.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

constexpr int kFrameWidth = 600;
constexpr int kBorderAt = 200;

// One line of glyph-like strokes across a frame whose left part has one ground and
// right part another, with a one-pixel line between them. A `selected` level other
// than 0 lights the left part's line as a list lights its selected row.
QImage splitFrame(int leftGround, int rightGround, int line, int selected = 0)
{
    QImage frame(kFrameWidth, 60, QImage::Format_RGB32);
    QPainter painter(&frame);
    painter.fillRect(0, 0, kBorderAt, 60, QColor(leftGround, leftGround, leftGround));
    if (selected != 0)
        painter.fillRect(0, 16, kBorderAt, 28, QColor(selected, selected, selected));
    painter.fillRect(kBorderAt + 1, 0, kFrameWidth - kBorderAt - 1, 60, QColor(rightGround, rightGround, rightGround));
    painter.fillRect(kBorderAt, 0, 1, 60, QColor(line, line, line));
    for (int x = 20; x < kFrameWidth - 20; x += 9) {
        if (x >= kBorderAt - 12 && x <= kBorderAt + 12)
            continue;
        const int ground = x < kBorderAt ? (selected != 0 ? selected : leftGround) : rightGround;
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
        int selected = 0;
    };
    const Case cases[] = {
        {"dark side bar beside a dark editor", 24, 31, 43, 2},
        {"light panel beside a dark one", 250, 40, 128, 2},
        {"grid line on a white sheet", 255, 255, 212, 1},
        {"separator on a dark ground", 31, 31, 64, 1},
        {"grounds too close to tell apart", 31, 34, 60, 1},
        // The lit row is as far from the line as the editor is: only the step across
        // the line shows the border there.
        {"side bar with its selected row lit beside a dark editor", 24, 31, 43, 2, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<int> widths = panelWidths(splitFrame(c.leftGround, c.rightGround, c.line, c.selected));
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

// The thick strokes of a heading's letters run through most rows of their band, with
// the white ground on one side and ink on the other, yet they are no panel border.
TEST(BandedRecognitionTest, TheStrokesOfALargeHeadingAreNoPanelBorder)
{
    QImage frame(kFrameWidth, 100, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    for (int x = 40; x < kFrameWidth - 60; x += 44) {
        painter.fillRect(x, 18, 12, 64, Qt::black); // a stem
        painter.fillRect(x + 12, 18, 16, 10, Qt::black); // and its arm
    }
    for (int width : panelWidths(frame))
        EXPECT_GE(width, kFrameWidth);
}

// A white frame with two lines of glyph-like strokes, each crossed by a thin grey
// guide on the ground beside its strokes, as an editor draws indentation guides; the
// first line has a short column of strokes far to its right. `firstStrokes`,
// `secondStrokes` and `farStrokes` say how many strokes each has; `guide` is the
// guide's grey level.
QImage guidedFrame(int firstStrokes, int secondStrokes, int guide, int farStrokes = 3)
{
    QImage frame(kFrameWidth, 160, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    // The guide runs through every row of both lines, as guides of one block join up.
    painter.fillRect(60, 0, 1, 160, QColor(guide, guide, guide));
    for (int stroke = 0; stroke < firstStrokes; ++stroke)
        painter.fillRect(80 + stroke * 9, 30, 3, 16, Qt::black);
    for (int stroke = 0; stroke < secondStrokes; ++stroke)
        painter.fillRect(80 + stroke * 9, 110, 3, 16, Qt::black);
    for (int stroke = 0; stroke < farStrokes; ++stroke)
        painter.fillRect(480 + stroke * 9, 30, 3, 16, Qt::black);
    return frame;
}

// A reader that records each panel it is handed and reads it as its count of dark
// pixels, so that panels of different pixels read differently.
struct CountingReader {
    QList<QImage> panels;
    BandReader reader()
    {
        return [this](const QImage& panel) {
            panels.append(panel);
            int dark = 0;
            for (int y = 0; y < panel.height(); ++y)
                for (int x = 0; x < panel.width(); ++x)
                    dark += panel.constScanLine(y)[x] < 128;
            return Outcome<QStringList>(QStringList{QString::number(dark)});
        };
    }
};

// What the checks spend on a window seen before: an unchanged frame is not read, a frame
// where one line changed reads that line only, a column far to the right of a line is
// read apart from it, and a guide brightened by a moved cursor changes nothing that is
// read. The lines come back in the frame's order all the same.
TEST(BandedRecognitionTest, OnlyPiecesThatChangedSinceTheLastFrameAreReadAgain)
{
    struct Case {
        const char* name;
        QImage next;
        bool frameReused;
        int piecesRead;
    };
    const QImage first = guidedFrame(20, 30, 200);
    const Case cases[] = {
        {"the same frame", first, true, 0},
        {"the same pixels in another image", first.copy(), true, 0},
        {"one line changed", guidedFrame(20, 31, 200), false, 1},
        {"the far column changed", guidedFrame(20, 30, 200, 4), false, 1},
        {"the guide brightened", guidedFrame(20, 30, 120), false, 0},
        {"both lines changed", guidedFrame(21, 31, 200), false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingReader counting;
        RecognitionMemory memory;
        const Outcome<QStringList> before = recognizeInBands(counting.reader(), first, RecognitionCancel(), &memory);
        ASSERT_TRUE(before.ok());
        // Each line, and the far column apart from its line.
        ASSERT_EQ(before.value().size(), 3);
        ASSERT_EQ(memory.lastWork().piecesRead, 3);

        const Outcome<QStringList> after = recognizeInBands(counting.reader(), c.next, RecognitionCancel(), &memory);
        ASSERT_TRUE(after.ok());
        EXPECT_EQ(memory.lastWork().frameReused, c.frameReused);
        EXPECT_EQ(memory.lastWork().piecesRead, c.piecesRead);
        EXPECT_EQ(counting.panels.size(), 3 + c.piecesRead);
        // Reused or read again, the lines are those of the frame read afresh.
        CountingReader fresh;
        EXPECT_EQ(after.value(), recognizeInBands(fresh.reader(), c.next, RecognitionCancel()).value());
    }
}

// The guided frame with a text cursor, a bar two pixels wide, just after the first line's
// strokes; `shown` false is the dark half of its blink, where the frame is as drawn.
QImage cursorFrame(int firstStrokes, int secondStrokes, bool shown)
{
    QImage frame = guidedFrame(firstStrokes, secondStrokes, 200);
    if (shown)
        QPainter(&frame).fillRect(80 + firstStrokes * 9 + 4, 30, 2, 16, Qt::black);
    return frame;
}

// A window whose cursor blinks is found by each check in either half of the blink: once
// both have been read, neither is read again, and a line typed meanwhile is read once.
// The memory holds a few frames, not all.
TEST(BandedRecognitionTest, ACursorBlinkingInAnUnchangedWindowIsNotReadAgain)
{
    struct Step {
        const char* name;
        QImage frame;
        bool frameReused;
        int piecesRead;
    };
    const Step steps[] = {
        {"the cursor lit, first seen", cursorFrame(20, 30, true), false, 3},
        {"the cursor dark, first seen", cursorFrame(20, 30, false), false, 1},
        {"lit again", cursorFrame(20, 30, true), true, 0},
        {"dark again", cursorFrame(20, 30, false), true, 0},
        {"lit again, a line typed below", cursorFrame(20, 31, true), false, 1},
        {"dark, with the typed line", cursorFrame(20, 31, false), false, 0},
        {"lit, with the typed line", cursorFrame(20, 31, true), true, 0},
        // Three frames seen since: the first is forgotten, its pieces read again.
        {"another line typed", cursorFrame(20, 32, true), false, 1},
        {"and another", cursorFrame(20, 33, true), false, 1},
        {"the first frame again", cursorFrame(20, 30, true), false, 1},
    };
    CountingReader counting;
    RecognitionMemory memory;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Outcome<QStringList> read = recognizeInBands(counting.reader(), step.frame, RecognitionCancel(), &memory);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(memory.lastWork().frameReused, step.frameReused);
        EXPECT_EQ(memory.lastWork().piecesRead, step.piecesRead);
        CountingReader fresh;
        EXPECT_EQ(read.value(), recognizeInBands(fresh.reader(), step.frame, RecognitionCancel()).value());
    }
}

// The engine is handed no rule: a thin line on the panel's ground through every row is
// painted over with the ground, while the strokes beside it, and a part of the panel
// with a ground of its own whose light strokes touch the panel's ground, stay as drawn.
TEST(BandedRecognitionTest, ThinRulesOnThePanelGroundAreNotHandedToTheEngine)
{
    QImage frame(kFrameWidth, 60, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    painter.fillRect(100, 0, 1, 60, QColor(180, 180, 180)); // a grid line
    painter.fillRect(101, 0, 1, 60, QColor(245, 245, 245)); // its antialiased edge
    for (int x = 120; x < 400; x += 9)
        painter.fillRect(x, 22, 3, 16, Qt::black);
    // A grey part with a soft edge, too soft for a panel border (a side bar behind a
    // shadow), whose white strokes leave gaps as narrow as a rule.
    for (int step = 0; step < 10; ++step) {
        const int grey = 255 - (step + 1) * 55 / 10;
        painter.fillRect(430 + step, 0, 1, 60, QColor(grey, grey, grey));
    }
    painter.fillRect(440, 0, 160, 60, QColor(200, 200, 200));
    for (int x = 446; x < 580; x += 6)
        painter.fillRect(x, 22, 3, 16, Qt::white);

    CountingReader counting;
    ASSERT_TRUE(recognizeInBands(counting.reader(), frame, RecognitionCancel()).ok());
    ASSERT_EQ(counting.panels.size(), 1);
    const QImage panel = counting.panels.first();
    const int margin = (panel.width() - kFrameWidth) / 2;
    const int middle = panel.height() / 2; // the strokes' middle row
    const auto greyAt = [&](int frameX) { return panel.pixelColor(margin + frameX, middle).red(); };
    EXPECT_EQ(greyAt(100), 255);
    EXPECT_EQ(greyAt(101), 255);
    EXPECT_EQ(greyAt(121), 0);
    for (int x = 440; x < 580; ++x) {
        SCOPED_TRACE(x);
        const bool stroke = x >= 446 && (x - 446) % 6 < 3;
        EXPECT_EQ(greyAt(x), stroke ? 255 : 200);
    }
}

} // namespace
} // namespace plomvex
