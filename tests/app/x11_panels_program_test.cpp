#include "program_fixture.h"

#include "checks/camera/capture_library.h"
#include "engine/tracker.h"
#include "panels/check_in_panel.h"
#include "panels/panel_window.h"
#include "panels/pet_controls.h"
#include "ui/clock_ring.h"
#include "panels/status_clock.h"
#include "panels/task_prompt.h"
#include "platform/fake/manual_clock.h"
#include "ui/style_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "app/display_text.h" // last: Xlib defines macros

namespace plomvex {
namespace {

// The program's panels on the test display, driven as a user would with xdotool, under
// a window manager (openbox, started for these tests when none runs) so that the
// window-manager state of the panels is real.
class X11PanelsProgramTest : public X11DesktopTest {
protected:
    // Set up, without the preset items (the panels' layout is found on this record), and
    // without check-ins: the pointer moves of the tests would answer them.
    static TrackingData quietRecord()
    {
        TrackingData data;
        data.onboarded = true;
        data.presetsInstalled = true;
        data.preferences = AccountabilityPreferences {};
        data.preferences->checkIns = false;
        return data;
    }

    // Essay (School) paused by an update a moment ago, so that it goes on at launch with
    // `--continue-after-update`; the arguments that continue it.
    QStringList continueEssay(TrackingData& data)
    {
        essay = test::addItem(data, "Essay", WorkGroup::school);
        Session& last = test::addPausedOnQuit(data, essay, wallNow() - 900, wallNow() - 5);
        return {QStringLiteral("--continue-after-update"), last.id.toString(QUuid::WithoutBraces)};
    }

    // The record as it is once Essay runs again.
    static TrackingData essayContinued(TrackingData data, const WorkItem& item)
    {
        data.pausedItemID.reset();
        data.pausedReason.reset();
        test::addSession(data, item, wallNow(), std::nullopt);
        return data;
    }

    // A window of another program in front, named `title`; with `wmClass` its class hint
    // says what kind of program it is.
    std::optional<QString> startFrontWindow(QProcess& front, const QString& title, const QString& wmClass = {})
    {
        front.start(QStringLiteral("xmessage"), {"-geometry", "+40+40", "-title", title, "in front"});
        if (!front.waitForStarted(kProgramTimeoutMs))
            return std::nullopt;
        std::optional<QString> id;
        if (!waitUntil([&] { return (id = window(title)).has_value(); }, kProgramTimeoutMs))
            return std::nullopt;
        if (!wmClass.isEmpty() && !xdotool({"set_window", "--class", wmClass, *id}))
            return std::nullopt;
        return id;
    }

    // Essay runs, and the last answer about `browser` was Report. Writes the record and
    // gives the arguments that continue Essay, and a Tracker here on the same record asked
    // the question the program will ask, to find where the prompt draws its controls.
    struct BrowserQuestion {
        QStringList arguments;
        WorkItem report;
        std::unique_ptr<Tracker> local;
    };
    BrowserQuestion writeBrowserQuestion(const QString& browser)
    {
        TrackingData data = quietRecord();
        BrowserQuestion asked;
        asked.arguments = continueEssay(data);
        asked.report = test::addItem(data, "Report", WorkGroup::quarnel);
        data.contextAnswers = QMap<QString, QUuid> {{browser, asked.report.id}};
        writeData(data);
        const TrackingData running = essayContinued(data, essay);
        asked.local = localTracker(running);
        asked.local->askAboutScreenContent(asked.report.id, running.active->id, browser, QStringLiteral("Browser"));
        return asked;
    }

    // The task prompt, once it comes for the browser in `frontFrame`: someone reading
    // scrolls it now and then (moving the pointer alone is no use). None in two minutes.
    std::optional<QString> promptWhileReading(const QRect& frontFrame)
    {
        std::optional<QString> panel;
        QElapsedTimer sinceScroll;
        sinceScroll.start();
        constexpr int kFrontTimeAndTicksMs = 120000;
        waitUntil([&] {
            if (sinceScroll.elapsed() > 5000) {
                const QPoint on = frontFrame.topLeft() + QPoint(8, 8);
                xdotool({"mousemove", QString::number(on.x()), QString::number(on.y()), "click", "5"});
                sinceScroll.restart();
            }
            return (panel = window(QStringLiteral("PLOMVEX task confirmation"))).has_value();
        }, kFrontTimeAndTicksMs, test::kSlowPollMs);
        return panel;
    }

    // The program with Essay running and the desktop clock on, without quotes.
    std::unique_ptr<QProcess> startWithDesktopClock()
    {
        TrackingData data = quietRecord();
        data.desktopClockEnabled = true;
        data.desktopClockQuotes = false;
        const QStringList arguments = continueEssay(data);
        writeData(data);
        auto program = start(arguments);
        waitUntil([&] { return essayRuns(); }, kProgramTimeoutMs);
        return program;
    }

    // The control's centre once the layouts have settled.
    static QPoint centreIn(QWidget& root, const QWidget* control)
    {
        for (int pass = 0; pass < 3; ++pass) {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        return control->mapTo(&root, control->rect().center());
    }

    // The centre of the button labelled `text` inside `view` shown at `size`.
    static std::optional<QPoint> buttonCentre(QWidget& view, const QSize& size, const QString& text)
    {
        view.resize(size);
        view.show();
        QApplication::processEvents();
        QPushButton* button = child<QPushButton>(view, text);
        if (!button)
            return std::nullopt;
        return centreIn(view, button);
    }

    template <typename Widget>
    static Widget* child(QWidget& root, const QString& text)
    {
        for (Widget* candidate : root.findChildren<Widget*>()) {
            if (candidate->text() == text && candidate->isVisibleTo(&root))
                return candidate;
        }
        return nullptr;
    }

};

TEST_F(X11PanelsProgramTest, TheHotKeyOpensTheClockWhereTypingNamesAndStartsSchoolWork)
{
    TrackingData data = quietRecord();
    test::addItem(data, "Report", WorkGroup::quarnel);
    writeData(data);

    // Where the School tab and the new-item button are inside the panel.
    std::unique_ptr<Tracker> tracker = localTracker(data);
    StatusClockView view(*tracker, {});
    view.resize(352, 430);
    view.show();
    QApplication::processEvents();
    QPushButton* schoolTab = child<QPushButton>(view, QStringLiteral("School"));
    ASSERT_TRUE(schoolTab);
    const QPoint schoolOffset = centreIn(view, schoolTab);
    view.chooseGroup(WorkGroup::school);
    QApplication::processEvents();
    QPushButton* newItem = child<QPushButton>(view, QStringLiteral("New School item…"));
    ASSERT_TRUE(newItem);
    const QPoint newItemOffset = centreIn(view, newItem);

    auto program = start();
    ASSERT_TRUE(waitUntil([] { return !dashboardWindows().isEmpty(); }, kProgramTimeoutMs));
    ASSERT_TRUE(xdotool({"mousemove", "700", "500"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+w"}));
    std::optional<QString> clock;
    ASSERT_TRUE(waitUntil([&] { return (clock = window(QStringLiteral("PLOMVEX Clock"))).has_value(); }, kProgramTimeoutMs));

    // Without a tray icon there is nothing to hang under: the clock takes the screen's top
    // right corner, 8 pt in (the floating clock is not shown here), wherever the pointer is.
    const QRect frame = geometry(*clock);
    EXPECT_NEAR(frame.x(), 1920 - 352 - 8, 1);
    EXPECT_NEAR(frame.y(), 8, 1);
    EXPECT_EQ(frame.size(), QSize(352, 430));
    const QString state = run(QStringLiteral("xprop"), {"-id", *clock, "_NET_WM_STATE", "_NET_WM_DESKTOP"});
    for (const char* atom : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(state.contains(QLatin1String(atom))) << atom << " in " << state.toStdString();
    // On every workspace: some window managers say so with the state, others with the desktop.
    EXPECT_TRUE(state.contains(QLatin1String("_NET_WM_STATE_STICKY"))
                || state.contains(QLatin1String("_NET_WM_DESKTOP(CARDINAL) = 4294967295")))
        << state.toStdString();

    ASSERT_TRUE(clickAt(frame.topLeft() + schoolOffset));
    ASSERT_TRUE(clickAt(frame.topLeft() + newItemOffset));
    waitUntil([&] { return run(QStringLiteral("xdotool"), {"getwindowfocus"}).trimmed() == *clock; }, 3000);
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "Lab notes"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    const auto labNotesRuns = [&] {
        const std::optional<TrackingData> saved = readData();
        if (!saved || !saved->active)
            return false;
        for (const WorkItem& item : saved->items) {
            if (item.name == "Lab notes")
                return item.group == WorkGroup::school && saved->active->itemID == item.id;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(labNotesRuns, kProgramTimeoutMs));
    EXPECT_TRUE(window(QStringLiteral("PLOMVEX Clock"))) << "still open after Return";

    // A click in another program's window closes it.
    QProcess other;
    const std::optional<QString> otherWindow = startFrontWindow(other, QStringLiteral("otherprogram"));
    ASSERT_TRUE(otherWindow);
    ASSERT_TRUE(clickAt(geometry(*otherWindow).center()));
    EXPECT_TRUE(waitUntil([&] { return !window(QStringLiteral("PLOMVEX Clock")); }, kProgramTimeoutMs));
    other.kill();
    other.waitForFinished(kProgramTimeoutMs);

    // Opened again and clicked into, Escape closes it.
    ASSERT_TRUE(xdotool({"mousemove", "700", "500"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+w"}));
    ASSERT_TRUE(waitUntil([&] { return (clock = window(QStringLiteral("PLOMVEX Clock"))).has_value(); }, kProgramTimeoutMs));
    ASSERT_TRUE(clickAt(geometry(*clock).topLeft() + QPoint(120, 30)));
    waitUntil([&] { return run(QStringLiteral("xdotool"), {"getwindowfocus"}).trimmed() == *clock; }, 3000);
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(waitUntil([&] { return !window(QStringLiteral("PLOMVEX Clock")); }, kProgramTimeoutMs));

    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

// Another program in front: the hot key's clock takes the keyboard, so Tab moves in the
// clock and Escape closes it, and the keyboard goes back to the program in front.
TEST_F(X11PanelsProgramTest, TheHotKeysClockTakesTheKeyboardAndEscapeGivesItBack)
{
    writeData(quietRecord());
    auto program = start();
    ASSERT_TRUE(waitUntil([] { return !dashboardWindows().isEmpty(); }, kProgramTimeoutMs));
    // A window that takes the keyboard (xmessage asks for none unless told to).
    QProcess other;
    other.start(QStringLiteral("xmessage"),
                {"-xrm", "*input: true", "-geometry", "+40+40", "-title", "otherprogram", "in front"});
    ASSERT_TRUE(other.waitForStarted(kProgramTimeoutMs));
    std::optional<QString> front;
    ASSERT_TRUE(waitUntil([&] { return (front = window(QStringLiteral("otherprogram"))).has_value(); },
                          kProgramTimeoutMs));
    const auto active = [] { return run(QStringLiteral("xdotool"), {"getactivewindow"}).trimmed(); };
    xdotool({"windowactivate", "--sync", *front});
    ASSERT_TRUE(waitUntil([&] { return active() == *front; }, kProgramTimeoutMs)) << active().toStdString();

    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+w"}));
        std::optional<QString> clock;
        ASSERT_TRUE(waitUntil([&] { return (clock = window(QStringLiteral("PLOMVEX Clock"))).has_value(); },
                              kProgramTimeoutMs));
        EXPECT_TRUE(waitUntil([&] { return active() == *clock; }, kProgramTimeoutMs)) << "the clock has the keyboard";
        ASSERT_TRUE(xdotool({"key", "Tab"}));
        ASSERT_TRUE(xdotool({"key", "Tab"}));
        EXPECT_EQ(active(), *clock) << "Tab stays in the clock";
        ASSERT_TRUE(xdotool({"key", "Escape"}));
        EXPECT_TRUE(waitUntil([&] { return !window(QStringLiteral("PLOMVEX Clock")); }, kProgramTimeoutMs));
        EXPECT_TRUE(waitUntil([&] { return active() == *front; }, kProgramTimeoutMs)) << "given back";
    }
    other.kill();
    other.waitForFinished(kProgramTimeoutMs);
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

TEST_F(X11PanelsProgramTest, ACheckInAfterAMinuteIdleShowsCentredAndKeepTrackingAnswersIt)
{
    // Essay was paused by an update a moment ago and goes on at launch; nothing touches
    // the input, so after the shortest idle limit (one minute) a check-in comes.
    TrackingData data = quietRecord();
    data.preferences->checkIns = true;
    data.preferences->idleMinutes = 1;
    data.preferences->replySeconds = 180;
    const QStringList arguments = continueEssay(data);
    writeData(data);

    // Where "Keep tracking" is inside the panel, for the check-in of this record.
    TrackingData pending = essayContinued(data, essay);
    pending.checkIn = WorkCheckIn {wallNow(), wallNow() + 180, std::nullopt, std::nullopt};
    std::unique_ptr<Tracker> tracker = localTracker(pending);
    CenteredCheckIn content(*tracker);
    const std::optional<QPoint> keepOffset = buttonCentre(content, {428, 174}, QStringLiteral("Keep tracking"));
    ASSERT_TRUE(keepOffset);

    // Inactivity is judged while some application is in front; the window manager puts
    // this one there without any input.
    QProcess front;
    ASSERT_TRUE(startFrontWindow(front, QStringLiteral("frontprogram")));

    auto program = start(arguments);
    ASSERT_TRUE(waitUntil([&] { return essayRuns(); }, kProgramTimeoutMs));
    std::optional<QString> panel;
    constexpr int kIdleLimitAndTicksMs = 90000;
    ASSERT_TRUE(waitUntil([&] { return (panel = window(QStringLiteral("PLOMVEX inactivity check"))).has_value(); },
                          kIdleLimitAndTicksMs, test::kSlowPollMs));
    EXPECT_TRUE(readData()->checkIn);
    const QRect frame = geometry(*panel);
    EXPECT_EQ(frame, QRect(960 - 214, 540 - 87, 428, 174)) << "centred on the 1920 x 1080 screen";

    ASSERT_TRUE(clickAt(frame.topLeft() + *keepOffset));
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<TrackingData> saved = readData();
        return saved && !saved->checkIn && saved->active;
    }, kProgramTimeoutMs));
    EXPECT_TRUE(waitUntil([&] { return !window(QStringLiteral("PLOMVEX inactivity check")); }, kProgramTimeoutMs));

    front.kill();
    front.waitForFinished(kProgramTimeoutMs);
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

TEST_F(X11PanelsProgramTest, AnUnansweredCheckInTakesOneCameraFrameAndKeepsItsThumbnail)
{
    // With the camera asked after missed check-ins, the follow-up 15 s after the check-in's
    // cutoff reads one frame (pictures stand in for the device) and keeps its thumbnail.
    QImage picture(640, 480, QImage::Format_RGB888);
    picture.fill(QColor(70, 62, 56));
    ASSERT_TRUE(picture.save(dir.file("desk00.png")));
    TrackingData data = quietRecord();
    data.preferences->checkIns = true;
    data.preferences->idleMinutes = 1;
    data.preferences->replySeconds = 180;
    data.preferences->inactivityCamera = true;
    data.preferences->saveCameraSamples = true;
    const QStringList arguments = continueEssay(data);
    writeData(data);

    QProcess front;
    ASSERT_TRUE(startFrontWindow(front, QStringLiteral("frontprogram")));
    qputenv("PLOMVEX_CAMERA_IMAGES", dir.file("desk%02d.png").toLocal8Bit());
    auto program = start(arguments);
    qunsetenv("PLOMVEX_CAMERA_IMAGES");
    ASSERT_TRUE(waitUntil([&] { return essayRuns(); }, kProgramTimeoutMs));

    const CaptureLibrary library = CaptureLibrary::besideDataFile(dataFile);
    const auto stored = [&] {
        Outcome<std::vector<CaptureFile>> listed = library.list(10);
        return listed ? std::move(listed).value() : std::vector<CaptureFile> {};
    };
    constexpr int kIdleLimitFollowUpAndTicksMs = 110000;
    ASSERT_TRUE(waitUntil([&] { return !stored().empty(); }, kIdleLimitFollowUpAndTicksMs, test::kSlowPollMs));
    const std::optional<TrackingData> saved = readData();
    ASSERT_TRUE(saved && saved->checkIn);
    EXPECT_TRUE(saved->checkIn->followUpStarted) << "the frame belongs to the check-in's follow-up";
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().front().kind, CaptureKind::camera);

    front.kill();
    front.waitForFinished(kProgramTimeoutMs);
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

TEST_F(X11PanelsProgramTest, ABrowserInFrontWithInputRaisesThePromptAndItsYesSwitchesToTheRememberedItem)
{
    // Essay runs while a browser is in front and used; the last answer about that browser
    // was Report, so after 75 s in front the prompt offers Report.
    const QString browser = QStringLiteral("plomvextestbrowser");
    BrowserQuestion asked = writeBrowserQuestion(browser);
    const QStringList& arguments = asked.arguments;
    const WorkItem& report = asked.report;
    ASSERT_TRUE(asked.local->contextQuestion());

    // Where "Yes" is inside the prompt's first stage, for the same question.
    TaskPromptView prompt(*asked.local, {});
    const std::optional<QPoint> yesOffset = buttonCentre(prompt, {356, 143}, QStringLiteral("Yes"));
    ASSERT_TRUE(yesOffset);

    QProcess front;
    const std::optional<QString> frontWindow = startFrontWindow(front, QStringLiteral("frontbrowser"), browser);
    ASSERT_TRUE(frontWindow);
    const QRect frontFrame = geometry(*frontWindow);

    auto program = start(arguments);
    ASSERT_TRUE(waitUntil([&] { return essayRuns(); }, kProgramTimeoutMs));

    const std::optional<QString> panel = promptWhileReading(frontFrame);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(readData()->active && readData()->active->itemID == essay.id) << "asking changes nothing";
    const QRect frame = geometry(*panel);
    EXPECT_EQ(frame.size(), QSize(356, 143));
    EXPECT_NEAR(frame.x() + 178, 960, 1) << "centred on the 1920 x 1080 screen";
    EXPECT_NEAR(frame.y() + 71.5, 540, 1);

    ASSERT_TRUE(clickAt(frame.topLeft() + *yesOffset));
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<TrackingData> saved = readData();
        return saved && saved->active && saved->active->itemID == report.id;
    }, kProgramTimeoutMs));
    EXPECT_TRUE(waitUntil([&] { return !window(QStringLiteral("PLOMVEX task confirmation")); }, kProgramTimeoutMs));

    front.kill();
    front.waitForFinished(kProgramTimeoutMs);
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

// The desktop clock floats over other windows ignoring the mouse: a click anywhere in its
// rectangle, beside or under its glass, reaches the window below. Nothing of it (no
// window-manager frame either) takes the click.
TEST_F(X11PanelsProgramTest, AClickOnTheDesktopClockReachesTheWindowBelow)
{
    TrackingData data = quietRecord();
    data.desktopClockEnabled = true;
    data.desktopClockQuotes = false;
    const QStringList arguments = continueEssay(data);
    writeData(data);

    // A window of another program under the whole top of the screen, which reports its clicks.
    QProcess below;
    below.start(QStringLiteral("xev"), {"-name", "Below the clock", "-geometry", "1920x520+0+0", "-event", "button"});
    ASSERT_TRUE(below.waitForStarted(kProgramTimeoutMs));
    std::optional<QString> belowId;
    ASSERT_TRUE(waitUntil([&] { return (belowId = window(QStringLiteral("Below the clock"))).has_value(); },
                          kProgramTimeoutMs));

    auto program = start(arguments);
    ASSERT_TRUE(waitUntil([&] { return essayRuns(); }, kProgramTimeoutMs));
    std::optional<QString> clock;
    ASSERT_TRUE(waitUntil([&] { return (clock = window(QStringLiteral("PLOMVEX desktop clock"))).has_value(); },
                          kProgramTimeoutMs));
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", *belowId}));
    const QRect frame = geometry(*clock);
    ASSERT_EQ(frame.size(), QSize(344, 205));

    struct Case {
        const char* name;
        QPoint offset;
    };
    const Case cases[] = {
        {"beside the time", QPoint(20, 60)},
        {"under the time", QPoint(172, 150)},
        {"on the time", QPoint(172, 47)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint point = frame.topLeft() + c.offset;
        ASSERT_TRUE(xClientArea(*belowId).contains(point));
        below.readAllStandardOutput();
        ASSERT_TRUE(clickAt(point));
        QByteArray heard;
        EXPECT_TRUE(waitUntil([&] {
            below.waitForReadyRead(50);
            heard += below.readAllStandardOutput();
            return heard.contains("ButtonRelease");
        }, kProgramTimeoutMs));
    }

    below.kill();
    below.waitForFinished(kProgramTimeoutMs);
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

// Without a compositor the prompt's second stage, the switch circle, has no background of
// its own: around its drawing the desktop below shows unchanged, with no dark box, and
// its antialiased edges keep their own colours.
TEST_F(X11PanelsProgramTest, WithoutACompositorThePromptsCircleLeavesTheDesktopAroundItsDrawingUnchanged)
{
    ASSERT_FALSE(test::compositorRuns());
    const QColor desktop(0xdd, 0xe6, 0xee);
    ASSERT_TRUE(test::paintDesktop(desktop));
    const QString browser = QStringLiteral("plomvextestbrowser");
    BrowserQuestion asked = writeBrowserQuestion(browser);
    ASSERT_TRUE(asked.local->contextQuestion());

    // Where "No" is in the first stage, and what the circle draws, for the same question.
    TaskPromptView prompt(*asked.local, {});
    // As drawn in a window cut to its drawing.
    setSolidGlass(&prompt, true);
    const std::optional<QPoint> noOffset = buttonCentre(prompt, {356, 143}, QStringLiteral("No"));
    ASSERT_TRUE(noOffset);
    prompt.setStage(PromptStage::circle);
    prompt.resize(550, 281);
    ASSERT_TRUE(waitUntil([&] { return prompt.quickSwitch()->ring()->ring()->revealed(); }, kProgramTimeoutMs));
    centreIn(prompt, prompt.quickSwitch());
    QImage drawing(550, 281, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    // Its drawing alone, without the background of the window it is shown in here.
    prompt.render(&drawing, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRegion painted = paintedShape(drawing);
    ASSERT_FALSE(painted.isEmpty());

    QProcess front;
    const std::optional<QString> frontWindow = startFrontWindow(front, QStringLiteral("frontbrowser"), browser);
    ASSERT_TRUE(frontWindow);
    const QRect frontFrame = geometry(*frontWindow);
    auto program = start(asked.arguments);
    ASSERT_TRUE(waitUntil([&] { return essayRuns(); }, kProgramTimeoutMs));
    const std::optional<QString> panel = promptWhileReading(frontFrame);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(clickAt(geometry(*panel).topLeft() + *noOffset));
    QRect frame;
    ASSERT_TRUE(waitUntil([&] { return (frame = geometry(*panel)).size() == QSize(550, 281); }, kProgramTimeoutMs));
    QThread::msleep(500);
    const QImage shot = test::grabDisplay(frame);
    test::saveScreen(QStringLiteral("prompt-circle-without-compositor"));
    ASSERT_FALSE(shot.isNull());
    // The browser's window (with its window manager's frame) may lie under the corner.
    const QRegion others = xClientArea(*frontWindow).adjusted(-30, -30, 30, 30);
    EXPECT_EQ(test::changedOutside(shot, frame, painted, desktop, others), 0)
        << "pixels around the circle's drawing are not the desktop's";
    EXPECT_GT(test::changedOutside(shot, frame, QRegion(), desktop, others), 1000) << "the circle itself shows";
    EXPECT_EQ(test::darkFringe(shot, frame, painted, drawing, desktop, others), 0)
        << "the circle's edges show its own colours, not a blend with a dark window";

    front.kill();
    front.waitForFinished(kProgramTimeoutMs);
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

// With a compositor the desktop clock is a window the window manager stacks, under the
// user's windows on every workspace: a window opened over it covers it.
TEST_F(X11PanelsProgramTest, WithACompositorTheDesktopClockIsAManagedWindowBelowTheOthers)
{
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted(kProgramTimeoutMs)) << "needs xcompmgr";
    ASSERT_TRUE(waitUntil([] { return test::compositorRuns(); }, kProgramTimeoutMs));
    auto program = startWithDesktopClock();
    ASSERT_TRUE(essayRuns());
    std::optional<QString> clock;
    ASSERT_TRUE(waitUntil([&] { return (clock = window(QStringLiteral("PLOMVEX desktop clock"))).has_value(); },
                          kProgramTimeoutMs));
    EXPECT_TRUE(run(QStringLiteral("xwininfo"), {"-id", *clock}).contains(QLatin1String("Override Redirect State: no")))
        << "the window manager manages it";
    const QString state = run(QStringLiteral("xprop"), {"-id", *clock, "_NET_WM_STATE"});
    for (const char* atom : {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(state.contains(QLatin1String(atom))) << atom << " in " << state.toStdString();
    EXPECT_FALSE(state.contains(QLatin1String("_NET_WM_STATE_ABOVE"))) << state.toStdString();

    // A window of another program over the clock's place stacks above it.
    const QRect frame = geometry(*clock);
    QProcess over;
    over.start(QStringLiteral("xmessage"), {"-geometry", QStringLiteral("400x260+%1+%2").arg(frame.x()).arg(frame.y()),
                                            "-title", "overtheclock", "over"});
    ASSERT_TRUE(over.waitForStarted(kProgramTimeoutMs));
    std::optional<QString> overId;
    ASSERT_TRUE(waitUntil([&] { return (overId = window(QStringLiteral("overtheclock"))).has_value(); }, kProgramTimeoutMs));
    const auto stackedBelow = [&] {
        // Bottom to top, in hex ids; the clock's decimal id from xdotool, compared as numbers.
        const QString stacking = run(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
        QList<qulonglong> order;
        static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        for (const QRegularExpressionMatch& id : hex.globalMatch(stacking))
            order.append(id.captured().toULongLong(nullptr, 16));
        const qsizetype clockAt = order.indexOf(clock->toULongLong());
        const qsizetype overAt = order.indexOf(overId->toULongLong());
        return clockAt >= 0 && overAt >= 0 && clockAt < overAt;
    };
    EXPECT_TRUE(waitUntil(stackedBelow, kProgramTimeoutMs));
    // Shown again after a pause, it is not raised over the other window.
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", *overId}));
    EXPECT_TRUE(stackedBelow());

    over.kill();
    over.waitForFinished(kProgramTimeoutMs);
    program->terminate();
    EXPECT_TRUE(finishes(*program));
    compositor.terminate();
    compositor.waitForFinished(kProgramTimeoutMs);
}

// Asks the window manager to show `id` full screen, as a video player does.
bool showFullScreen(const QString& id)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = ::Window(id.toULongLong());
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 1; // from an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XCloseDisplay(display);
    return true;
}

// A compositing manager that starts and stops while the panels show (a compositor that
// crashes, a desktop's compositing switch, a login that starts it after the program) turns
// every shown panel into the other mode at once: blended with a 32-bit window and, for the
// desktop clock, managed below the others, so a full-screen window covers it; else cut to
// what it paints, with no dark box round the glass and no dark corners.
TEST_F(X11PanelsProgramTest, ShownPanelsFollowACompositorStartedAndStoppedThreeTimes)
{
    ASSERT_FALSE(test::compositorRuns());
    const QColor light(0xdd, 0xe6, 0xee);
    ASSERT_TRUE(test::paintDesktop(light));
    auto program = startWithDesktopClock();
    ASSERT_TRUE(essayRuns());

    const QString clockTitle = QStringLiteral("PLOMVEX desktop clock");
    const QString timerTitle = QStringLiteral("PLOMVEX companion");
    // The time block's glass, 232 x 94 at the top centre of the clock's 344 x 205.
    const QRect timeBlock(56, 0, 232, 94);
    // Each panel's window is made again in the other mode: found anew by its title.
    const auto mode = [](const QString& id) {
        const QString info = run(QStringLiteral("xwininfo"), {"-id", id});
        return QStringLiteral("%1 %2")
            .arg(info.contains(QLatin1String("Depth: 32")) ? "32-bit" : "opaque",
                 info.contains(QLatin1String("Override Redirect State: yes")) ? "unmanaged" : "managed");
    };
    // What is wrong with the panels on screen for the mode; empty when nothing is. The
    // desktop's colour is read beside them: xcompmgr paints its own grey background.
    const auto wrongOnScreen = [&](bool compositor) -> QString {
        const QImage beside = test::grabDisplay(QRect(20, 540, 1, 1));
        if (beside.isNull())
            return QStringLiteral("the display could not be read");
        const QColor desktop(beside.pixel(0, 0));
        const std::optional<QString> clock = window(clockTitle);
        const std::optional<QString> timer = window(timerTitle);
        if (!clock || !timer)
            return QStringLiteral("a panel is not shown");
        const QString clockMode = mode(*clock);
        const QString timerMode = mode(*timer);
        if (clockMode != (compositor ? "32-bit managed" : "opaque unmanaged"))
            return QStringLiteral("the desktop clock's window is ") + clockMode;
        if (!timerMode.startsWith(compositor ? "32-bit" : "opaque"))
            return QStringLiteral("the glass timer's window is ") + timerMode;
        const QRect clockFrame = xClientArea(*clock);
        const QRect timerFrame = xClientArea(*timer);
        if (clockFrame.size() != QSize(344, 205) || timerFrame.size() != QSize(248, 62))
            return QStringLiteral("a panel is not at its size");
        const QImage clockShot = test::grabDisplay(clockFrame);
        const QImage timerShot = test::grabDisplay(timerFrame);
        if (clockShot.isNull() || timerShot.isNull())
            return QStringLiteral("the display could not be read");
        if (!compositor && desktop != light)
            return QStringLiteral("the desktop is not painted its own colour");
        int changed = 0;
        for (int y = 0; y < clockShot.height(); ++y)
            for (int x = 0; x < clockShot.width(); ++x)
                changed += !timeBlock.adjusted(-2, -2, 2, 2).contains(x, y) && QColor(clockShot.pixel(x, y)) != desktop;
        if (changed > 0)
            return QStringLiteral("%1 pixels round the clock's glass are not the desktop's").arg(changed);
        if (QColor(clockShot.pixel(timeBlock.center())) == desktop)
            return QStringLiteral("the clock's glass does not show");
        const QPoint corners[] = {{0, 0}, {247, 0}, {0, 61}, {247, 61}};
        for (const QPoint& corner : corners) {
            if (QColor(timerShot.pixel(corner)) != desktop)
                return QStringLiteral("the glass timer's corner %1,%2 is not the desktop's").arg(corner.x()).arg(corner.y());
        }
        if (QColor(timerShot.pixel(timerShot.rect().center())) == desktop)
            return QStringLiteral("the glass timer's glass does not show");
        return {};
    };
    QString wrong;
    ASSERT_TRUE(waitUntil([&] { return (wrong = wrongOnScreen(false)).isEmpty(); }, kProgramTimeoutMs))
        << "before any compositor: " << wrong.toStdString();

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        QProcess compositor;
        compositor.start(QStringLiteral("xcompmgr"), {});
        ASSERT_TRUE(compositor.waitForStarted(kProgramTimeoutMs)) << "needs xcompmgr";
        ASSERT_TRUE(waitUntil([] { return test::compositorRuns(); }, kProgramTimeoutMs));
        EXPECT_TRUE(waitUntil([&] { return (wrong = wrongOnScreen(true)).isEmpty(); }, kProgramTimeoutMs))
            << "with a compositor: " << wrong.toStdString();
        test::saveScreen(QStringLiteral("panels-compositor-%1").arg(round));

        // A full-screen window covers the clock while the compositor runs.
        const QColor video(0x2e, 0x7d, 0x32);
        QProcess cover;
        const QString coverTitle = QStringLiteral("fullscreenvideo%1").arg(round);
        cover.start(QStringLiteral("xmessage"), {"-geometry", "400x300+100+100", "-bg", video.name(), "-title",
                                                 coverTitle, "video"});
        ASSERT_TRUE(cover.waitForStarted(kProgramTimeoutMs));
        std::optional<QString> coverId;
        ASSERT_TRUE(waitUntil([&] { return (coverId = window(coverTitle)).has_value(); }, kProgramTimeoutMs));
        ASSERT_TRUE(showFullScreen(*coverId));
        const std::optional<QString> clock = window(clockTitle);
        ASSERT_TRUE(clock);
        const QRect clockFrame = xClientArea(*clock);
        EXPECT_TRUE(waitUntil([&] {
            if (xClientArea(*coverId).size() != QSize(1920, 1080))
                return false;
            const QImage shot = test::grabDisplay(clockFrame);
            return !shot.isNull() && QColor(shot.pixel(timeBlock.center())) == video;
        }, kProgramTimeoutMs)) << "the full-screen window lies over the clock";
        test::saveScreen(QStringLiteral("panels-compositor-fullscreen-%1").arg(round));
        cover.kill();
        cover.waitForFinished(kProgramTimeoutMs);

        // Ended as a crash or a kill ends it, and as a desktop's switch stops it.
        if (round == 2)
            compositor.terminate();
        else
            compositor.kill();
        ASSERT_TRUE(compositor.waitForFinished(kProgramTimeoutMs));
        ASSERT_TRUE(waitUntil([] { return !test::compositorRuns(); }, kProgramTimeoutMs));
        EXPECT_TRUE(waitUntil([&] { return (wrong = wrongOnScreen(false)).isEmpty(); }, kProgramTimeoutMs))
            << "once the compositor stopped: " << wrong.toStdString();
        test::saveScreen(QStringLiteral("panels-no-compositor-%1").arg(round));
    }

    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

} // namespace
} // namespace plomvex
