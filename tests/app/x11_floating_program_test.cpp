#include "program_fixture.h"

#include <QGuiApplication>

namespace plomvex {
namespace {

// The floating clock and the desktop quote clock of the running program, on the test
// display under a window manager.
class X11FloatingProgramTest : public X11DesktopTest {
protected:
    // Set up, without check-ins (the pointer moves would answer them), and Essay paused by
    // an update a moment ago: the returned arguments continue it at launch.
    QStringList writeContinuingEssay(const std::function<void(TrackingData&)>& more = {})
    {
        TrackingData data;
        data.onboarded = true;
        data.presetsInstalled = true;
        data.preferences = AccountabilityPreferences {};
        data.preferences->checkIns = false;
        essay = test::addItem(data, "Essay", WorkGroup::school);
        Session& last = test::addPausedOnQuit(data, essay, wallNow() - 900, wallNow() - 5);
        if (more)
            more(data);
        writeData(data);
        return {QStringLiteral("--continue-after-update"), last.id.toString(QUuid::WithoutBraces)};
    }

    static QSize screenSize()
    {
        const QStringList fields = run(QStringLiteral("xdotool"), {"getdisplaygeometry"}).split(QLatin1Char(' '));
        return fields.size() == 2 ? QSize(fields[0].toInt(), fields[1].trimmed().toInt()) : QSize();
    }

    std::optional<QString> waitForWindow(const QString& name)
    {
        std::optional<QString> id;
        waitUntil([&] { return (id = window(name)).has_value(); }, kProgramTimeoutMs);
        return id;
    }

    static void quit(QProcess& program)
    {
        program.terminate();
        EXPECT_TRUE(finishes(program));
    }
};

TEST_F(X11FloatingProgramTest, TheCompanionSitsInItsCornerAndADragIsRememberedAcrossALaunch)
{
    const QStringList arguments = writeContinuingEssay();
    std::unique_ptr<QProcess> program = start(arguments);
    const std::optional<QString> companion = waitForWindow(QStringLiteral("PLOMVEX companion"));
    ASSERT_TRUE(companion) << "the glass timer shows while Essay runs";
    const QSize screen = screenSize();
    QRect frame;
    ASSERT_TRUE(waitUntil([&] {
        frame = geometry(*companion);
        return frame.width() == 248 && frame.height() == 62;
    }, kProgramTimeoutMs)) << frame.width() << "x" << frame.height();
    EXPECT_NEAR(frame.right() + 1, screen.width() - 17, 1) << "17 pt in from the right";
    EXPECT_NEAR(frame.bottom() + 1, screen.height() - 17, 1) << "17 pt up from the bottom";

    // Drag it by its grip (the handle at the right end of the row) up and to the left.
    const QPoint grip(frame.right() - 12 - 12, frame.center().y());
    const QPoint travel(-700, -400);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(grip.x()), QString::number(grip.y()), "mousedown", "1"}));
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = grip + travel * step / 10;
        ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
    }
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    std::optional<TrackingData> data;
    ASSERT_TRUE(waitUntil([&] {
        data = readData();
        return data && data->floatingPreferences && data->floatingPreferences->customX;
    }, kProgramTimeoutMs)) << "the drop stores the centre";
    const QRect dropped = geometry(*companion);
    EXPECT_NEAR(dropped.left(), frame.left() + travel.x(), 3);
    EXPECT_NEAR(dropped.top(), frame.top() + travel.y(), 3);
    // Stored in desktop points: x from the left, y up from the bottom of the screen.
    EXPECT_NEAR(*data->floatingPreferences->customX, dropped.left() + 124, 2);
    EXPECT_NEAR(*data->floatingPreferences->customY, screen.height() - (dropped.top() + 31), 2);
    EXPECT_EQ(data->floatingPreferences->anchor, FloatingAnchor::bottomRight);
    quit(*program);

    // Relaunched (Essay now paused on quit, still on the clock), it comes back where it was dropped.
    program = start();
    const std::optional<QString> again = waitForWindow(QStringLiteral("PLOMVEX companion"));
    ASSERT_TRUE(again);
    QRect restored;
    EXPECT_TRUE(waitUntil([&] {
        restored = geometry(*again);
        return std::abs(restored.left() - dropped.left()) <= 1 && std::abs(restored.top() - dropped.top()) <= 1;
    }, kProgramTimeoutMs)) << restored.left() << "," << restored.top() << " against " << dropped.left() << ","
                           << dropped.top();
    quit(*program);
}

TEST_F(X11FloatingProgramTest, TheDesktopClockShowsWhileClockedInAndNotWhilePaused)
{
    const QStringList arguments = writeContinuingEssay([](TrackingData& data) { data.desktopClockEnabled = true; });
    std::unique_ptr<QProcess> program = start(arguments);
    const std::optional<QString> clock = waitForWindow(QStringLiteral("PLOMVEX desktop clock"));
    ASSERT_TRUE(clock) << "shown while Essay runs";
    const QSize screen = screenSize();
    QRect frame;
    EXPECT_TRUE(waitUntil([&] {
        frame = geometry(*clock);
        return frame.width() == 344 && frame.top() == 12;
    }, kProgramTimeoutMs)) << frame.left() << "," << frame.top() << " " << frame.width();
    EXPECT_NEAR(frame.center().x(), screen.width() / 2, 1) << "centred at the top";
    quit(*program);

    // The quit paused Essay: relaunched, the floating clock shows the paused item but the
    // desktop clock stays away.
    program = start();
    ASSERT_TRUE(waitForWindow(QStringLiteral("PLOMVEX companion")));
    // Both follow the same tick: two more ticks without the desktop clock settle it.
    EXPECT_FALSE(waitUntil([] { return window(QStringLiteral("PLOMVEX desktop clock")).has_value(); }, 2500));
    quit(*program);
}

} // namespace
} // namespace plomvex
