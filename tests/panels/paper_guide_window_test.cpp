#include "panels/paper_guide_window.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(PaperGuideWindowTest, CentredOnTheVisibleFrameOfTheScreenUnderThePointer)
{
    const std::vector<DesktopScreen> screens = {
        {QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040)},
        {QRectF(1920, 0, 1280, 1024), QRectF(1920, 40, 1280, 984)},
    };
    EXPECT_EQ(paperGuideFrame(screens, {2000, 500}), QRectF(2560 - 256, 532 - 257, 512, 514));
    EXPECT_EQ(paperGuideFrame(screens, {100, 100}), QRectF(960 - 256, 520 - 257, 512, 514));
    EXPECT_EQ(paperGuideFrame(screens, {-50, 5000}), QRectF(960 - 256, 520 - 257, 512, 514))
        << "outside every screen: the primary";
    EXPECT_EQ(paperGuideFrame(screens, {1920, 10}), QRectF(2560 - 256, 532 - 257, 512, 514))
        << "a screen's low edge is inside it";
    EXPECT_FALSE(paperGuideFrame({}, {0, 0}));
}

TEST(PaperGuideWindowTest, TheButtonFollowsTheAdviceAndBothTitlesClose)
{
    PaperFramingState state;
    int closed = 0;
    PaperGuideView view(state, [&] { ++closed; });
    QPushButton* button = view.findChild<QPushButton*>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "Close guide");
    button->click();
    state.update(PaperFraming::showHand);
    EXPECT_EQ(button->text(), "Use this angle");
    button->click();
    EXPECT_EQ(closed, 2);

    int published = 0;
    QObject::connect(&state, &PaperFramingState::instructionChanged, [&] { ++published; });
    state.update(PaperFraming::showHand);
    EXPECT_EQ(published, 0) << "the same advice is not republished";
    state.update(PaperFraming::fitPage);
    EXPECT_EQ(state.instruction(), "Center the page in the camera view and leave a little space around the edges.");
    EXPECT_FALSE(state.ready());
    EXPECT_EQ(button->text(), "Close guide");

    const QByteArray folder = qgetenv("PLOMVEX_RENDER_DIR");
    if (folder.isEmpty())
        return;
    QImage frame(640, 480, QImage::Format_RGB888);
    frame.fill(QColor(70, 62, 56));
    state.setPreviewing(true);
    state.setPreviewFrame(frame);
    state.update(PaperFraming::ready);
    view.resize(kPaperGuideSize.toSize());
    QDir().mkpath(QString::fromLocal8Bit(folder));
    EXPECT_TRUE(view.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/paper-guide.png")));
}

} // namespace
} // namespace plomvex
