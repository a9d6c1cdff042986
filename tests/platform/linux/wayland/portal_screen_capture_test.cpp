#include "platform/linux/wayland/portal_screen_capture.h"

#include "platform/dbus_mock_bus.h"
#include "platform/private_pipewire.h"
#include "platform/test_picture_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace plomvex {
namespace {

using test::TestPictureSource;
using test::waitUntil;

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kTemplate = QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/screen_cast_portal_mock.py");
// Bounds every wait on the portal and the daemon, so a stream that never joins fails the
// test instead of hanging it.
constexpr int kTimeoutMs = 15000;

// The whole way of a screen check's picture in a Wayland session: the portal (scripted)
// grants a monitor and hands over a connection to a real PipeWire daemon, whose session
// manager joins the program's stream to the monitor's node (a test source of known
// pixels), and the capture reads the picture from it.
TEST(PortalScreenCaptureTest, ReadsTheSharedMonitorThroughThePortalsPipeWireRemote)
{
    test::PrivatePipeWire pipeWire;
    QString error;
    ASSERT_TRUE(pipeWire.start(&error)) << error.toStdString();
    TestPictureSource source;
    ASSERT_TRUE(source.start(pipeWire.connect()));
    ASSERT_TRUE(waitUntil([&] { return source.nodeID().has_value(); }, kTimeoutMs)) << "the source got no node";
    const quint32 node = *source.nodeID();

    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    const QJsonObject parameters {
        {QStringLiteral("node_id"), qint64(node)},
        {QStringLiteral("size"), QJsonArray {TestPictureSource::kWidth, TestPictureSource::kHeight}},
        {QStringLiteral("pipewire_socket"), pipeWire.socketPath()},
        {QStringLiteral("restore_token"), QString()},
    };
    ASSERT_TRUE(bus.startMock(kPortal, {QStringLiteral("-t"), kTemplate, QStringLiteral("-p"),
                                        QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))}));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PortalScreenCapture capture(bus.connection(),
                                PortalScreenCast::tokenFileFor(folder.filePath(QStringLiteral("tracking.json"))), nullptr);
    EXPECT_FALSE(capture.screenCaptureAllowed()) << "nothing is shared before the user is asked";

    std::optional<bool> allowed;
    capture.requestAccess([&](bool answer) { allowed = answer; });
    ASSERT_TRUE(waitUntil([&] { return allowed.has_value(); }, kTimeoutMs));
    ASSERT_TRUE(*allowed);

    const Outcome<ShareableContent> content = capture.shareableContent();
    ASSERT_TRUE(content.ok()) << content.error().toStdString();
    ASSERT_EQ(content.value().displays.size(), 1);
    const ShareableDisplay& display = content.value().displays.constFirst();
    EXPECT_EQ(display.displayID, node);

    StreamConfiguration configuration;
    configuration.width = TestPictureSource::kWidth;
    configuration.height = TestPictureSource::kHeight;
    const QUuid token = QUuid::createUuid();
    std::optional<Outcome<QImage>> captured;
    capture.captureImage(CaptureFilter::forDisplayExcludingWindows(display, {}), configuration, token,
                         [&](QUuid answered, Outcome<QImage> image) {
                             EXPECT_EQ(answered, token);
                             captured = std::move(image);
                         });
    ASSERT_TRUE(waitUntil([&] { return captured.has_value(); }, kTimeoutMs)) << "the capture was never answered";
    ASSERT_TRUE(captured->ok()) << captured->error().toStdString();
    const QImage& picture = captured->value();
    ASSERT_EQ(picture.size(), QSize(TestPictureSource::kWidth, TestPictureSource::kHeight));
    const int frame = qRed(picture.pixel(0, 0));
    for (int y = 0; y < TestPictureSource::kHeight; ++y)
        for (int x = 0; x < TestPictureSource::kWidth; ++x)
            ASSERT_EQ(picture.pixel(x, y), TestPictureSource::expectedPixel(x, y, frame)) << "pixel " << x << "," << y;
}

} // namespace
} // namespace plomvex
