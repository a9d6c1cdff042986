#include "app/vision_engines.h"

#include "platform/fake/fake_text_recognizer.h"
#include "platform/fake/manual_clock.h"
#include "platform/fake/manual_delayed_calls.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace plomvex {
namespace {

constexpr double kSpell = LazyTextRecognizer::kIdleReleaseSeconds;

// An engine the recognizer owns in front of a scripted one the test keeps, so an engine
// let go too early shows as let go instead of taking the running recognition with it.
class OwnedEngine final : public TextRecognizer {
public:
    OwnedEngine(FakeTextRecognizer& engine, std::atomic<int>& destroyed) : engine_(engine), destroyed_(destroyed) {}
    ~OwnedEngine() override { ++destroyed_; }
    using TextRecognizer::recognizeText;
    Outcome<QStringList> recognizeText(const QImage& image, const RecognitionCancel& cancel,
                                       RecognitionMemory* memory) override
    {
        return engine_.recognizeText(image, cancel, memory);
    }

private:
    FakeTextRecognizer& engine_;
    std::atomic<int>& destroyed_;
};

// The text engine as the program holds it, over a scripted engine; the idle spell runs
// on a manual clock.
class LazyTextRecognizerTest : public ::testing::Test {
protected:
    LazyTextRecognizerTest()
        : recognizer(clock, calls, [this] {
              ++made;
              return std::make_unique<OwnedEngine>(engine, destroyed);
          })
    {
        engine.setResult(QStringList {QStringLiteral("line")});
    }

    bool recognize()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        return recognizer.recognizeText(image, RecognitionCancel()).ok();
    }

    // Time passes on the owner's thread: what the workers posted arrives, then the calls due run.
    void pass(double seconds)
    {
        QCoreApplication::processEvents();
        clock.advance(seconds);
        calls.runDue();
    }

    ManualClock clock;
    ManualDelayedCalls calls {clock};
    FakeTextRecognizer engine;
    std::atomic<int> made = 0;
    std::atomic<int> destroyed = 0;
    LazyTextRecognizer recognizer;
};

TEST_F(LazyTextRecognizerTest, IsMadeOnFirstUseAndLetGoAfterAnIdleSpellLeavingNothingScheduled)
{
    int releases = 0;
    recognizer.setOnRelease([&] {
        ++releases;
        EXPECT_EQ(destroyed, 1) << "told after the engine is gone";
    });
    EXPECT_FALSE(recognizer.loaded());
    EXPECT_EQ(calls.pending(), 0);
    ASSERT_TRUE(recognize());
    EXPECT_TRUE(recognizer.loaded());
    EXPECT_EQ(made, 1);

    pass(kSpell - 1);
    EXPECT_TRUE(recognizer.loaded());
    EXPECT_EQ(releases, 0);
    pass(1);
    EXPECT_FALSE(recognizer.loaded());
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(releases, 1);
    // Idle and released: no timer wakes the program any more.
    EXPECT_EQ(calls.pending(), 0);
}

TEST_F(LazyTextRecognizerTest, EachRecognitionStartsTheSpellAgain)
{
    ASSERT_TRUE(recognize());
    pass(kSpell - 10);
    ASSERT_TRUE(recognize());
    pass(10);
    EXPECT_TRUE(recognizer.loaded());
    pass(kSpell - 10 - 1);
    EXPECT_TRUE(recognizer.loaded());
    pass(1);
    EXPECT_FALSE(recognizer.loaded());
    EXPECT_EQ(made, 1);
}

TEST_F(LazyTextRecognizerTest, IsNotLetGoWhileARecognitionRuns)
{
    engine.hold();
    std::thread worker([this] { recognize(); });
    while (engine.running() == 0)
        std::this_thread::yield();

    pass(kSpell * 3);
    EXPECT_TRUE(recognizer.loaded());
    EXPECT_EQ(destroyed, 0);
    pass(10);

    engine.release();
    worker.join();
    // The spell counts from the end of the recognition.
    pass(kSpell - 10);
    EXPECT_TRUE(recognizer.loaded());
    pass(10);
    EXPECT_FALSE(recognizer.loaded());
}

TEST_F(LazyTextRecognizerTest, IsKeptWhileItsOwnerKeepsItAndLetGoOneSpellAfter)
{
    bool screenChecksOn = true;
    recognizer.setKeepLoaded([&screenChecksOn] { return screenChecksOn; });
    ASSERT_TRUE(recognize());
    for (int spell = 0; spell < 4; ++spell)
        pass(kSpell);
    EXPECT_TRUE(recognizer.loaded());

    screenChecksOn = false;
    pass(kSpell);
    EXPECT_FALSE(recognizer.loaded());
}

TEST_F(LazyTextRecognizerTest, IsMadeAgainOnTheNextUseAfterARelease)
{
    ASSERT_TRUE(recognize());
    pass(kSpell);
    ASSERT_FALSE(recognizer.loaded());

    ASSERT_TRUE(recognize());
    EXPECT_TRUE(recognizer.loaded());
    EXPECT_EQ(made, 2);
    // And let go again after its own spell.
    pass(kSpell);
    EXPECT_FALSE(recognizer.loaded());
}

TEST_F(LazyTextRecognizerTest, AnEngineThatCannotBeMadeFailsEachRecognitionAndSchedulesNothing)
{
    LazyTextRecognizer missing(clock, calls, [] { return std::unique_ptr<TextRecognizer>(); });
    QImage image(8, 8, QImage::Format_RGB32);
    const Outcome<QStringList> lines = missing.recognizeText(image, RecognitionCancel());
    EXPECT_FALSE(lines.ok());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.pending(), 0);
}

} // namespace
} // namespace plomvex
