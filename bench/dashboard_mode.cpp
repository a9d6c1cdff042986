#include "bench/dashboard_mode.h"

#include "bench/bench_support.h"
#include "bench/bench_tracker.h"
#include "bench/history.h"
#include "dashboard/dashboard_window.h"
#include "dashboard/overview_page.h"
#include "dashboard/record_pages.h"
#include "dashboard/top_bar.h"
#include "engine/data_file.h"
#include "engine/tracker.h"
#include "model/json_coding.h"
#include "platform/fake/fake_foreground_apps.h"
#include "platform/fake/fake_input_event_source.h"
#include "platform/fake/fake_location_provider.h"
#include "platform/fake/manual_clock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace plomvex;

namespace {

using bench::postClick;
using bench::processCpuSeconds;
using bench::runFor;

constexpr int kDefaultSeconds = 60;
constexpr int kEvaluationEvery = 2;   // seconds, as the program does with a session running
constexpr int kClickEvery = 3;        // seconds between the clicks whose answer is timed
constexpr int kStallProbeMs = 20;     // how finely a blocked event loop is noticed
constexpr int kMenuSeconds = 5;

} // namespace

int dashboardMode(const QStringList& args)
{
    const int seconds = bench::wholeOption(args, QStringLiteral("--seconds"), kDefaultSeconds, 1);

    bench::RunningTracker running;
    if (!running.error.isEmpty())
        return bench::fail(running.error);
    ManualClock& clock = running.clock;
    FakeInputEventSource& input = running.input;
    Tracker& tracker = *running.tracker;
    const QString& file = running.file;

    if (qEnvironmentVariableIsSet("PLOMVEX_BENCH_TRACE")) {
        const double encodeMs = bench::millisecondsOf([&] { (void)encodeTrackingData(tracker.data()); });
        const double saveMs = bench::millisecondsOf([&] { (void)saveTrackingData(tracker.data(), file + QStringLiteral(".copy")); });
        const double updateMs = bench::millisecondsOf([&] { tracker.update([](TrackingData&) {}); });
        std::fprintf(stderr, "encode %.1f ms, save %.1f ms, update %.1f ms\n", encodeMs, saveMs, updateMs);
    }

    DashboardWindow window(tracker);
    installRecordPages(window);
    window.setReduceMotion(false); // page changes fade, as they do for most people
    // "--closed" measures the same minute after the user looked at the session log and
    // closed the window: what is left is the Tracker's own ticks and saves, for telling
    // the dashboard's share, and a closed dashboard that still follows the Tracker shows.
    const bool closed = args.contains(QStringLiteral("--closed"));
    window.show();
    QApplication::processEvents();

    // Opening the session log: made, laid out and painted.
    QElapsedTimer opening;
    opening.start();
    window.showPage(Dashboard::Page::sessions);
    QApplication::processEvents();
    (void)window.grab();
    const double openMs = double(opening.nsecsElapsed()) / 1e6;
    if (closed) {
        window.close();
        QApplication::processEvents();
    }

    // The program's tick: the clock every second, an evaluation every other second
    // (which saves the record every 15 s while a session runs).
    int tick = 0;
    double worstTickMs = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        QElapsedTimer spent;
        spent.start();
        const auto measured = qScopeGuard([&] {
            const double ms = double(spent.nsecsElapsed()) / 1e6;
            if (qEnvironmentVariableIsSet("PLOMVEX_BENCH_TRACE") && ms > 20)
                std::fprintf(stderr, "tick %d took %.1f ms\n", tick, ms);
            worstTickMs = std::max(worstTickMs, ms);
        });
        ++tick;
        clock.advance(1);
        input.setAge(InputEventType::keyDown, tick % 5 == 0 ? 0.5 : 3);
        input.addToCounter(0, InputEventType::keyDown, 3);
        tracker.setNow(clock.now());
        if (tick % kEvaluationEvery == 0)
            tracker.evaluate(clock.now(), false);
    });
    ticker.start(1000);

    // How late the event loop answers: a fine timer's lateness, and timed clicks on the
    // navigation button (each opens or closes the navigation list).
    QElapsedTimer sinceProbe;
    sinceProbe.start();
    double worstStallMs = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstStallMs = std::max(worstStallMs, double(sinceProbe.nsecsElapsed()) / 1e6 - kStallProbeMs);
        sinceProbe.restart();
    });
    // The closed run reports no stall, and the probe's 50 wake-ups a second would be most
    // of what it measures there.
    if (!closed)
        probe.start(kStallProbeMs);

    QAbstractButton* navigation = window.topBar()->navigationButton();
    std::vector<double> clickMs;
    QElapsedTimer clicked;
    QObject::connect(navigation, &QAbstractButton::clicked, [&] { clickMs.push_back(double(clicked.nsecsElapsed()) / 1e6); });
    QTimer clicker;
    int clicks = 0;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        // An even number of clicks leaves the list closed at the end.
        if (++clicks > 2 * (seconds / (2 * kClickEvery)))
            return;
        clicked.restart();
        postClick(navigation);
    });
    if (!closed) // nobody clicks in a closed window
        clicker.start(kClickEvery * 1000 + 7); // off the tick's beat

    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double cpuPercent = 100 * (processCpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9);
    clicker.stop();
    probe.stop();
    if (window.page() != Dashboard::Page::sessions)
        return bench::fail(QStringLiteral("the session log was left during the run"));
    if (closed) {
        std::printf("closed_cpu_percent=%.2f seconds=%d tracker_tick_worst_ms=%.1f\n", cpuPercent, seconds, worstTickMs);
        return 0;
    }

    // The work menu on the overview, open while the session runs and the record is saved.
    window.showPage(Dashboard::Page::dashboard);
    QApplication::processEvents();
    QToolButton* switchWork = window.overviewPage()->switchWorkButton();
    QPointer<QMenu> menu = window.overviewPage()->switchWorkMenu();
    menu->popup(switchWork->mapToGlobal(QPoint(0, switchWork->height())));
    runFor(kMenuSeconds * 1000);
    const bool menuStayed = menu && menu->isVisible();
    if (menu)
        menu->close();
    ticker.stop();

    const double worstClick = clickMs.empty() ? 0 : *std::max_element(clickMs.begin(), clickMs.end());
    std::printf("session_log_open_ms=%.1f cpu_percent=%.2f seconds=%d sessions=%zu\n", openMs, cpuPercent, seconds,
                tracker.data().completed.size());
    std::printf("clicks=%zu click_worst_ms=%.1f loop_worst_stall_ms=%.1f tracker_tick_worst_ms=%.1f menu_stayed_open=%s\n",
                clickMs.size(), worstClick, worstStallMs, worstTickMs, menuStayed ? "yes" : "no");
    return 0;
}
