#include "bench/camera_mode.h"

#include "bench/bench_support.h"
#include "bench/fixtures/camera_scenes.h"

#include "checks/camera/frame_analysis.h"
#include "checks/camera/paper_work.h"
#include "platform/linux/vision/opencv_frame_detectors.h"

#include <QDir>

#include <opencv2/core/utility.hpp>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDefaultRuns = 40;
constexpr double kGoalMilliseconds = 40;

const char* adviceName(plomvex::PaperFraming advice)
{
    using plomvex::PaperFraming;
    switch (advice) {
    case PaperFraming::findPage: return "findPage";
    case PaperFraming::fitPage: return "fitPage";
    case PaperFraming::moveCloser: return "moveCloser";
    case PaperFraming::showHand: return "showHand";
    case PaperFraming::ready: return "ready";
    }
    return "?";
}

// What the analysis makes of each drawn paper scene, against what it must give; false
// when one differs.
bool reportPaperScenes(plomvex::FrameAnalyzer& analyzer)
{
    using namespace plomvex;
    bool allRight = true;
    for (const fixtures::PaperScene& scene : fixtures::paperScenes()) {
        const double start = bench::clockMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        Outcome<PaperWorkFrame> read = analyzer.readPaperFrame(fixtures::cameraFrame(scene.picture));
        const double ms = bench::clockMilliseconds(CLOCK_THREAD_CPUTIME_ID) - start;
        if (!read) {
            std::printf("scene \"%s\": %s\n", scene.name, qPrintable(read.error()));
            allRight = false;
            continue;
        }
        const PaperWorkFrame& frame = read.value();
        const PaperFraming advice = framingAdvice(frame.pages, frame.hands);
        const bool right = advice == scene.advice && int(frame.hands.size()) == scene.hands;
        allRight = allRight && right;
        QStringList pages;
        for (const QRectF& page : frame.pages)
            pages << QStringLiteral("(%1,%2 %3x%4)")
                         .arg(page.x(), 0, 'f', 2)
                         .arg(page.y(), 0, 'f', 2)
                         .arg(page.width(), 0, 'f', 2)
                         .arg(page.height(), 0, 'f', 2);
        std::printf("scene %-24s pages=%zu %s hands=%zu advice=%s expected=%s/%d hands %s cpu_ms=%.1f\n",
                    (QStringLiteral("\"") + QLatin1String(scene.name) + QStringLiteral("\"")).toUtf8().constData(),
                    frame.pages.size(), qPrintable(pages.join(QLatin1Char(' '))), frame.hands.size(),
                    adviceName(advice), adviceName(scene.advice), scene.hands, right ? "ok" : "WRONG", ms);
    }
    return allRight;
}

} // namespace

int cameraMode(const QStringList& args)
{
    using namespace plomvex;
    const int runs = bench::wholeOption(args, QStringLiteral("--runs"), kDefaultRuns, 1);
    // One core: OpenCV's own worker threads would hide the cost from this thread's clock.
    cv::setNumThreads(1);

    cv::Mat scene = fixtures::deskScene();
    fixtures::drawPage(scene);
    fixtures::drawStroke(scene);
    fixtures::drawHand(scene, {320, 330});
    const CameraFrame frame = fixtures::cameraFrame(scene);
    // --keep FOLDER writes the scene, and the same desk with a face, as camera pictures
    // (desk00.png, desk01.png) for PLOMVEX_CAMERA_IMAGES.
    if (const std::optional<QString> kept = bench::keptFile(args)) {
        if (kept->isEmpty() || !QDir().mkpath(*kept))
            return bench::fail(QStringLiteral("--keep needs a folder"));
        cv::Mat face = fixtures::deskScene();
        fixtures::drawFace(face);
        if (!frame.image.save(QDir(*kept).filePath(QStringLiteral("desk00.png")))
            || !fixtures::cameraFrame(face).image.save(QDir(*kept).filePath(QStringLiteral("desk01.png"))))
            return bench::fail(QStringLiteral("could not write into %1").arg(*kept));
        // And the paper scenes, paper00.png on, for trying the framing guide.
        const std::vector<fixtures::PaperScene> scenes = fixtures::paperScenes();
        for (size_t i = 0; i < scenes.size(); ++i) {
            const QString name = QStringLiteral("paper%1.png").arg(i, 2, 10, QLatin1Char('0'));
            if (!fixtures::cameraFrame(scenes[i].picture).image.save(QDir(*kept).filePath(name)))
                return bench::fail(QStringLiteral("could not write into %1").arg(*kept));
        }
    }

    OpenCvFrameDetectors detectors;
    DetectorFrameAnalyzer analyzer(detectors);
    // The first call loads the face cascade; it is timed on its own.
    const double loadStart = bench::clockMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    if (Outcome<PresenceFindings> first = analyzer.presence(frame, true); !first)
        return bench::fail(first.error());
    const double loadMs = bench::clockMilliseconds(CLOCK_THREAD_CPUTIME_ID) - loadStart;

    std::vector<double> presence, paper, whole;
    int hands = 0, pages = 0;
    for (int run = 0; run < runs; ++run) {
        const double start = bench::clockMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        Outcome<PresenceFindings> found = analyzer.presence(frame, true);
        const double middle = bench::clockMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        Outcome<PaperWorkFrame> read = analyzer.readPaperFrame(frame);
        const double end = bench::clockMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        if (!found || !read)
            return bench::fail(found ? read.error() : found.error());
        presence.push_back(middle - start);
        paper.push_back(end - middle);
        whole.push_back(end - start);
        pages = int(read.value().pages.size());
        hands = int(read.value().hands.size());
    }
    const double median = bench::medianOf(whole);
    std::printf("camera frame 640x480, %d runs, one thread: analysis_cpu_ms median=%.1f max=%.1f "
                "(faces %.1f, pages+hands+luma %.1f) first_call_with_cascade_load_ms=%.0f pages=%d hands=%d "
                "goal<%.0f %s\n",
                runs, median, *std::max_element(whole.begin(), whole.end()), bench::medianOf(presence),
                bench::medianOf(paper), loadMs, pages, hands, kGoalMilliseconds,
                median < kGoalMilliseconds ? "met" : "MISSED");
    const bool scenesRight = reportPaperScenes(analyzer);
    return median < kGoalMilliseconds && scenesRight ? 0 : 1;
}
