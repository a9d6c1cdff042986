#include "dashboard/dashboard_window.h"
#include "dashboard/record_pages.h"
#include "dashboard/session_log_page.h"
#include "dashboard/top_bar.h"
#include "engine/data_file.h"
#include "engine/tracker_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace plomvex {
namespace {

using Dashboard::Page;

constexpr int kYears = 5;
constexpr int kSessionsPerDay = 12; // about 15,600 over five years of weekdays
constexpr int kAnswerBoundMs = 1000;
// Past this the event loop is stuck for good: the program is ended with the failure
// instead of waiting for minutes while its memory grows.
constexpr int kGiveUpMs = 15000;

// A click posted as the window system delivers it: handled when the event loop gets to it.
void postClick(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// Ends the test program when the event loop has not come back in time.
class Watchdog {
public:
    explicit Watchdog(int ms)
        : thread_([this, ms] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return finished_; })) {
                  std::fprintf(stderr, "the event loop did not answer within %d ms\n", ms);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

class LongHistoryWindowTest : public test::TrackerTest {
protected:
    void SetUp() override
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.file("settings"));
        TrackingData data;
        for (const char* name : {"Essay", "Thesis", "Reading", "Lab report"})
            data.items.push_back(test::item(QString::fromLatin1(name)));
        // Weekday sessions back from the start of the clock, each with evidence.
        const Date today = kStart - std::fmod(kStart, 86400.0);
        for (int day = kYears * 365; day > 0; --day) {
            if (day % 7 >= 5)
                continue;
            for (int i = 0; i < kSessionsPerDay; ++i) {
                const Date start = today - day * 86400.0 + 8 * test::kHour + i * 40 * test::kMinute;
                const WorkItem& item = data.items[std::size_t(i) % data.items.size()];
                data.completed.push_back(test::makeSession(item, start, start + 30 * test::kMinute,
                                                           {test::confirmedSpan(start, start + 10 * test::kMinute),
                                                            test::inferredSpan(start + 10 * test::kMinute,
                                                                               start + 20 * test::kMinute)}));
            }
        }
        ASSERT_GE(data.completed.size(), 15000u);
        ASSERT_TRUE(saveTrackingData(data, dataFile));
        tracker = makeTracker();
        ASSERT_FALSE(tracker->readFailed());
        tracker->startWork(tracker->data().items.front().id, clock.now(), false);
        ASSERT_TRUE(tracker->data().active);
    }

    std::unique_ptr<Tracker> tracker;
};

TEST_F(LongHistoryWindowTest, SessionLogOpensThroughTheNavigationWithMotionAndTheWindowKeepsAnswering)
{
    DashboardWindow window(*tracker);
    installRecordPages(window);
    window.setReduceMotion(false);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
    QApplication::processEvents();

    QApplication::sendPostedEvents();
    postClick(window.topBar()->navigationButton());
    ASSERT_TRUE(test::waitUntil([&] { return window.topBar()->navigationPopover() != nullptr; }));
    Dashboard::NavigationRow* sessions = nullptr;
    for (Dashboard::NavigationRow* row : window.topBar()->navigationPopover()->findChildren<Dashboard::NavigationRow*>()) {
        if (row->page() == Page::sessions)
            sessions = row;
    }
    ASSERT_NE(sessions, nullptr);

    // How long the event loop goes without answering, from the click until the page has
    // faded in and settled: a fine timer's largest gap.
    QElapsedTimer sinceClick;
    QElapsedTimer sinceTick;
    qint64 worstGapMs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstGapMs = std::max(worstGapMs, sinceTick.elapsed());
        sinceTick.restart();
    });
    {
        Watchdog watchdog(kGiveUpMs);
        sinceClick.start();
        sinceTick.start();
        probe.start(10);
        postClick(sessions);
        // The fade takes a fifth of a second; the page is looked at for a while after.
        ASSERT_TRUE(test::waitUntil([&] { return sinceClick.elapsed() > 1500; }, kGiveUpMs));
        probe.stop();
    }
    EXPECT_EQ(window.page(), Page::sessions);
    auto* page = qobject_cast<SessionLogPage*>(window.pageView());
    ASSERT_NE(page, nullptr);
    QListView* list = page->list();
    EXPECT_TRUE(list->isVisible());
    EXPECT_LT(worstGapMs, kAnswerBoundMs);
    // The rows scroll in the list's own viewport, not in the window's page area, and the
    // fade has left nothing over the page.
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(list->height(), window.height());
    EXPECT_FALSE(window.scrollIndicator()->isVisible());
    EXPECT_EQ(page->graphicsEffect(), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("pageFade")), nullptr);
}

} // namespace
} // namespace plomvex
