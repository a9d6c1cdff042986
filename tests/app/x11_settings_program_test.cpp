#include "program_fixture.h"

#include "app/dashboard_copy.h"

#include "app/main_menu.h"
#include "dashboard/dashboard_window.h"
#include "ui/style_action_button.h"
#include "dashboard/top_bar.h"
#include "engine/tracker.h"
#include "pages/activity_page.h"
#include "platform/fake/fake_file_manager.h"
#include "platform/fake/manual_clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QRegularExpression>

#include <cstdlib>
#include <limits>

// Last: it brings in Xlib, whose macros would clash with names above.
#include "display_text.h"

namespace plomvex {
namespace {

// The dashboard is made taller than it opens, so that the activity page shows down to
// the check-in settings without scrolling.
constexpr int kWindowWidth = DashboardWindow::kWidth;
constexpr int kWindowHeight = 1000;

// The activity page of the real program, reached through the navigation popover with
// clicks placed from a copy of the dashboard laid out in this process at the same size,
// and read back from the screen with OCR.
class X11SettingsProgramTest : public X11DesktopTest {
protected:
    static QString readText(const QRect& area, const QString& picture)
    {
        return test::readDisplayText(area, picture);
    }

    static QRect clientArea(const QString& id) { return xClientArea(id); }

    // The program's dashboard moved to the corner and made taller; its frame.
    static std::optional<QRect> placeDashboard()
    {
        if (!waitUntil([] { return !dashboardWindows().isEmpty(); }, kProgramTimeoutMs))
            return std::nullopt;
        const QString id = dashboardWindows().first();
        xdotool({"windowsize", "--sync", id, QString::number(kWindowWidth), QString::number(kWindowHeight)});
        xdotool({"windowmove", "--sync", id, "0", "0"});
        QRect frame;
        if (!waitUntil([&] {
                frame = clientArea(id);
                return frame.size() == QSize(kWindowWidth, kWindowHeight);
            }, kProgramTimeoutMs))
            return std::nullopt;
        return frame;
    }

    // The copy of the dashboard on a copy of the record, on the activity page.
    void makeCopy(const TrackingData& data)
    {
        copyTracker = localTracker(data);
        copy = std::make_unique<DashboardWindow>(*copyTracker);
        copy->setReduceMotion(true);
        // The program's window carries its menu bar above the pages.
        auto* menu = new MainMenu(copy.get());
        menu->fill(copy->menuBar());
        copy->setPageView(Dashboard::Page::activity, [this](const Dashboard::PageContext& context) -> QWidget* {
            return new ActivityView(context.tracker, files, NativeHostLocations {dir.file("none"), {}, {}}, context.parent);
        });
        copy->resize(kWindowWidth, kWindowHeight);
        copy->show();
        settle();
    }

    static void settle() { test::settleWidgets(); }

    // Where `widget` of the copy sits on the screen, with the program's window at `frame`.
    QPoint onScreen(const QRect& frame, const QWidget* widget, QPoint at) const
    {
        return test::onScreen(*copy, frame, widget, at);
    }

    // Opens the navigation popover and chooses Activity, in the copy and in the program.
    void openActivityPage(const QRect& frame)
    {
        test::openThroughNavigation(*copy, frame, Dashboard::Page::activity, clickAt);
    }

    ActivityView* copyPage() const { return copy->findChild<ActivityView*>(); }

    // Where the copy's filled `button` lies on the program's screen. The copy's layout
    // places it, but the program's Activity card shows its signal rows once the engine has
    // sampled (ten seconds after start without a session), which the copy's does not, and
    // everything below them then lies lower. So the button is looked for down the column
    // through its fill left of its label: the run of its fill colour as tall as the
    // button's, nearest to where the copy puts it; where none shows, the copy's place.
    QPoint filledButtonOnScreen(const QRect& frame, QWidget* button) const
    {
        const QPoint placed = onScreen(frame, button, button->rect().center());
        const QImage look = button->grab().toImage();
        const int inFill = 6;
        const QColor fill = look.pixelColor(inFill, look.height() / 2);
        const auto isFill = [&](const QColor& colour) {
            return std::abs(colour.red() - fill.red()) <= 40 && std::abs(colour.green() - fill.green()) <= 40
                && std::abs(colour.blue() - fill.blue()) <= 40;
        };
        int fillHeight = 0;
        for (int y = 0; y < look.height(); ++y)
            fillHeight += isFill(look.pixelColor(inFill, y)) ? 1 : 0;
        const int x = onScreen(frame, button, QPoint(inFill, 0)).x();
        const QImage column = test::grabDisplay(QRect(x, frame.top(), 1, frame.height()));
        QPoint found = placed;
        int nearest = std::numeric_limits<int>::max();
        int runStart = -1;
        for (int y = 0; y <= column.height(); ++y) {
            const bool inRun = y < column.height() && isFill(column.pixelColor(0, y));
            if (inRun && runStart < 0)
                runStart = y;
            if (!inRun && runStart >= 0) {
                const int centre = frame.top() + (runStart + y) / 2;
                if (std::abs((y - runStart) - fillHeight) <= 4 && std::abs(centre - placed.y()) < nearest) {
                    nearest = std::abs(centre - placed.y());
                    found = QPoint(placed.x(), centre);
                }
                runStart = -1;
            }
        }
        return found;
    }

    std::unique_ptr<Tracker> copyTracker;
    std::unique_ptr<DashboardWindow> copy;
    FakeFileManager files;
};

TrackingData quietRecord()
{
    TrackingData data;
    data.onboarded = true;
    data.presetsInstalled = true;
    data.preferences = AccountabilityPreferences {};
    data.preferences->checkIns = false;
    return data;
}

TEST_F(X11SettingsProgramTest, EnablingForegroundScreenChecksStoresItAndShowsTheScreenReadingStatus)
{
    const TrackingData data = quietRecord();
    writeData(data);
    makeCopy(data);
    std::unique_ptr<QProcess> program = start();
    const std::optional<QRect> frame = placeDashboard();
    ASSERT_TRUE(frame);
    openActivityPage(*frame);

    ActionButton* enable = copyPage()->findChild<ActionButton*>();
    for (ActionButton* button : copyPage()->findChildren<ActionButton*>())
        if (button->text() == QStringLiteral("Enable foreground screen checks"))
            enable = button;
    ASSERT_EQ(enable->text(), QStringLiteral("Enable foreground screen checks"));
    ASSERT_LT(onScreen(*frame, enable, enable->rect().center()).y(), frame->bottom()) << "the button lies below the window";
    QPoint press;
    ASSERT_TRUE(waitUntil([&] {
        // Off the button first, so that it shows its resting fill.
        const QPoint away = frame->topLeft() + QPoint(frame->width() / 2, 4);
        xdotool({"mousemove", QString::number(away.x()), QString::number(away.y())});
        waitUntil([] { return false; }, 200);
        press = filledButtonOnScreen(*frame, enable);
        clickAt(press);
        return waitUntil([&] {
            const std::optional<TrackingData> saved = readData();
            return saved && saved->preferences && saved->preferences->screenChecks == true;
        }, 1500);
    }, kProgramTimeoutMs));
    EXPECT_EQ(readData()->preferences->automaticScreenScope, AutomaticScreenScope::foreground);

    // The screen-reading status comes up in the settings, below the button; with the
    // signal rows shown it lies below the window's edge, and the page is scrolled to it.
    const QRect below(frame->left(), press.y(), frame->width(), frame->bottom() - press.y());
    QString read;
    EXPECT_TRUE(waitUntil([&] {
        read = readText(below, QStringLiteral("program-activity-screen-checks"));
        if (read.contains(QStringLiteral("Screen check results")))
            return true;
        xdotool({"mousemove", QString::number(frame->center().x()), QString::number(frame->center().y()), "click", "5"});
        return false;
    }, kProgramTimeoutMs)) << "read: " << read.toStdString();

    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

// The age of the last key press the activity table shows; none when it shows none.
std::optional<int> typingAge(const QString& read)
{
    static const QRegularExpression age(QStringLiteral("([0-9OoIl]{1,2})\\s?s ago"));
    const QRegularExpressionMatch match = age.match(read);
    if (!match.hasMatch())
        return std::nullopt;
    QString digits = match.captured(1);
    digits.replace(QLatin1Char('O'), QLatin1Char('0')).replace(QLatin1Char('o'), QLatin1Char('0'));
    digits.replace(QLatin1Char('I'), QLatin1Char('1')).replace(QLatin1Char('l'), QLatin1Char('1'));
    return digits.toInt();
}

TEST_F(X11SettingsProgramTest, SignalAgesMoveWhileTypingGoesIntoAnotherWindow)
{
    // Essay, paused by an update a moment ago, goes on at launch: with a session running
    // the engine samples every two seconds.
    TrackingData data = quietRecord();
    essay = test::addItem(data, "Essay", WorkGroup::school);
    Session& last = test::addPausedOnQuit(data, essay, wallNow() - 900, wallNow() - 5);
    const QStringList resume {QStringLiteral("--continue-after-update"), last.id.toString(QUuid::WithoutBraces)};
    writeData(data);
    TrackingData resumed = data; // as the program has it once Essay goes on
    resumed.pausedItemID.reset();
    resumed.pausedReason.reset();
    test::addSession(resumed, essay, wallNow(), std::nullopt);
    makeCopy(resumed);
    std::unique_ptr<QProcess> program = start(resume);
    ASSERT_TRUE(waitUntil([&] { return listening() && essayRuns(); }, kProgramTimeoutMs));
    // A resumed session keeps the dashboard closed; launching again brings it up.
    std::unique_ptr<QProcess> again = start();
    EXPECT_TRUE(finishes(*again));
    const std::optional<QRect> frame = placeDashboard();
    ASSERT_TRUE(frame);
    openActivityPage(*frame);

    // Another program's window in front, beside the dashboard, takes the typing.
    QProcess notes;
    notes.start(QStringLiteral("xmessage"), {"-geometry", "+1200+80", "-title", "Notes", "typing goes here"});
    ASSERT_TRUE(notes.waitForStarted(kProgramTimeoutMs));
    QString notesID;
    ASSERT_TRUE(waitUntil([&] {
        notesID = toolOutput(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Notes$"}).section('\n', 0, 0);
        return !notesID.isEmpty();
    }, kProgramTimeoutMs));
    xdotool({"windowactivate", "--sync", notesID});

    // The table's first rows: the heading, the front app, the previous work app, the typing.
    const ActivityDetails* details = copyPage()->details();
    const QRect rows(onScreen(*frame, details, QPoint(0, 0)), QSize(details->width(), 150));
    std::optional<int> first;
    QString read;
    ASSERT_TRUE(waitUntil([&] {
        xdotool({"type", "--delay", "40", "notes"});
        read = readText(rows, QStringLiteral("program-activity-typing"));
        first = typingAge(read);
        return first && *first <= 3;
    }, kProgramTimeoutMs)) << "read: " << read.toStdString();

    // Without typing the age grows ...
    std::optional<int> later;
    EXPECT_TRUE(waitUntil([&] {
        read = readText(rows, QStringLiteral("program-activity-typing-later"));
        later = typingAge(read);
        return later && *later >= *first + 4;
    }, kProgramTimeoutMs)) << "read: " << read.toStdString();

    // ... and typing brings it back down.
    std::optional<int> again_;
    EXPECT_TRUE(waitUntil([&] {
        xdotool({"type", "--delay", "40", "more"});
        read = readText(rows, QStringLiteral("program-activity-typing-again"));
        again_ = typingAge(read);
        return again_ && later && *again_ < *later;
    }, kProgramTimeoutMs)) << "read: " << read.toStdString();

    notes.kill();
    notes.waitForFinished();
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

} // namespace
} // namespace plomvex
