#include "program_fixture.h"

#include "checks/camera/capture_library.h"

#include <QImage>
#include <QPainter>

namespace plomvex {
namespace {

// The built program with pictures in place of the camera device: a running session with
// recurring camera checks stores a camera thumbnail that the capture library lists.
TEST_F(ProgramTest, ARecurringCameraCheckReadsOneFrameAndKeepsItsThumbnail)
{
    QImage picture(640, 480, QImage::Format_RGB888);
    picture.fill(QColor(70, 62, 56));
    QPainter(&picture).fillRect(170, 90, 300, 320, QColor(235, 235, 228));
    ASSERT_TRUE(picture.save(dir.file("desk00.png")));

    TrackingData data;
    data.onboarded = true;
    AccountabilityPreferences preferences;
    preferences.periodicCamera = true;
    preferences.saveCameraSamples = true;
    data.preferences = preferences;
    essay = test::addItem(data, "Essay");
    Session& last = test::addPausedOnQuit(data, essay, wallNow() - 900, wallNow() - 10);
    writeData(data);

    qputenv("PLOMVEX_CAMERA_IMAGES", dir.file("desk%02d.png").toLocal8Bit());
    auto program = start({QStringLiteral("--continue-after-update"), last.id.toString(QUuid::WithoutBraces)});
    qunsetenv("PLOMVEX_CAMERA_IMAGES");
    ASSERT_TRUE(waitUntil([&] { return essayRuns(); }, kProgramTimeoutMs));

    const CaptureLibrary library = CaptureLibrary::besideDataFile(dataFile);
    ASSERT_TRUE(waitUntil(
        [&] {
            const Outcome<std::vector<CaptureFile>> listed = library.list(10);
            return listed && !listed.value().empty();
        },
        kProgramTimeoutMs));
    const std::vector<CaptureFile> stored = library.list(10).value();
    EXPECT_EQ(stored.size(), 1u) << "one frame per check";
    EXPECT_EQ(stored[0].kind, CaptureKind::camera);
    EXPECT_FALSE(QImage(stored[0].path).isNull());

    program->terminate();
    ASSERT_TRUE(finishes(*program));
}

} // namespace
} // namespace plomvex
