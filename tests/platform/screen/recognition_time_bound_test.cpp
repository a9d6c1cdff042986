#include "bench/fixtures/window_fixtures.h"
#include "platform/fake/fake_screen_capture.h"
#include "platform/linux/vision/tesseract_text_recognizer.h"
#include "platform/screen/screen_frames.h"

#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using fixtures::WindowKind;

// A tall window of dense text: far more than the engine reads in the moment the test waits.
QImage denseTallFrame()
{
    const QList<WindowKind> kinds = {WindowKind::editor, WindowKind::terminal, WindowKind::spreadsheet,
                                     WindowKind::article, WindowKind::editor, WindowKind::terminal};
    QImage tall(fixtures::kFixtureWidth, fixtures::kFixtureHeight * int(kinds.size()), QImage::Format_RGB32);
    QPainter painter(&tall);
    for (int i = 0; i < kinds.size(); ++i)
        painter.drawImage(0, i * fixtures::kFixtureHeight, fixtures::renderWindow(kinds.at(i)).image);
    return tall;
}

FrameHandle capturedFrame(FakeScreenCapture& screen, ScreenFrames& frames, quint32 windowID)
{
    ShareableWindow window;
    window.windowID = windowID;
    FrameHandle captured;
    frames.capture(CaptureFilter::forWindow(window), StreamConfiguration{}, QUuid::createUuid(),
                   [&](QUuid, Outcome<FrameHandle> frame) { captured = frame ? frame.value() : nullptr; });
    screen.finishCaptures();
    return captured;
}

// A check's time-out cancels its recognition; the engine, layout included, stops soon
// after rather than reading the rest of the frame.
TEST(RecognitionTimeBoundTest, ARecognitionHeldPastItsTimeOutStopsWithinASecond)
{
    FakeScreenCapture screen;
    TesseractTextRecognizer tesseract;
    ScreenFrames frames(&screen, &tesseract);
    screen.windowImages.insert(1, fixtures::renderWindow(WindowKind::chat).image);
    screen.windowImages.insert(2, denseTallFrame());

    // A first reading loads the engine on the worker, which cannot be cut short.
    bool loaded = false;
    frames.recognize(RecognitionKind::manual, QUuid::createUuid(), capturedFrame(screen, frames, 1),
                     [&](QUuid, Outcome<QStringList>) { loaded = true; });
    ASSERT_TRUE(test::waitUntil([&] { return loaded; }));

    const QUuid token = QUuid::createUuid();
    bool delivered = false;
    frames.recognize(RecognitionKind::manual, token, capturedFrame(screen, frames, 2),
                     [&](QUuid, Outcome<QStringList>) { delivered = true; });
    // Let the engine get well into the frame (there is no progress to wait for).
    QThread::msleep(300);
    QElapsedTimer stopping;
    stopping.start();
    frames.cancelRecognition(token);
    frames.waitForIdle();
    EXPECT_LT(stopping.elapsed(), 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered) << "a cancelled recognition delivers nothing";
}

} // namespace
} // namespace plomvex
