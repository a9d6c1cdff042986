#include "checks/screen/blank_frame.h"
#include "platform/screen_capture.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

QString sansFamily()
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

// A white window holding only a short line or two of readable text.
QImage sparseTextFrame(QSize size, int top, int pixelSize, int lineCount)
{
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    QFont font(sansFamily());
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(0x22, 0x22, 0x22));
    for (int line = 0; line < lineCount; ++line)
        painter.drawText(QRect(40, top + line * (pixelSize + 8), size.width() - 80, pixelSize + 6),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Draft the essay outline and send the summary to the reading group by Friday"));
    return frame;
}

// The reduction averages every pixel of a cell: where a thin line of text falls must
// not decide whether the frame counts as blank.
TEST(BlankProbeTest, AThinLineOfTextIsContentWhereverItLies)
{
    struct Case {
        const char* name;
        QSize size;
        int pixelSize;
        int lines;
    };
    const Case cases[] = {
        {"one 28-pixel line", QSize(1600, 1200), 22, 1},
        {"one large line", QSize(1600, 1200), 28, 1},
        {"two small lines", QSize(1600, 1200), 13, 2},
    };
    for (const Case& c : cases) {
        for (int top = 0; top + 2 * c.pixelSize < c.size.height(); top += 7) {
            const QImage frame = sparseTextFrame(c.size, top, c.pixelSize, c.lines);
            EXPECT_TRUE(frameHasContent(blankProbeGreyValues(frame))) << c.name << " at row " << top;
        }
    }
}

TEST(BlankProbeTest, PlainFramesOfAnySizeStayBlank)
{
    for (const QSize size : {QSize(1600, 1200), QSize(10, 7), QSize(1, 1), QSize(3000, 2)}) {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(QColor(0xf5, 0xf5, 0xf0));
        const QByteArray probe = blankProbeGreyValues(frame);
        EXPECT_EQ(probe.size(), 576) << size.width() << "x" << size.height();
        EXPECT_FALSE(frameHasContent(probe)) << size.width() << "x" << size.height();
    }
    // A frame narrower than the probe still shows its two colours.
    QImage tiny(2, 2, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    tiny.setPixelColor(1, 1, Qt::black);
    EXPECT_TRUE(frameHasContent(blankProbeGreyValues(tiny)));
}

} // namespace
} // namespace plomvex
