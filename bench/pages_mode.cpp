#include "bench/pages_mode.h"

#include "bench/bench_support.h"
#include "bench/bench_tracker.h"
#include "blocker/native_host_installer.h"
#include "dashboard/dashboard_window.h"
#include "dashboard/record_pages.h"
#include "dashboard/top_bar.h"
#include "dashboard/work_settings_page.h"
#include "engine/tracker.h"
#include "home/home_clock_controls.h"
#include "home/home_settings_view.h"
#include "home/home_wallpapers.h"
#include "home/wallpaper_images.h"
#include "home/work_home.h"
#include "pages/activity_page.h"
#include "pages/captures_page.h"
#include "pages/companion_page.h"
#include "pages/planning_pages.h"
#include "pages/reminders_view.h"
#include "panels/check_in_notice.h"
#include "panels/floating_settings_view.h"
#include "platform/fake/fake_file_manager.h"
#include "platform/fake/fake_music_player.h"
#include "platform/fake/fake_reminder_notifications.h"
#include "platform/fake/fake_secret_clipboard.h"
#include "reminders/reminders.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <optional>
#include <vector>

using namespace plomvex;
using Dashboard::Page;

namespace {

using bench::postClick;
using bench::processCpuSeconds;
using bench::runFor;

constexpr int kDefaultSeconds = 30;
constexpr int kEvaluationEvery = 2; // seconds, as the program does with a session running
constexpr int kStallProbeMs = 10;
constexpr int kSettleMs = 1000;   // the fade and the page's first updates, before the CPU is measured
constexpr int kGiveUpMs = 120000; // a page that has not answered by then counts as frozen
constexpr int kRevealMs = 2500;   // the window's start-up cover
constexpr int kScrollSteps = 8;   // wheel notches down the page, one at a time
constexpr int kScrollPauseMs = 60; // between notches, as a hand turns the wheel

// Runs the event loop until `done` holds or `ms` pass; whether it holds.
bool runUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    }
    return 0;
}

// Notes the window's repaints: once the chosen page is current, the next repaint is its
// first picture, and the event loop answers when a call posted after it runs.
class FirstPaint : public QObject {
public:
    std::function<bool()> pageShown;
    std::function<void()> answered;
    bool armed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (armed && event->type() == QEvent::UpdateRequest && pageShown()) {
            armed = false;
            QTimer::singleShot(0, this, [this] { answered(); });
        }
        return false;
    }
};

// The page's largest scroll area that can scroll down, when it has one.
QAbstractScrollArea* scrollAreaOf(QWidget* window)
{
    QAbstractScrollArea* largest = nullptr;
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible() || area->verticalScrollBar()->maximum() <= 0)
            continue;
        const auto size = [](const QWidget* widget) { return widget->width() * widget->height(); };
        if (!largest || size(area) > size(largest))
            largest = area;
    }
    return largest;
}

} // namespace

int pagesMode(const QStringList& args)
{
    const int seconds = bench::wholeOption(args, QStringLiteral("--seconds"), kDefaultSeconds, 1);

    bench::RunningTracker running;
    if (!running.error.isEmpty())
        return bench::fail(running.error);
    Tracker& tracker = *running.tracker;

    // The window as the program builds it, with scripted desktop services.
    FakeFileManager fileManager;
    FakeSecretClipboard clipboard;
    FakeMusicPlayer musicPlayer;
    FakeReminderNotifications notifications;
    Reminders reminders(tracker, &notifications);
    DashboardWindow window(tracker);
    installRecordPages(window);
    installPlanningPages(window);
    auto* wallpapers = new HomeWallpapers(tracker, builtInWallpapers(), &tracker);
    window.setHomeView([wallpapers, &musicPlayer](const Dashboard::PageContext& context) -> QWidget* {
        return WorkHome::make(context, *wallpapers, &musicPlayer);
    });
    window.setClockControls(&HomeClockControls::make);
    window.setPageView(Page::settings, [wallpapers](const Dashboard::PageContext& context) -> QWidget* {
        auto* page = new WorkSettingsPage(context.tracker, context.parent);
        page->setFloatingSettings(new FloatingSettingsView(context.tracker, false, page));
        page->setHomeSettings(new HomeSettingsView(context.tracker, *wallpapers, page));
        return page;
    });
    window.setCheckInNotice([](const Dashboard::PageContext& context) -> QWidget* {
        return new CheckInNotice(context.tracker, false, context.parent);
    });
    window.setPageView(Page::reminders, [&reminders](const Dashboard::PageContext& context) -> QWidget* {
        return new RemindersView(context.tracker, reminders, context.parent);
    });
    window.setPageView(Page::activity, [&fileManager](const Dashboard::PageContext& context) -> QWidget* {
        return new ActivityView(context.tracker, fileManager, defaultNativeHostLocations(), context.parent);
    });
    window.setPageView(Page::captures, [&fileManager](const Dashboard::PageContext& context) -> QWidget* {
        CapturesPage::Actions actions;
        actions.reveal = [&fileManager](const QString& path, FileManager::Opened done) {
            fileManager.revealFolder(path, std::move(done));
        };
        return new CapturesPage(context.tracker, std::move(actions), context.parent);
    });
    window.setPageView(Page::companion, [&clipboard](const Dashboard::PageContext& context) -> QWidget* {
        return new DesktopCompanionView(context.tracker, context.tracker.phoneBridge(), clipboard,
                                        desktopFileChoices(), context.parent);
    });
    window.setReduceMotion(false);
    window.show();
    runFor(kRevealMs);
    // What the bench freed after generating and saving the history goes back to the
    // system, so the resident memory is the program's own.
    malloc_trim(0);
    std::printf("start rss_mb=%.1f\n", residentMegabytes());

    // The program's tick: the clock every second, an evaluation every other second.
    int tick = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++tick;
        running.clock.advance(1);
        running.input.setAge(InputEventType::keyDown, tick % 5 == 0 ? 0.5 : 3);
        running.input.addToCounter(0, InputEventType::keyDown, 3);
        tracker.setNow(running.clock.now());
        if (tick % kEvaluationEvery == 0)
            tracker.evaluate(running.clock.now(), false);
    });
    ticker.start(1000);

    // The event loop's stalls while a page comes in: a fine timer's lateness.
    QElapsedTimer sinceProbe;
    double worstStallMs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstStallMs = std::max(worstStallMs, double(sinceProbe.nsecsElapsed()) / 1e6 - kStallProbeMs);
        sinceProbe.restart();
    });

    std::vector<Page> order = Dashboard::navigationUpperPages();
    for (Page page : Dashboard::navigationLowerPages())
        order.push_back(page);
    order.push_back(Page::settings);
    // Home is where the window starts: it is opened last, coming back to it.
    std::erase(order, Page::home);
    order.push_back(Page::home);

    FirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    bool failed = false;
    for (Page page : order) {
        QAbstractButton* target = nullptr;
        if (page == Page::settings) {
            target = window.topBar()->settingsButton();
        } else {
            postClick(window.topBar()->navigationButton());
            if (!runUntil([&] { return window.topBar()->navigationPopover() && window.topBar()->navigationPopover()->isVisible(); }, 5000))
                return bench::fail(QStringLiteral("the navigation did not open"));
            runFor(300); // as a user reads the list
            for (Dashboard::NavigationRow* row : window.topBar()->navigationPopover()->findChildren<Dashboard::NavigationRow*>()) {
                if (row->page() == page)
                    target = row;
            }
            if (!target)
                return bench::fail(QStringLiteral("no navigation row for %1").arg(Dashboard::title(page)));
        }

        std::optional<double> answerMs;
        QElapsedTimer clicked;
        firstPaint.pageShown = [&] { return window.page() == page; };
        firstPaint.answered = [&] { answerMs = double(clicked.nsecsElapsed()) / 1e6; };
        firstPaint.armed = true;
        worstStallMs = 0;
        sinceProbe.start();
        probe.start(kStallProbeMs);
        clicked.start();
        postClick(target);
        if (!runUntil([&] { return answerMs.has_value(); }, kGiveUpMs)) {
            std::printf("page=\"%s\" answer_ms=frozen\n", qPrintable(Dashboard::title(page)));
            return 1;
        }
        runFor(kSettleMs);
        probe.stop();

        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runFor(seconds * 1000);
        const double cpuPercent = 100 * (processCpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9);
        if (window.page() != page) {
            std::fprintf(stderr, "the page %s was left\n", qPrintable(Dashboard::title(page)));
            failed = true;
        }
        // A scroll down the page, a wheel notch at a time: each notch's time to the window's
        // repaint, the median and the slowest.
        std::vector<double> scrollMs;
        if (QAbstractScrollArea* area = scrollAreaOf(&window)) {
            QWidget* viewport = area->viewport();
            for (int notch = 0; notch < kScrollSteps; ++notch) {
                std::optional<double> repainted;
                firstPaint.pageShown = [] { return true; };
                firstPaint.answered = [&] { repainted = double(clicked.nsecsElapsed()) / 1e6; };
                firstPaint.armed = true;
                const QPointF centre = QRectF(viewport->rect()).center();
                const int before = area->verticalScrollBar()->value();
                clicked.start();
                QCoreApplication::postEvent(viewport,
                                            new QWheelEvent(centre, viewport->mapToGlobal(centre), QPoint(),
                                                            QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                                            Qt::NoScrollPhase, false));
                // A notch that moved nothing (the end of the page, or a part of it that
                // takes the wheel itself) is no scroll to time.
                if (!runUntil([&] { return repainted.has_value(); }, 2000)
                    || area->verticalScrollBar()->value() == before) {
                    firstPaint.armed = false;
                    break;
                }
                scrollMs.push_back(*repainted);
                runFor(kScrollPauseMs);
            }
        }
        QByteArray scroll("none");
        if (!scrollMs.empty()) {
            std::sort(scrollMs.begin(), scrollMs.end());
            scroll = QByteArray::number(scrollMs[scrollMs.size() / 2], 'f', 1) + "/"
                + QByteArray::number(scrollMs.back(), 'f', 1);
        }
        std::printf("page=\"%s\" answer_ms=%.1f worst_stall_ms=%.1f cpu_percent=%.2f rss_mb=%.1f "
                    "scroll_median_max_ms=%s\n",
                    qPrintable(Dashboard::title(page)), *answerMs, worstStallMs, cpuPercent, residentMegabytes(),
                    scroll.constData());
        std::fflush(stdout);
    }
    ticker.stop();
    std::printf("sessions=%zu seconds_per_page=%d\n", tracker.data().completed.size(), seconds);
    return failed ? 1 : 0;
}
