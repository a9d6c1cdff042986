#include "platform/linux/vision/tesseract_text_recognizer.h"
#include "platform/linux/x11/x11_screen_capture.h"

// gtest and Qt before Xlib, whose macros clash with their names.
#include <gtest/gtest.h>

#include "platform/screen/x11_test_window.h"


#include <optional>

namespace plomvex {
namespace {

using test::TestWindow;
using test::TestWindowSpec;

constexpr long kOtherProcess = 424242;
constexpr long kThirdProcess = 434343;

class X11ScreenCaptureTest : public test::X11DisplayTest {
protected:
    Outcome<QImage> capture(const CaptureFilter& filter, const StreamConfiguration& configuration)
    {
        std::optional<Outcome<QImage>> result;
        const QUuid token = QUuid::createUuid();
        QUuid returned;
        capture_.captureImage(filter, configuration, token, [&](QUuid answered, Outcome<QImage> image) {
            returned = answered;
            result = std::move(image);
        });
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(returned, token);
        return result ? *result : Outcome<QImage>::failure(QStringLiteral("no answer"));
    }

    std::optional<ShareableWindow> listed(Window id)
    {
        const Outcome<ShareableContent> content = capture_.shareableContent();
        if (!content.ok())
            return std::nullopt;
        for (const ShareableWindow& window : content.value().windows) {
            if (window.windowID == quint32(id))
                return window;
        }
        return std::nullopt;
    }

    X11ScreenCapture capture_;
};

TEST_F(X11ScreenCaptureTest, ListsOnScreenWindowsFrontFirstWithOwnerTitleAndLayer)
{
    TestWindow back(display_.get(), {.x = 50, .y = 50, .width = 300, .height = 200, .title = "Back report",
                                     .pid = kOtherProcess});
    TestWindow front(display_.get(), {.x = 100, .y = 100, .width = 300, .height = 200, .title = "Front notes",
                                      .pid = kThirdProcess, .type = "_NET_WM_WINDOW_TYPE_DIALOG"});
    TestWindow dock(display_.get(), {.x = 0, .y = 0, .width = 1920, .height = 30, .pid = kThirdProcess,
                                     .type = "_NET_WM_WINDOW_TYPE_DOCK"});
    TestWindow desktop(display_.get(), {.x = 0, .y = 0, .width = 1920, .height = 1080,
                                        .type = "_NET_WM_WINDOW_TYPE_DESKTOP"});

    ASSERT_TRUE(capture_.screenCaptureAllowed());
    const Outcome<ShareableContent> content = capture_.shareableContent();
    ASSERT_TRUE(content.ok()) << content.error().toStdString();
    ASSERT_FALSE(content.value().displays.isEmpty());
    EXPECT_EQ(content.value().displays.front().frame, (ScreenRect{0, 0, 1920, 1080}));

    const std::optional<ShareableWindow> frontWindow = listed(front.id());
    ASSERT_TRUE(frontWindow);
    EXPECT_EQ(frontWindow->title, QStringLiteral("Front notes"));
    EXPECT_EQ(frontWindow->frame, (ScreenRect{100, 100, 300, 200}));
    EXPECT_EQ(frontWindow->windowLayer, kOrdinaryWindowLayer);
    ASSERT_TRUE(frontWindow->owningApplication);
    EXPECT_EQ(frontWindow->owningApplication->processID, kThirdProcess);
    EXPECT_NE(listed(dock.id())->windowLayer, kOrdinaryWindowLayer);
    EXPECT_FALSE(listed(desktop.id())) << "desktop windows are never shareable";

    const WindowOrder order = capture_.onScreenWindowList();
    EXPECT_LT(order.value(dock.id(), -1), order.value(front.id(), -1));
    EXPECT_LT(order.value(front.id(), -1), order.value(back.id(), -1));
    back.raise();
    const WindowOrder raised = capture_.onScreenWindowList();
    EXPECT_LT(raised.value(back.id(), -1), raised.value(front.id(), -1));

    const QList<OnScreenWindowEntry> entries = capture_.onScreenWindows();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.front().windowNumber, quint32(back.id()));
    EXPECT_EQ(entries.front().ownerProcessID, std::optional<qint32>(kOtherProcess));
    EXPECT_EQ(entries.front().layer, std::optional<int>(kOrdinaryWindowLayer));
}

TEST_F(X11ScreenCaptureTest, ReadsACoveredWindowAsDrawnAtTheConfiguredSize)
{
    TestWindow covered(display_.get(), {.x = 200, .y = 200, .width = 400, .height = 300, .colour = 0xff0000,
                                        .pid = kOtherProcess});
    TestWindow cover(display_.get(), {.x = 150, .y = 150, .width = 600, .height = 500, .colour = 0x0000ff,
                                      .pid = kThirdProcess});
    const std::optional<ShareableWindow> window = listed(covered.id());
    ASSERT_TRUE(window);

    const Outcome<QImage> image = capture(CaptureFilter::forWindow(*window), {800, 600});
    ASSERT_TRUE(image.ok()) << image.error().toStdString();
    EXPECT_EQ(image.value().size(), QSize(800, 600));
    EXPECT_EQ(QColor(image.value().pixel(400, 300)), QColor(0xff, 0, 0));
    EXPECT_EQ(QColor(image.value().pixel(790, 590)), QColor(0xff, 0, 0));
}

// A window read again unchanged comes back as the very same image, neither scaled nor
// copied again, so the checks after it see at once that nothing changed; a window drawn
// anew, or read at another size, is read afresh.
TEST_F(X11ScreenCaptureTest, AnUnchangedWindowComesBackAsTheSameImage)
{
    TestWindow shown(display_.get(), {.x = 200, .y = 200, .width = 400, .height = 300, .colour = 0xff0000,
                                      .pid = kOtherProcess});
    const std::optional<ShareableWindow> window = listed(shown.id());
    ASSERT_TRUE(window);
    const CaptureFilter filter = CaptureFilter::forWindow(*window);
    const Outcome<QImage> first = capture(filter, {800, 600});
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    const Outcome<QImage> again = capture(filter, {800, 600});
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().cacheKey(), first.value().cacheKey());

    const Outcome<QImage> smaller = capture(filter, {400, 300});
    ASSERT_TRUE(smaller.ok());
    EXPECT_EQ(smaller.value().size(), QSize(400, 300));

    XSetWindowBackground(display_.get(), shown.id(), 0x00ff00);
    XClearWindow(display_.get(), shown.id());
    XSync(display_.get(), False);
    std::optional<QImage> redrawn;
    ASSERT_TRUE(test::waitUntil([&] {
        const Outcome<QImage> read = capture(filter, {400, 300});
        if (read.ok() && QColor(read.value().pixel(200, 150)) == QColor(0, 0xff, 0))
            redrawn = read.value();
        return redrawn.has_value();
    }));
    EXPECT_NE(redrawn->cacheKey(), smaller.value().cacheKey());

    // Once told to forget what it keeps, it reads the unchanged window afresh.
    capture_.forgetKeptImages();
    const Outcome<QImage> afresh = capture(filter, {400, 300});
    ASSERT_TRUE(afresh.ok());
    EXPECT_NE(afresh.value().cacheKey(), redrawn->cacheKey());
    EXPECT_EQ(afresh.value(), *redrawn);
}

TEST_F(X11ScreenCaptureTest, DrawsADisplayWithoutExcludedWindowsOrWithOneApplicationOnly)
{
    TestWindow work(display_.get(), {.x = 100, .y = 100, .width = 400, .height = 300, .colour = 0x00ff00,
                                     .pid = kOtherProcess});
    TestWindow own(display_.get(), {.x = 300, .y = 200, .width = 400, .height = 300, .colour = 0x0000ff,
                                    .pid = kThirdProcess});
    const Outcome<ShareableContent> content = capture_.shareableContent();
    ASSERT_TRUE(content.ok());
    const ShareableDisplay display = content.value().displays.front();
    const StreamConfiguration fullSize{int(display.frame.width), int(display.frame.height)};

    const Outcome<QImage> without =
        capture(CaptureFilter::forDisplayExcludingWindows(display, {quint32(own.id())}), fullSize);
    ASSERT_TRUE(without.ok()) << without.error().toStdString();
    EXPECT_EQ(QColor(without.value().pixel(350, 250)), QColor(0, 0xff, 0)) << "the work window shows through";
    EXPECT_NE(QColor(without.value().pixel(650, 450)), QColor(0, 0, 0xff));

    const Outcome<QImage> appOnly =
        capture(CaptureFilter::forDisplayIncludingApplication(display, qint32(kThirdProcess)), fullSize);
    ASSERT_TRUE(appOnly.ok());
    EXPECT_EQ(QColor(appOnly.value().pixel(650, 450)), QColor(0, 0, 0xff));
    EXPECT_EQ(QColor(appOnly.value().pixel(150, 150)), QColor(0, 0, 0)) << "other applications are left out";
}

TEST_F(X11ScreenCaptureTest, AWindowThatIsGoneFailsItsCapture)
{
    std::optional<ShareableWindow> window;
    {
        TestWindow gone(display_.get(), {.x = 10, .y = 10, .pid = kOtherProcess});
        window = listed(gone.id());
    }
    ASSERT_TRUE(window);
    EXPECT_FALSE(capture(CaptureFilter::forWindow(*window), {300, 200}).ok());
}

TEST_F(X11ScreenCaptureTest, CapturedWindowTextIsRecognized)
{
    TestWindow page(display_.get(), {.x = 100, .y = 100, .width = 420, .height = 120,
                                     .lines = {"Quarterly budget review", "Chemistry lab report"},
                                     .pid = kOtherProcess});
    const std::optional<ShareableWindow> window = listed(page.id());
    ASSERT_TRUE(window);
    const Outcome<QImage> image = capture(CaptureFilter::forWindow(*window), {1260, 360});
    ASSERT_TRUE(image.ok());

    TesseractTextRecognizer recognizer;
    const Outcome<QStringList> lines = recognizer.recognizeText(image.value(), RecognitionCancel());
    ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
    const QString text = lines.value().join(QLatin1Char(' '));
    EXPECT_TRUE(text.contains(QLatin1String("budget review"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("lab report"), Qt::CaseInsensitive)) << text.toStdString();
}

} // namespace
} // namespace plomvex
