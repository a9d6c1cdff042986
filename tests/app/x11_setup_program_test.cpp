#include "program_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>

// Last: it brings in Xlib, whose macros would clash with names above.
#include "display_text.h"

namespace plomvex {
namespace {

// The first-run sheet of the real program under openbox, on a fresh data file: it has to
// come up in front of the dashboard, painted and with the keyboard, at every launch.
class X11SetupProgramTest : public X11DesktopTest {
protected:
    static QString activeWindow() { return run(QStringLiteral("xdotool"), {"getactivewindow"}).trimmed(); }

    static QRect clientArea(const QString& id) { return xClientArea(id); }

    // Whether the active window is the set-up sheet with its "Finish setup" button painted:
    // the button is the only thing in the sheet's bottom strip filled with the accent.
    static bool sheetInFront()
    {
        const QString id = activeWindow();
        if (id.isEmpty())
            return false;
        if (run(QStringLiteral("xdotool"), {"getwindowname", id}).trimmed() != QStringLiteral("Set up PLOMVEX"))
            return false;
        const QRect sheet = clientArea(id);
        if (sheet.height() < 80)
            return false;
        const QRect buttons(sheet.center().x(), sheet.bottom() - 80, sheet.width() / 2, 80);
        const QImage shot = test::grabDisplay(buttons);
        int accent = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                if (qRed(pixel) > 200 && qGreen(pixel) > 90 && qGreen(pixel) < 170 && qBlue(pixel) < 130)
                    ++accent;
            }
        }
        return accent >= 800; // about half the button
    }
};

TEST_F(X11SetupProgramTest, TheSetUpSheetComesUpInFrontPaintedAtEveryLaunchAndEscapeMarksTheDataSetUp)
{
    constexpr int kLaunches = 20;
    constexpr qint64 kWithinMs = 2000;
    int inFront = 0;
    for (int launch = 0; launch < kLaunches; ++launch) {
        SCOPED_TRACE(launch);
        QFile::remove(dataFile);
        QElapsedTimer sinceLaunch;
        sinceLaunch.start();
        std::unique_ptr<QProcess> program = start({}, QProcess::MergedChannels);
        const bool shown = waitUntil([&] { return sheetInFront(); }, kProgramTimeoutMs);
        const qint64 took = sinceLaunch.elapsed();
        EXPECT_TRUE(shown);
        EXPECT_LE(took, kWithinMs);
        if (shown && took <= kWithinMs)
            ++inFront;
        if (!shown)
            test::saveScreen(QStringLiteral("setup-not-in-front-%1").arg(launch));

        // Escape leaves the sheet, and the data is set up: the sheet is not asked again.
        EXPECT_TRUE(xdotool({"key", "Escape"}));
        EXPECT_TRUE(waitUntil([&] {
            const std::optional<TrackingData> data = readData();
            return data && data->onboarded.value_or(false);
        }, kProgramTimeoutMs));
        EXPECT_TRUE(waitUntil([] { return !window(QStringLiteral("Set up PLOMVEX")); }, kProgramTimeoutMs));
        program->terminate();
        EXPECT_TRUE(finishes(*program));
        // Openbox has no tray: the log names the way to the status clock.
        EXPECT_TRUE(program->readAll().contains("No system tray: the status clock opens with Ctrl+Alt+Super+W"));
    }
    EXPECT_EQ(inFront, kLaunches);
}

// The dashboard behind the sheet takes no input; clicking it, or a window manager
// focusing it, leaves the keyboard with the sheet, so Escape still reaches the sheet.
TEST_F(X11SetupProgramTest, TheSheetKeepsTheKeyboardWhenTheDashboardBehindItIsClickedOrFocused)
{
    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitUntil([&] { return sheetInFront(); }, kProgramTimeoutMs));
    const std::optional<QString> dashboard = window(QStringLiteral("PLOMVEX"));
    ASSERT_TRUE(dashboard);
    const QRect frame = clientArea(*dashboard);
    const QRect sheet = clientArea(activeWindow());
    // A point of the dashboard left of the sheet, under its page column.
    const QPoint outside((frame.left() + sheet.left()) / 2, frame.bottom() - 40);
    ASSERT_FALSE(sheet.contains(outside));

    EXPECT_TRUE(clickAt(outside));
    EXPECT_TRUE(waitUntil([&] { return sheetInFront(); }, kProgramTimeoutMs));
    EXPECT_TRUE(xdotool({"windowfocus", *dashboard}));
    EXPECT_TRUE(waitUntil([&] { return sheetInFront(); }, kProgramTimeoutMs));

    EXPECT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<TrackingData> data = readData();
        return data && data->onboarded.value_or(false);
    }, kProgramTimeoutMs));
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

// Quitting with the sheet open (SIGTERM, as a logout sends) settles nothing: the data is
// not marked set up, the typed goal is not stored, and the next launch asks again.
TEST_F(X11SetupProgramTest, QuittingWithTheSheetOpenLeavesTheSetUpToBeAskedAgain)
{
    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitUntil([&] { return sheetInFront(); }, kProgramTimeoutMs));
    ASSERT_TRUE(waitUntil([&] { return catchesSigterm(*program); }, kProgramTimeoutMs));
    // The target field has the keyboard.
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "50"}));
    program->terminate();
    ASSERT_TRUE(finishes(*program));
    EXPECT_EQ(program->exitCode(), 0);
    const std::optional<TrackingData> left = readData();
    ASSERT_TRUE(left) << "the launch stored the preset items";
    EXPECT_FALSE(left->onboarded.value_or(false));
    EXPECT_FALSE(left->weeklyGoals);

    program = start();
    EXPECT_TRUE(waitUntil([&] { return sheetInFront(); }, kProgramTimeoutMs)) << "the set-up is asked again";
}

// Ctrl+Q quits from whichever of the program's windows has the keyboard, with the usual
// status and at once; quit at the first-run sheet, the set-up is asked again next time.
TEST_F(X11SetupProgramTest, CtrlQQuitsFromTheSetUpSheetAndFromTheStatusClock)
{
    constexpr int kQuitMs = 1000;
    struct Case {
        const char* name;
        bool setUp; // the data file is set up, so no sheet comes
        QString window;
    };
    const Case cases[] = {
        {"first-run sheet", false, QStringLiteral("Set up PLOMVEX")},
        {"status clock", true, QStringLiteral("PLOMVEX Clock")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dataFile);
        if (c.setUp) {
            TrackingData data;
            data.onboarded = true;
            data.presetsInstalled = true;
            writeData(data);
        }
        std::unique_ptr<QProcess> program = start();
        ASSERT_TRUE(waitUntil([&] { return catchesSigterm(*program); }, kProgramTimeoutMs));
        if (c.setUp) {
            ASSERT_TRUE(waitUntil([] { return !dashboardWindows().isEmpty(); }, kProgramTimeoutMs));
            ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+w"}));
        }
        std::optional<QString> id;
        ASSERT_TRUE(waitUntil([&] { return (id = window(c.window)).has_value() && activeWindow() == *id; },
                              kProgramTimeoutMs));
        ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
        const bool quit = program->waitForFinished(kQuitMs);
        EXPECT_TRUE(quit) << "ended within a second";
        if (!quit) {
            ASSERT_TRUE(finishes(*program));
        }
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        const std::optional<TrackingData> left = readData();
        ASSERT_TRUE(left);
        EXPECT_EQ(left->onboarded.value_or(false), c.setUp) << "a quit at the sheet leaves it to come again";
    }
}

} // namespace
} // namespace plomvex
