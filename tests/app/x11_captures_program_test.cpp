#include "program_fixture.h"

#include "app/dashboard_copy.h"
#include "app/main_menu.h"
#include "checks/camera/capture_library.h"
#include "support/hostile_images.h"
#include "support/resident_memory.h"

#include <QApplication>
#include <QImage>

#include <cstdlib>

// Last: it brings in Xlib, whose macros would clash with names above.
#include "display_text.h"

namespace plomvex {
namespace {

// A colour no part of the program draws: the photo's cards show it.
constexpr QRgb kPhotoColour = qRgb(255, 0, 255);

// Pixels of the display within `area` close to the photo's colour (a JPEG's are near it).
int photoPixels(const QRect& area)
{
    const QImage shot = test::grabDisplay(area);
    int found = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            found += std::abs(qRed(pixel) - qRed(kPhotoColour)) < 40 && std::abs(qGreen(pixel) - qGreen(kPhotoColour)) < 40
                     && std::abs(qBlue(pixel) - qBlue(kPhotoColour)) < 40;
        }
    return found;
}

// The Captures page of the real program, reached through the navigation popover with
// clicks placed from a copy of the dashboard laid out in this process.
class X11CapturesProgramTest : public X11DesktopTest {
protected:
    std::unique_ptr<Tracker> copyTracker;
    std::unique_ptr<DashboardWindow> copy;
};

// A Captures folder holding pictures crafted to cost a decoder gigabytes beside a good
// photo: the page shows the photo's card, and the program lives on, its memory where it
// was.
TEST_F(X11CapturesProgramTest, CostlyPicturesInTheFolderLeaveThePageAndTheProgramWhole)
{
    TrackingData data;
    data.onboarded = true;
    data.presetsInstalled = true;
    data.preferences = AccountabilityPreferences {};
    data.preferences->checkIns = false;
    writeData(data);

    const CaptureLibrary library = CaptureLibrary::besideDataFile(dataFile);
    ASSERT_TRUE(QDir().mkpath(library.root()));
    const auto capturePath = [&](double secondsAgo) {
        return QDir(library.root())
            .filePath(CaptureLibrary::fileName(CaptureKind::screen, wallNow() - secondsAgo, QUuid::createUuid(),
                                               ScreenFrameRole::checked));
    };
    // Named as captures are, whatever they hold: the newest cards first.
    ASSERT_TRUE(test::writeBytes(capturePath(10), test::iconWithText(40, 8'000'000)));
    ASSERT_TRUE(test::writeBytes(capturePath(20), test::pngDeclaring(7000, 7000, 7016, true)));
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(kPhotoColour);
    ASSERT_TRUE(photo.save(capturePath(30), "JPG", 90));

    std::unique_ptr<QProcess> program = start();
    ASSERT_TRUE(waitUntil([] { return !dashboardWindows().isEmpty(); }, kProgramTimeoutMs));
    const QString id = dashboardWindows().first();
    xdotool({"windowmove", "--sync", id, "0", "0"});
    QRect frame;
    ASSERT_TRUE(waitUntil([&] {
        frame = xClientArea(id);
        return frame.topLeft() == QPoint(0, 0) || frame.isValid();
    }, kProgramTimeoutMs));
    frame = xClientArea(id);

    copyTracker = localTracker(data);
    copy = std::make_unique<DashboardWindow>(*copyTracker);
    copy->setReduceMotion(true);
    auto* menu = new MainMenu(copy.get());
    menu->fill(copy->menuBar());
    copy->resize(frame.size());
    copy->show();
    test::settleWidgets();

    waitUntil([] { return false; }, 1000); // the program's own start-up work
    const long before = test::residentKilobytes(program->processId());
    ASSERT_GT(before, 0);
    ASSERT_EQ(photoPixels(frame), 0);

    ASSERT_TRUE(waitUntil([&] {
        test::openThroughNavigation(*copy, frame, Dashboard::Page::captures, clickAt);
        return waitUntil([&] { return photoPixels(frame) > 2000; }, 4000);
    }, 3 * kProgramTimeoutMs)) << "the photo's card never showed";
    test::saveScreen(QStringLiteral("program-captures"));

    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(program->state(), QProcess::Running);
    // Its memory is within what a page of three cards holds.
    EXPECT_LT(test::residentKilobytes(program->processId()) - before, 30 * 1024);
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

} // namespace
} // namespace plomvex
