#include "app/program_fixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QRect>

#include <gtest/gtest.h>

#include "app/display_text.h"

namespace plomvex {
namespace {

// The Home page of the real program on the test display, driven with xdotool.
class X11HomeProgramTest : public X11ProgramTest {
protected:
    static void moveTo(const QPoint& point)
    {
        xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())});
    }

    static void clickAt(const QPoint& point)
    {
        xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
    }
};

TEST_F(X11HomeProgramTest, AnArrowStoresTheWallpaperAndARingChoiceClocksIn)
{
    TrackingData data;
    data.onboarded = true;
    data.presetsInstalled = true;
    data.preferences = AccountabilityPreferences {};
    data.preferences->checkIns = false;
    // One school item with some time: the dial's ring offers it on its right side.
    const WorkItem essay = test::addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    test::addSession(data, essay, wallNow() - 7200, wallNow() - 3600);
    data.homeMusicEnabled = true;
    writeData(data);

    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitUntil([] { return !dashboardWindows().isEmpty(); }, kProgramTimeoutMs));
    const QRect frame = xWindowGeometry(dashboardWindows().first());
    ASSERT_TRUE(frame.isValid());

    // The next-wallpaper arrow sits in the bottom right corner, 31 and 20 points in.
    const QPoint next = frame.topLeft() + QPoint(frame.width() - 31 - 19, frame.height() - 20 - 19);
    ASSERT_TRUE(waitUntil([&] {
        clickAt(next);
        return waitUntil([&] {
            const std::optional<TrackingData> saved = readData();
            return saved && saved->homeWallpaperID.has_value();
        }, 700);
    }, kProgramTimeoutMs));
    // A step forward from the first built-in image (a click made while the window was
    // still coming up may land as well).
    EXPECT_TRUE(readData()->homeWallpaperID->startsWith(QStringLiteral("built:0")));

    // Resting on the disc fans the ring out; its one school choice lies 189 points right
    // of the centre (the capsule starts 118 points out).
    const QPoint disc = frame.topLeft() + QPoint(frame.width() / 2, qRound(0.635 * frame.height()));
    const QPoint choice = disc + QPoint(197, 0);
    ASSERT_TRUE(waitUntil([&] {
        moveTo(disc + QPoint(0, 10));
        moveTo(disc);
        waitUntil([] { return false; }, 200);
        clickAt(choice);
        return waitUntil([&] {
            const std::optional<TrackingData> saved = readData();
            return saved && saved->active && saved->active->itemID == essay.id;
        }, 700);
    }, kProgramTimeoutMs));

    test::saveScreen(QStringLiteral("program-home"));
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

TEST_F(X11HomeProgramTest, RotationChangesTheBackdropWithoutWritingTheFile)
{
    TrackingData data;
    data.onboarded = true;
    data.presetsInstalled = true;
    data.preferences = AccountabilityPreferences {};
    data.preferences->checkIns = false;
    HomeAppearance appearance;
    appearance.rotationSeconds = 15;
    data.homeAppearance = appearance;
    writeData(data);

    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitUntil([] { return !dashboardWindows().isEmpty(); }, kProgramTimeoutMs));
    const QRect frame = xWindowGeometry(dashboardWindows().first());
    ASSERT_TRUE(frame.isValid());
    // A patch of the top left corner, below the menu bar, where only the backdrop is drawn.
    const QRect corner(frame.x() + 90, frame.y() + 60, 120, 40);
    // Settled: the first image is on screen and holds still.
    QByteArray first;
    ASSERT_TRUE(waitUntil([&] {
        first = test::displayDigest(corner);
        waitUntil([] { return false; }, 700);
        return !first.isEmpty() && test::displayDigest(corner) == first;
    }, kProgramTimeoutMs));
    QFile file(dataFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    const QDateTime modified = QFileInfo(dataFile).lastModified();
    test::saveScreen(QStringLiteral("program-home-before-rotation"));

    ASSERT_TRUE(waitUntil([&] { return test::displayDigest(corner) != first; }, 30000));
    waitUntil([] { return false; }, 1000); // the cross-fade
    test::saveScreen(QStringLiteral("program-home-after-rotation"));
    file.seek(0);
    EXPECT_EQ(file.readAll(), stored);
    EXPECT_EQ(QFileInfo(dataFile).lastModified(), modified);
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

} // namespace
} // namespace plomvex
