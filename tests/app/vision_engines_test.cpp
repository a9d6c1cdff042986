#include "app/vision_engines.h"

#include "platform/fake/fake_text_recognizer.h"
#include "platform/fake/manual_clock.h"
#include "platform/fake/manual_delayed_calls.h"
#include "support/address_sanitizer.h"
#include "support/resident_memory.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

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

// An engine whose memory is in the heap of the worker thread that used it, as the text
// engine's is: blocks glibc serves from that heap, touched, freed when the engine goes.
class HeapHoldingEngine final : public TextRecognizer {
public:
    static constexpr std::size_t kBlocks = 28;
    static constexpr std::size_t kBlockBytes = 1 << 20;

    ~HeapHoldingEngine() override
    {
        for (void* block : blocks_)
            std::free(block);
    }
    using TextRecognizer::recognizeText;
    Outcome<QStringList> recognizeText(const QImage&, const RecognitionCancel&, RecognitionMemory*) override
    {
        for (std::size_t i = 0; i < kBlocks; ++i) {
            void* block = std::malloc(kBlockBytes);
            std::memset(block, 1, kBlockBytes);
            blocks_.push_back(block);
        }
        return QStringList();
    }

private:
    std::vector<void*> blocks_;
};

TEST(LazyTextRecognizerMemoryTest, AnEngineLetGoHandsItsWorkerThreadsHeapBackToTheSystem)
{
    if (test::kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed memory on purpose";
    ManualClock clock;
    ManualDelayedCalls calls {clock};
    LazyTextRecognizer recognizer(clock, calls, [] { return std::make_unique<HeapHoldingEngine>(); });
    std::thread worker([&] {
        // A window's pixels freed first: glibc then serves blocks up to that size from the
        // thread's heap and keeps up to twice that free at the heap's top.
        void* volatile pixels = std::malloc(16 << 20); // volatile: the compiler may not drop the pair
        std::memset(pixels, 1, 16 << 20);
        std::free(pixels);
        QImage image(8, 8, QImage::Format_RGB32);
        EXPECT_TRUE(recognizer.recognizeText(image, RecognitionCancel()).ok());
    });
    worker.join();
    const long loaded = test::residentKilobytes();

    QCoreApplication::processEvents();
    clock.advance(kSpell);
    calls.runDue();
    ASSERT_FALSE(recognizer.loaded());
    // All of it back but a few megabytes; kept at the heap's top, over a third would stay.
    const long held = long(HeapHoldingEngine::kBlocks * HeapHoldingEngine::kBlockBytes / 1024);
    EXPECT_GT(loaded - test::residentKilobytes(), held - 4096);
}

} // namespace
} // namespace plomvex
