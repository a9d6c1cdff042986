#include "platform/fake/fake_text_recognizer.h"
#include "platform/screen/recognition_slot.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

QImage someImage()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(RecognitionSlotTest, ANewCheckCancelsTheReplacedRecognitionSoOnlyOneRuns)
{
    FakeTextRecognizer recognizer;
    recognizer.setResult(QStringList{QStringLiteral("Budget")});
    recognizer.hold();
    RecognitionSlot slot(recognizer, QThread::NormalPriority);
    QList<QUuid> delivered;
    const auto record = [&](QUuid token, Outcome<QStringList> lines) {
        EXPECT_TRUE(lines.ok());
        delivered.append(token);
    };

    const QUuid timedOut = QUuid::createUuid();
    slot.start(timedOut, someImage(), record);
    ASSERT_TRUE(test::waitUntil([&] { return recognizer.running() == 1; }));
    const QUuid queued = QUuid::createUuid();
    slot.start(queued, someImage(), record);
    const QUuid current = QUuid::createUuid();
    slot.start(current, someImage(), record);
    recognizer.release();

    ASSERT_TRUE(test::waitUntil([&] { return !delivered.isEmpty(); }));
    slot.waitForIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, QList<QUuid>{current});
    EXPECT_EQ(recognizer.maximumRunning(), 1);
    EXPECT_EQ(recognizer.started(), 2) << "a recognition replaced before it began never runs";
}

TEST(RecognitionSlotTest, CancellingTheCurrentTokenStopsTheEngineAndDeliversNothing)
{
    FakeTextRecognizer recognizer;
    recognizer.hold();
    RecognitionSlot slot(recognizer, QThread::NormalPriority);
    bool delivered = false;
    const QUuid token = QUuid::createUuid();
    slot.start(token, someImage(), [&](QUuid, Outcome<QStringList>) { delivered = true; });
    ASSERT_TRUE(test::waitUntil([&] { return recognizer.running() == 1; }));

    slot.cancel(QUuid::createUuid()); // another check's token changes nothing
    EXPECT_EQ(recognizer.running(), 1);
    slot.cancel(token);
    ASSERT_TRUE(test::waitUntil([&] { return recognizer.running() == 0; })) << "the held engine stops without a release";
    slot.waitForIdle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

} // namespace
} // namespace plomvex
