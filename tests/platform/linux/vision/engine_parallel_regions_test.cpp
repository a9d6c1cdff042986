#include "platform/linux/vision/tesseract_text_recognizer.h"

#include <omp.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

// What the master thread of a parallel region sees: how deeply it is nested (a region
// run by a team, even a team of one, counts; a region run inline does not) and the
// size of its team.
struct RegionSeen {
    int level = -1;
    int threads = -1;
};

RegionSeen parallelRegion()
{
    RegionSeen seen;
#pragma omp parallel num_threads(2)
    {
#pragma omp master
        seen = {omp_get_level(), omp_get_num_threads()};
    }
    return seen;
}

// The sections a sections region ran, in the order they ran, and the nesting level the
// first one saw.
struct SectionsSeen {
    std::vector<int> run;
    int level = -1;
};

SectionsSeen sectionsRun()
{
    SectionsSeen seen;
#pragma omp parallel sections num_threads(3)
    {
#pragma omp section
        {
            seen.level = omp_get_level();
#pragma omp critical
            seen.run.push_back(1);
        }
#pragma omp section
        {
#pragma omp critical
            seen.run.push_back(2);
        }
#pragma omp section
        {
#pragma omp critical
            seen.run.push_back(3);
        }
    }
    return seen;
}

// The engine opens a parallel region per step of its network: on the thread that runs
// it they run inline, every section once and in order, while a thread that never ran
// the engine still gets a team from the OpenMP runtime.
TEST(EngineParallelRegionsTest, RunInlineOnTheEngineThreadOnlyAndEverySectionOnce)
{
#if defined(__clang__)
    GTEST_SKIP() << "clang opens its regions through LLVM's OpenMP runtime, not the GCC interface the "
                    "engine uses; the GCC build runs this check";
#endif
    RegionSeen engineRegion;
    SectionsSeen engineSections;
    std::thread engineThread([&] {
        QImage image(200, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        TesseractTextRecognizer recognizer;
        ASSERT_TRUE(recognizer.recognizeText(image, RecognitionCancel()).ok());
        engineRegion = parallelRegion();
        engineSections = sectionsRun();
    });
    engineThread.join();
    EXPECT_EQ(engineRegion.level, 0);
    EXPECT_EQ(engineRegion.threads, 1);
    EXPECT_EQ(engineSections.level, 0);
    EXPECT_EQ(engineSections.run, (std::vector<int>{1, 2, 3}));

    RegionSeen otherRegion;
    SectionsSeen otherSections;
    std::thread otherThread([&] {
        otherRegion = parallelRegion();
        otherSections = sectionsRun();
    });
    otherThread.join();
    EXPECT_EQ(otherRegion.level, 1);
    EXPECT_EQ(otherSections.level, 1);
    std::sort(otherSections.run.begin(), otherSections.run.end());
    EXPECT_EQ(otherSections.run, (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace plomvex
