#include "platform/fake/fake_screen_capture.h"
#include "platform/screen/screen_frames.h"
#include "platform/text_recognizer.h"

#include "support/wait_until.h"

#include <QMutex>
#include <QMutexLocker>

#include <sched.h>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

// Records the scheduling policy of the thread each recognition runs on.
class PolicyRecorder final : public TextRecognizer {
public:
    using TextRecognizer::recognizeText;
    Outcome<QStringList> recognizeText(const QImage&, const RecognitionCancel&, RecognitionMemory*) override
    {
        QMutexLocker lock(&mutex_);
        policies_.append(sched_getscheduler(0));
        return QStringList {QStringLiteral("Budget")};
    }
    QList<int> policies() const
    {
        QMutexLocker lock(&mutex_);
        return policies_;
    }

private:
    mutable QMutex mutex_;
    QList<int> policies_;
};

// The automatic check runs unasked and yields to everything else on the machine; a check
// the user asked for, and the reminder's reading, run as ordinary work.
TEST(RecognitionPriorityTest, OnlyTheAutomaticCheckReadsAsBackgroundWork)
{
    struct Case {
        RecognitionKind kind;
        int policy;
    };
    const Case cases[] = {
        {RecognitionKind::automatic, SCHED_IDLE},
        {RecognitionKind::manual, SCHED_OTHER},
        {RecognitionKind::reminder, SCHED_OTHER},
    };
    FakeScreenCapture screen;
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    screen.windowImages.insert(1, image);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        PolicyRecorder recognizer;
        ScreenFrames frames(&screen, &recognizer);
        ShareableWindow window;
        window.windowID = 1;
        FrameHandle frame;
        frames.capture(CaptureFilter::forWindow(window), StreamConfiguration {}, QUuid::createUuid(),
                       [&](QUuid, Outcome<FrameHandle> captured) { frame = captured ? captured.value() : nullptr; });
        screen.finishCaptures();
        ASSERT_TRUE(frame);

        bool done = false;
        frames.recognize(c.kind, QUuid::createUuid(), frame, [&](QUuid, Outcome<QStringList>) { done = true; });
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
        EXPECT_EQ(recognizer.policies(), QList<int> {c.policy});
    }
}

} // namespace
} // namespace plomvex
