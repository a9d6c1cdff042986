#include "bench/bench_support.h"
#include "bench/history.h"
#include "bench/camera_mode.h"
#include "bench/dashboard_mode.h"
#include "bench/pages_mode.h"
#include "bench/evaluate_mode.h"
#include "bench/images_mode.h"
#include "bench/ocr_mode.h"
#include "bench/screen_check_mode.h"
#include "bench/screensaver_poll_mode.h"
#include "engine/data_file.h"
#include "model/calendar.h"
#include "model/goal_progress.h"
#include "model/json_coding.h"
#include "model/period_report.h"
#include "platform/linux/reader/sandboxed_picture_reader.h"
#include "platform/pictures/picture_handover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace plomvex;

namespace {

constexpr int kRuns = 7;
constexpr int kReportRuns = 50;
constexpr int kHistoryYears = 5;

constexpr const char* kUsage =
    "usage: plomvex-bench datafile|evaluate|dashboard|pages [--keep FILE] [--seconds N] [--history-end DAY]\n"
    "       plomvex-bench ocr [--fixture NAME] [--runs N] [--keep FOLDER]\n"
    "       plomvex-bench window --fixture NAME [--type-every N] [--blink-cursor]\n"
    "       plomvex-bench camera [--runs N] [--keep FOLDER]\n"
    "       plomvex-bench screensaver-poll [--seconds N]\n"
    "       plomvex-bench screen-check [--runs N]\n"
    "       plomvex-bench images [FILE...]\n"
    "       plomvex-bench captures [--cards N] [--runs N]\n"
    "Times what unit tests never time, on a generated five-year history.\n"
    "\n"
    "modes:\n"
    "  datafile     load and save of the data file, then the reports\n"
    "  evaluate     one evaluation of the tracker with a running session\n"
    "  ocr          text recognition of a rendered window, against the tesseract command\n"
    "  camera       one camera frame analysis (faces, page, hands) of a drawn 640x480 desk\n"
    "  dashboard    the session log shown with a session running, clicked now and then\n"
    "  pages        every dashboard page opened through the navigation with motion on, shown, then scrolled\n"
    "  screensaver-poll  CPU of the screen saver's idle-time poll against the session bus's screen saver\n"
    "  window       shows a rendered window in front until closed (for bench/screen-check-usage.sh)\n"
    "  images       each picture file (by default the tests' costly ones) read as a wallpaper and a card:\n"
    "               verdict, wall time, this process's memory rise and the picture reader's peak; a read\n"
    "               of over 100 ms is read again and stopped halfway (bench/hostile-pictures.sh)\n"
    "  captures     the wall time of reading a Captures page of N (30) screenshots as the page does\n"
    "  screen-check CPU of one automatic screen check of a window, unchanged, its cursor blinking and after a\n"
    "               typed line (X display)\n"
    "\n"
    "options:\n"
    "  --keep FILE  keep what the mode generates (the history; the ocr mode's images, in a folder)\n"
    "  --fixture NAME, --runs N  the ocr mode's window and how often it is read (--runs: also camera)\n"
    "  --type-every N  the window mode adds a typed line to the editor every N seconds\n"
    "  --blink-cursor  the window mode blinks the editor's cursor\n"
    "  --seconds N  how long the dashboard mode runs (the pages mode: each page)\n"
    "  --history-end DAY  the generated history ends the day before DAY (2026-12-16), the same\n"
    "               every run; without it, yesterday\n"
    "  -h, --help   show this help\n";

// Times load (read + decode) and save (encode + atomic write + fsync) of a five-year
// history, the running program's periodic save of it, then the reports computed from it.
int dataFileMode(const QStringList& args)
{
    const Date now = bench::benchNow();
    const std::optional<QString> kept = bench::keptFile(args);
    if (kept && kept->isEmpty())
        return bench::fail(QStringLiteral("--keep needs a file"));
    QTemporaryDir folder;
    const QString path = kept ? *kept : QDir(folder.path()).filePath(QStringLiteral("tracking.json"));

    const TrackingData history = bench::makeHistory(kHistoryYears, now);
    if (Status saved = saveTrackingData(history, path); !saved)
        return bench::fail(saved.error());

    Status lastSave = Status::success();
    const double saveMs = bench::medianMilliseconds(kRuns, [&] { lastSave = saveTrackingData(history, path); });
    if (!lastSave)
        return bench::fail(lastSave.error());
    bool loadedSame = true;
    const double loadMs = bench::medianMilliseconds(kRuns, [&] {
        Outcome<TrackingData> loaded = loadTrackingData(path);
        loadedSame = loadedSame && loaded.ok() && loaded.value().completed.size() == history.completed.size();
    });
    if (!loadedSame)
        return bench::fail(QStringLiteral("the saved history did not load back"));

    std::string encoded;
    const double encodeMs = bench::medianMilliseconds(kRuns, [&] { encoded = encodeTrackingData(history).value(); });
    const double decodeMs = bench::medianMilliseconds(kRuns, [&] { (void)decodeTrackingData(encoded); });

    // The running program's saves: a session running, its periodic save changing only that
    // session, the history's texts kept from the save before.
    TrackingData running = history;
    running.active = running.completed.back();
    running.active->end.reset();
    running.active->endReason.reset();
    SessionTextCache texts;
    if (Status saved = saveTrackingData(running, path, realFileSystem(), texts); !saved)
        return bench::fail(saved.error());
    const double keptEncodeMs = bench::medianMilliseconds(kRuns, [&] {
        running.active->lastObservedAt = running.active->lastObservedAt.value_or(0) + 15;
        (void)encodeTrackingData(running, texts);
    });
    const double keptSaveMs = bench::medianMilliseconds(kRuns, [&] {
        running.active->lastObservedAt = running.active->lastObservedAt.value_or(0) + 15;
        lastSave = saveTrackingData(running, path, realFileSystem(), texts);
    });
    if (!lastSave)
        return bench::fail(lastSave.error());
    if (loadTrackingData(path).value() != running || texts.encodedLastTime() != 0)
        return bench::fail(QStringLiteral("the periodic save did not write the record from the kept texts"));
    // The first save after a launch: a loaded history has no kept texts, unless the program
    // has made them a slice at a time since the load.
    const TrackingData loaded = loadTrackingData(path).value();
    const double firstEncodeMs = bench::medianMilliseconds(kRuns, [&] {
        SessionTextCache none;
        (void)encodeTrackingData(loaded, none);
    });
    std::vector<double> slices;
    std::vector<double> preparedEncodes;
    for (int run = 0; run < kRuns; ++run) {
        SessionTextCache prepared;
        for (bool more = true; more;) {
            const auto start = std::chrono::steady_clock::now();
            more = prepareSessionTexts(loaded.completed, prepared, kSessionTextsPerSlice);
            slices.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        const auto start = std::chrono::steady_clock::now();
        const Outcome<EncodedPieces> pieces = encodeTrackingData(loaded, prepared);
        preparedEncodes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!pieces || prepared.encodedLastTime() != 0)
            return bench::fail(QStringLiteral("the prepared texts did not make the first save"));
    }
    std::sort(preparedEncodes.begin(), preparedEncodes.end());

    if (Status saved = saveTrackingData(history, path); !saved) // what --keep leaves is the history
        return bench::fail(saved.error());

    const Calendar calendar = Calendar::system();
    const double weekMs = bench::medianMilliseconds(kReportRuns, [&] { makeReport(history, ReportPeriod::week, now, calendar); });
    const double monthMs = bench::medianMilliseconds(kReportRuns, [&] { makeReport(history, ReportPeriod::month, now, calendar); });
    const double metricsMs = bench::medianMilliseconds(kReportRuns, [&] { makeHomeMetrics(history, now, now, calendar); });
    const WeeklyGoal goal = history.weeklyGoals->front();
    const double goalMs = bench::medianMilliseconds(kReportRuns, [&] { homeGoalProgress(goal, history, now, now, calendar); });

    std::printf("load_ms=%.1f save_ms=%.1f bytes=%lld sessions=%zu\n", loadMs, saveMs,
                static_cast<long long>(QFileInfo(path).size()), history.completed.size());
    std::printf("encode_ms=%.1f decode_ms=%.1f\n", encodeMs, decodeMs);
    std::printf("periodic_encode_ms=%.1f periodic_save_ms=%.1f (history texts kept)\n", keptEncodeMs, keptSaveMs);
    std::printf("first_save_encode_ms=%.1f (no kept texts) prepared_first_encode_ms=%.1f "
                "(after %zu slices of %zu sessions, longest slice_ms=%.2f)\n",
                firstEncodeMs, preparedEncodes[preparedEncodes.size() / 2], slices.size() / std::size_t(kRuns),
                kSessionTextsPerSlice, *std::max_element(slices.begin(), slices.end()));
    std::printf("report_week_ms=%.3f report_month_ms=%.3f home_metrics_ms=%.3f home_goal_ms=%.3f\n", weekMs,
                monthMs, metricsMs, goalMs);
    return 0;
}

} // namespace

// Measures the goals that unit tests never time: one mode per measured path.
int main(int argc, char** argv)
{
    // The ocr mode renders text and the dashboard mode shows the window, which need the
    // widget application; offscreen needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The bench reads pictures as the program does: through the sandboxed reader.
    plomvex::setProgramPictureReader(&plomvex::SandboxedPictureReader::kept());
    setImageAllocationLimit(); // as the program does at start-up
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString mode = args.takeFirst();
    if (const qsizetype at = args.indexOf(QStringLiteral("--history-end")); at >= 0) {
        if (at + 1 >= args.size() || !bench::chooseBenchDay(args.at(at + 1)))
            return bench::fail(QStringLiteral("--history-end needs a day such as 2026-12-16"));
        args.remove(at, 2);
    }
    // Help asked after a mode is still help: the mode's own run may take minutes.
    if (mode == QLatin1String("--help") || mode == QLatin1String("-h") || args.contains(QStringLiteral("--help"))
        || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (mode == QLatin1String("datafile"))
        return dataFileMode(args);
    if (mode == QLatin1String("evaluate"))
        return evaluateMode(args);
    if (mode == QLatin1String("ocr"))
        return ocrMode(args);
    if (mode == QLatin1String("images"))
        return imagesMode(args);
    if (mode == QLatin1String("captures"))
        return capturesMode(args);
    if (mode == QLatin1String("camera"))
        return cameraMode(args);
    if (mode == QLatin1String("dashboard"))
        return dashboardMode(args);
    if (mode == QLatin1String("pages"))
        return pagesMode(args);
    if (mode == QLatin1String("screensaver-poll"))
        return screenSaverPollMode(args);
    if (mode == QLatin1String("window"))
        return windowMode(args);
    if (mode == QLatin1String("screen-check"))
        return screenCheckMode(args);
    return bench::fail(QStringLiteral("unknown mode %1").arg(mode));
}
