#include "bench/screen_check_mode.h"

#include "bench/bench_support.h"
#include "bench/fixtures/window_fixtures.h"

#include "checks/screen/blank_frame.h"
#include "checks/screen/capture_configuration.h"
#include "platform/linux/vision/tesseract_text_recognizer.h"
#include "platform/linux/x11/x11_screen_capture.h"
#include "platform/screen/screen_frames.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QUuid>

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using plomvex::fixtures::WindowKind;

constexpr int kDefaultRuns = 10;
constexpr int kAnswerTimeoutMs = 60000;

// Runs the event loop until `done` holds; false when it never did.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > kAnswerTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

int screenCheckMode(const QStringList& args)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return plomvex::bench::fail(QStringLiteral("the screen-check mode needs QT_QPA_PLATFORM=xcb and a display"));
    const int runs = plomvex::bench::wholeOption(args, QStringLiteral("--runs"), kDefaultRuns, 1);

    QLabel window;
    const QString title = QStringLiteral("Bench window: screen check");
    window.setWindowTitle(title);
    window.setPixmap(QPixmap::fromImage(plomvex::fixtures::renderWindow(WindowKind::editor).image));
    window.setFixedSize(plomvex::fixtures::kFixtureWidth, plomvex::fixtures::kFixtureHeight);
    window.move(0, 0);
    window.show();
    plomvex::bench::runFor(1500);

    plomvex::X11ScreenCapture capture;
    plomvex::TesseractTextRecognizer recognizer;
    plomvex::ScreenFrames frames(&capture, &recognizer);

    // One check as the automatic check makes it, to the lines it reads; the CPU of each
    // step is summed in `steps` (the window list, the capture with its comparison to the
    // last frame, the blank probe, the reading).
    int typed = 0;
    std::array<double, 4> steps {};
    double stepStart = 0;
    const auto step = [&](int index) {
        const double now = plomvex::bench::processCpuSeconds();
        if (index >= 0)
            steps[size_t(index)] += now - stepStart;
        stepStart = now;
    };
    const auto check = [&]() -> bool {
        step(-1);
        const plomvex::Outcome<plomvex::ShareableContent> content = frames.shareableContent();
        step(0);
        if (!content)
            return false;
        std::optional<plomvex::ShareableWindow> shown;
        for (const plomvex::ShareableWindow& candidate : content.value().windows)
            if (candidate.title == title)
                shown = candidate;
        if (!shown)
            return false;
        const plomvex::CaptureFilter filter = plomvex::CaptureFilter::forWindow(*shown);
        std::optional<plomvex::Outcome<plomvex::FrameHandle>> frame;
        frames.capture(filter, plomvex::makeStreamConfiguration(true, filter.contentRect), QUuid::createUuid(),
                       [&](QUuid, plomvex::Outcome<plomvex::FrameHandle> answer) { frame = std::move(answer); });
        if (!waitFor([&] { return frame.has_value(); }) || !*frame)
            return false;
        step(1);
        if (!plomvex::frameHasContent(plomvex::ScreenFrames::blankProbe(frame->value())))
            return false;
        step(2);
        std::optional<int> lines;
        frames.recognize(plomvex::RecognitionKind::automatic, QUuid::createUuid(), frame->value(),
                         [&](QUuid, plomvex::Outcome<QStringList> read) { lines = read ? int(read.value().size()) : -1; });
        const bool read = waitFor([&] { return lines.has_value(); }) && *lines > 0;
        step(3);
        return read;
    };

    // The first check reads the whole window and loads the engine: not the steady cost.
    if (!check())
        return plomvex::bench::fail(QStringLiteral("the first check read nothing"));

    // Between checks the window stays as it was, or only its cursor blinks (each check
    // finds it in the other half of the blink), or a line is typed.
    enum class Between { unchanged, blink, typing };
    bool cursorShown = true;
    const auto perCheck = [&](Between between) -> std::optional<double> {
        double cpu = 0;
        steps = {};
        for (int run = 0; run < runs; ++run) {
            if (between != Between::unchanged) {
                if (between == Between::typing)
                    ++typed;
                cursorShown = between == Between::typing || !cursorShown;
                window.setPixmap(QPixmap::fromImage(
                    plomvex::fixtures::renderWindow(WindowKind::editor, typed, cursorShown).image));
                plomvex::bench::runFor(200); // drawn before the check, as between two checks
            }
            const double before = plomvex::bench::processCpuSeconds();
            if (!check())
                return std::nullopt;
            cpu += plomvex::bench::processCpuSeconds() - before;
        }
        const char* name = between == Between::typing ? "a line typed"
            : between == Between::blink                 ? "cursor blinking"
                                                        : "window unchanged";
        std::printf("  %s: window list %.2f ms, capture and comparison %.2f ms, blank probe %.2f ms, reading %.2f ms\n",
                    name, steps[0] * 1000 / runs, steps[1] * 1000 / runs, steps[2] * 1000 / runs,
                    steps[3] * 1000 / runs);
        return cpu * 1000 / runs;
    };
    const std::optional<double> unchanged = perCheck(Between::unchanged);
    if (!unchanged)
        return plomvex::bench::fail(QStringLiteral("an unchanged check failed"));
    const std::optional<double> blinking = perCheck(Between::blink);
    if (!blinking)
        return plomvex::bench::fail(QStringLiteral("a check of the blinking cursor failed"));
    const std::optional<double> typing = perCheck(Between::typing);
    if (!typing)
        return plomvex::bench::fail(QStringLiteral("a check after typing failed"));
    // At one check every 15 s: share of one core.
    std::printf("screen check, window unchanged: cpu_ms_per_check=%.1f (%.3f %% of a core at one check per 15 s)\n",
                *unchanged, *unchanged / 150.0);
    std::printf("screen check, cursor blinking:  cpu_ms_per_check=%.1f (%.3f %% of a core at one check per 15 s)\n",
                *blinking, *blinking / 150.0);
    std::printf("screen check, a line typed:     cpu_ms_per_check=%.1f (%.3f %% of a core at one check per 15 s)\n",
                *typing, *typing / 150.0);
    return 0;
}
