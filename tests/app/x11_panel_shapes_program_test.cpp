#include "program_fixture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <algorithm>

#include "app/display_text.h" // last: Xlib defines macros

namespace plomvex {
namespace {

// The panels' shapes on the test display, under a window manager and a compositing
// manager that draws shadows, as a user starts it: what lies under a panel's corners,
// outside its drawing, is the desktop, for the pointer and for the eye.
// A compositing manager as users start it, with its shadows on.
struct ShadowingCompositor {
    const char* name;
    QStringList arguments;
};
void PrintTo(const ShadowingCompositor& compositor, std::ostream* out)
{
    *out << compositor.name;
}

class X11PanelShapesProgramTest : public X11DesktopTest, public ::testing::WithParamInterface<ShadowingCompositor> {
protected:
    void SetUp() override
    {
        X11DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(test::paintDesktopPicture(kDesktop));
        compositor_.start(QString::fromLatin1(GetParam().name), GetParam().arguments);
        ASSERT_TRUE(compositor_.waitForStarted(kProgramTimeoutMs)) << "needs " << GetParam().name;
        ASSERT_TRUE(waitUntil([] { return test::compositorRuns(); }, kProgramTimeoutMs));
    }

    void TearDown() override
    {
        if (program_) {
            program_->terminate();
            EXPECT_TRUE(finishes(*program_));
        }
        compositor_.terminate();
        compositor_.waitForFinished(kProgramTimeoutMs);
        X11DesktopTest::TearDown();
    }

    static TrackingData record(FloatingStyle style) { return test::floatingRecord(style); }

    void startOn(const TrackingData& data, const QStringList& arguments = {})
    {
        writeData(data);
        ASSERT_TRUE(xdotool({"mousemove", "5", "5"}));
        program_ = start(arguments);
    }

    std::optional<QRect> shown(const QString& name)
    {
        std::optional<QString> id;
        if (!waitUntil([&] { return (id = window(name)).has_value(); }, kProgramTimeoutMs))
            return std::nullopt;
        ids_[name] = *id;
        return xClientArea(*id);
    }

    // The top-level window (a window manager's frame, or a window it leaves unframed) that
    // takes the pointer at `point`, root coordinates; 0 for the desktop itself. The server
    // answers as it finds the pointer's window: through the windows' input shapes.
    static unsigned long topLevelAt(const QPoint& point)
    {
        ::Display* display = XOpenDisplay(nullptr);
        if (!display)
            return ~0ul;
        const ::Window root = DefaultRootWindow(display);
        ::Window child = 0;
        int x = 0;
        int y = 0;
        XTranslateCoordinates(display, root, root, point.x(), point.y(), &x, &y, &child);
        XCloseDisplay(display);
        return child;
    }

    // The top-level window `id` lies in: its window manager's frame, or itself.
    static unsigned long topLevelOf(const QString& id)
    {
        ::Display* display = XOpenDisplay(nullptr);
        if (!display)
            return 0;
        const ::Window root = DefaultRootWindow(display);
        ::Window window = ::Window(id.toULongLong());
        for (;;) {
            ::Window rootOut = 0;
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, window, &rootOut, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                break;
            window = parent;
        }
        XCloseDisplay(display);
        return window;
    }

    // What is wrong at the corners of the panel named `name`, whose frame is `frame`:
    // a corner that takes the pointer, or that does not show the desktop. Empty when
    // nothing is. Corners inside `others` (root coordinates) are passed over.
    QString wrongAtCorners(const QString& name, const QRect& frame, const QRegion& others = {})
    {
        const QImage beside = test::grabDisplay(QRect(kBeside, QSize(1, 1)));
        if (beside.isNull())
            return QStringLiteral("the display could not be read");
        const QColor desktop(beside.pixel(0, 0));
        if (desktop != kDesktop)
            return QStringLiteral("the desktop shows %1, not its picture").arg(desktop.name());
        const unsigned long panel = topLevelOf(ids_[name]);
        const int inset = 2;
        const QPoint corners[] = {
            frame.topLeft() + QPoint(inset, inset),
            frame.topRight() + QPoint(-inset, inset),
            frame.bottomLeft() + QPoint(inset, -inset),
            frame.bottomRight() + QPoint(-inset, -inset),
        };
        QStringList wrong;
        for (const QPoint& corner : corners) {
            if (others.contains(corner))
                continue;
            const QString at = QStringLiteral("%1,%2").arg(corner.x() - frame.x()).arg(corner.y() - frame.y());
            if (topLevelAt(corner) == panel)
                wrong << at + QStringLiteral(" takes the pointer");
            const QImage shot = test::grabDisplay(QRect(corner, QSize(1, 1)));
            if (shot.isNull() || QColor(shot.pixel(0, 0)) != desktop)
                wrong << at + QStringLiteral(" shows ") + (shot.isNull() ? QStringLiteral("nothing") : QColor(shot.pixel(0, 0)).name());
        }
        return wrong.join(QStringLiteral("; "));
    }

    // A light desktop, where a compositor's grey shadow box shows.
    static inline const QColor kDesktop {0xdd, 0xe6, 0xee};
    // Where the desktop is read, away from every panel.
    static constexpr QPoint kBeside {20, 1060};

    QProcess compositor_;
    std::unique_ptr<QProcess> program_;
    std::map<QString, QString> ids_;
};

// The pet, its toolbar and its quick controls under a compositor drawing shadows: at each
// window's corners the pointer reaches the desktop and the desktop shows unchanged, with
// no grey box of a shadow round the window.
TEST_P(X11PanelShapesProgramTest, ThePetItsToolbarAndItsQuickControlsLetTheDesktopThroughAtTheirCorners)
{
    TrackingData data = record(FloatingStyle::companion);
    test::addItem(data, "Report", WorkGroup::quarnel);
    test::addItem(data, "Essay", WorkGroup::school);
    startOn(data);
    const QString petName = QStringLiteral("PLOMVEX desktop pet");
    const QString toolbarName = QStringLiteral("PLOMVEX pet toolbar");
    const QString quickName = QStringLiteral("PLOMVEX pet quick controls");
    const std::optional<QRect> pet = shown(petName);
    ASSERT_TRUE(pet);
    QString wrong;
    EXPECT_TRUE(waitUntil([&] { return (wrong = wrongAtCorners(petName, *pet)).isEmpty(); }, kProgramTimeoutMs))
        << "the pet: " << wrong.toStdString();

    ASSERT_TRUE(xdotool({"mousemove", QString::number(pet->center().x()), QString::number(pet->center().y())}));
    const std::optional<QRect> toolbar = shown(toolbarName);
    ASSERT_TRUE(toolbar);
    EXPECT_TRUE(waitUntil([&] { return (wrong = wrongAtCorners(toolbarName, *toolbar, *pet)).isEmpty(); },
                          kProgramTimeoutMs))
        << "the toolbar: " << wrong.toStdString();

    ASSERT_TRUE(xdotool({"mousemove", QString::number(toolbar->center().x()), QString::number(toolbar->center().y())}));
    const std::optional<QRect> quick = shown(quickName);
    ASSERT_TRUE(quick);
    // The pointer on the circle's own dial keeps it open while it is looked at.
    ASSERT_TRUE(xdotool({"mousemove", QString::number(quick->center().x()), QString::number(quick->center().y())}));
    QThread::msleep(500);
    test::saveScreen(QStringLiteral("pet-panels-under-shadows-") + GetParam().name);
    // The pet, its toolbar and the dashboard (with its frame and shadow) may lie under a corner.
    QRegion others = QRegion(*pet) + QRegion(*toolbar);
    for (const QString& dashboard : dashboardWindows())
        others += xClientArea(dashboard).adjusted(-30, -30, 30, 30);
    EXPECT_TRUE(waitUntil([&] { return (wrong = wrongAtCorners(quickName, *quick, others)).isEmpty(); },
                          kProgramTimeoutMs))
        << "the quick controls: " << wrong.toStdString();
    EXPECT_TRUE(window(quickName)) << "the quick controls stayed open";
}

// Under a compositor the pet's windows are not framed, so the window manager gives them
// no keyboard when clicked: a popup opened by a click still hears Escape.
TEST_P(X11PanelShapesProgramTest, APopupOfThePetOpenedByAClickClosesOnEscape)
{
    TrackingData data = record(FloatingStyle::companion);
    test::addItem(data, "Report", WorkGroup::quarnel);
    startOn(data);
    const std::optional<QRect> pet = shown(QStringLiteral("PLOMVEX desktop pet"));
    ASSERT_TRUE(pet);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(pet->center().x()), QString::number(pet->center().y())}));
    const std::optional<QRect> toolbar = shown(QStringLiteral("PLOMVEX pet toolbar"));
    ASSERT_TRUE(toolbar);
    const QPoint time(toolbar->left() + 93, toolbar->center().y());
    ASSERT_TRUE(xdotool({"mousemove", QString::number(time.x()), QString::number(time.y())}));
    ASSERT_TRUE(xdotool({"click", "1"}));
    const QString quickName = QStringLiteral("PLOMVEX pet quick controls");
    ASSERT_TRUE(shown(quickName));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(waitUntil([&] { return !window(quickName); }, kProgramTimeoutMs))
        << "Escape left the time actions open";
}

// The glass timer and the desktop clock under a compositor drawing shadows: the same at
// their corners, the clock's window being much larger than its glass.
TEST_P(X11PanelShapesProgramTest, TheGlassTimerAndTheDesktopClockLetTheDesktopThroughAtTheirCorners)
{
    TrackingData data = record(FloatingStyle::timer);
    data.desktopClockEnabled = true;
    data.desktopClockQuotes = false;
    essay = test::addItem(data, "Essay", WorkGroup::school);
    // Paused by an update a moment ago, so it goes on at launch: the clock shows work.
    const Session& last = test::addPausedOnQuit(data, essay, wallNow() - 900, wallNow() - 5);
    startOn(data, {QStringLiteral("--continue-after-update"), last.id.toString(QUuid::WithoutBraces)});
    const QString timerName = QStringLiteral("PLOMVEX companion");
    const QString clockName = QStringLiteral("PLOMVEX desktop clock");
    const std::optional<QRect> timer = shown(timerName);
    const std::optional<QRect> clock = shown(clockName);
    ASSERT_TRUE(timer && clock);
    QThread::msleep(500);
    test::saveScreen(QStringLiteral("clocks-under-shadows-") + GetParam().name);
    QString wrong;
    EXPECT_TRUE(waitUntil([&] { return (wrong = wrongAtCorners(timerName, *timer, *clock)).isEmpty(); },
                          kProgramTimeoutMs))
        << "the glass timer: " << wrong.toStdString();
    EXPECT_TRUE(waitUntil([&] { return (wrong = wrongAtCorners(clockName, *clock, *timer)).isEmpty(); },
                          kProgramTimeoutMs))
        << "the desktop clock: " << wrong.toStdString();
}

// The panels' edges on the test display without a compositor, where each window is cut
// to its drawing.
class X11PanelEdgesProgramTest : public X11DesktopTest {};
// The pet without a compositor on a dark desktop: its window is cut to the figure, and
// what the cut keeps of a partly covered pixel at the figure's edge (a soft shadow's rim)
// shows dark, as the shadow is, never a light grey from the window's plain background.
TEST_F(X11PanelEdgesProgramTest, WithoutACompositorThePetsCutEdgeShowsNoLightFringeOnADarkDesktop)
{
    ASSERT_FALSE(test::compositorRuns());
    const QColor desktop(0x1c, 0x1f, 0x24);
    ASSERT_TRUE(test::paintDesktop(desktop));
    writeData(test::floatingRecord(FloatingStyle::companion));
    ASSERT_TRUE(xdotool({"mousemove", "5", "5"}));
    auto program = start();
    std::optional<QString> pet;
    ASSERT_TRUE(waitUntil([&] { return (pet = window(QStringLiteral("PLOMVEX desktop pet"))).has_value(); },
                          kProgramTimeoutMs));
    QThread::msleep(500);
    const QRect frame = xClientArea(*pet);
    const QImage shot = test::grabDisplay(frame);
    test::saveScreen(QStringLiteral("pet-on-a-dark-desktop"));
    ASSERT_FALSE(shot.isNull());
    // The figure is warm and saturated and its shadows are dark: a grey much lighter than
    // the desktop is the window's own background showing through an edge.
    int fringe = 0;
    int figure = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel(shot.pixel(x, y));
            figure += pixel != desktop;
            const int spread = std::max({pixel.red(), pixel.green(), pixel.blue()})
                               - std::min({pixel.red(), pixel.green(), pixel.blue()});
            // On the cut's edge: beside a pixel of the desktop.
            bool edge = false;
            for (const QPoint& step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint beside = QPoint(x, y) + step;
                edge = edge || !shot.rect().contains(beside) || QColor(shot.pixel(beside)) == desktop;
            }
            fringe += edge && pixel != desktop && spread < 16 && qGray(pixel.rgb()) > qGray(desktop.rgb()) + 48;
        }
    }
    EXPECT_GT(figure, 1000) << "the pet shows";
    // The flame's tip may stand one pixel of its own white rim out from the body.
    EXPECT_LE(fringe, 1) << "light grey pixels at the pet's cut edge";
    program->terminate();
    EXPECT_TRUE(finishes(*program));
}

// Its own drawing only (no configuration file), on the X Render backend Xvfb offers.
INSTANTIATE_TEST_SUITE_P(X11Compositors, X11PanelShapesProgramTest,
                         ::testing::Values(ShadowingCompositor {"xcompmgr", {"-c"}},
                                           ShadowingCompositor {"picom", {"--config", "/dev/null", "--backend",
                                                                          "xrender", "--shadow"}}),
                         [](const ::testing::TestParamInfo<ShadowingCompositor>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace plomvex
