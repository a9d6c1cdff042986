#include "platform/linux/x11/x11_foreground_apps.h"
#include "support/temp_dir.h"
#include "platform/x11_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace plomvex {
namespace {

// Plays the window manager on the bare virtual display: makes windows with the
// properties real programs set and publishes the active window and the client list.
class FakeDesktop {
public:
    FakeDesktop() : display_(XOpenDisplay(nullptr)) {}
    ~FakeDesktop()
    {
        if (!display_)
            return;
        Window root = DefaultRootWindow(display_);
        XDeleteProperty(display_, root, atom("_NET_ACTIVE_WINDOW"));
        XDeleteProperty(display_, root, atom("_NET_CLIENT_LIST"));
        XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }

    Window window(const char* instance, const char* wmClass)
    {
        Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 50, 50, 0, 0, 0);
        XClassHint hint {const_cast<char*>(instance), const_cast<char*>(wmClass)};
        XSetClassHint(display_, window, &hint);
        clients_.push_back(window);
        publishClients();
        return window;
    }
    void setPid(Window window, long pid) { setCardinals(window, "_NET_WM_PID", XA_CARDINAL, {pid}); }
    void setGtkApplicationId(Window window, const char* id)
    {
        XChangeProperty(display_, window, atom("_GTK_APPLICATION_ID"), atom("UTF8_STRING"), 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(id), int(strlen(id)));
        XSync(display_, False);
    }
    void skipTaskbar(Window window)
    {
        setCardinals(window, "_NET_WM_STATE", XA_ATOM, {long(atom("_NET_WM_STATE_SKIP_TASKBAR"))});
    }
    void activate(Window window)
    {
        setCardinals(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW, {long(window)});
    }

private:
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }
    void setCardinals(Window window, const char* name, Atom type, std::vector<long> values)
    {
        XChangeProperty(display_, window, atom(name), type, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
        XSync(display_, False);
    }
    void publishClients()
    {
        std::vector<long> ids(clients_.begin(), clients_.end());
        setCardinals(DefaultRootWindow(display_), "_NET_CLIENT_LIST", XA_WINDOW, ids);
    }

    Display* display_;
    std::vector<Window> clients_;
};

class X11ForegroundAppsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(desktop.ok());
        writeDesktopFile("org.example.Notes.desktop",
            "[Desktop Entry]\nType=Application\nName=Example Notes\nStartupWMClass=ExampleNotes\n");
        writeDesktopFile("org.example.Drawing.desktop", "[Desktop Entry]\nType=Application\nName=Drawing Board\n");
        // Another program's process: its id stays valid while the test runs.
        other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(other.waitForStarted());
    }
    void TearDown() override
    {
        other.kill();
        other.waitForFinished();
    }
    void writeDesktopFile(const QString& name, const QByteArray& content)
    {
        QFile file(applications.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ApplicationInfo front()
    {
        std::optional<ApplicationInfo> app = apps.frontApplication();
        EXPECT_TRUE(app.has_value());
        return app.value_or(ApplicationInfo {});
    }

    test::TempDir applications;
    FakeDesktop desktop;
    QProcess other;
    X11ForegroundApps apps {DesktopEntries({applications.path()})};
};

TEST_F(X11ForegroundAppsTest, NoActiveWindowMeansNoFrontApplication)
{
    ASSERT_TRUE(apps.available());
    EXPECT_FALSE(apps.frontApplication().has_value());
}

TEST_F(X11ForegroundAppsTest, NamesTheFrontApplicationFromItsDesktopFile)
{
    Window notes = desktop.window("examplenotes", "ExampleNotes");
    desktop.setPid(notes, other.processId());
    desktop.activate(notes);
    EXPECT_EQ(front(), (ApplicationInfo {"Example Notes", qint32(other.processId()), "org.example.Notes", true, false}));
}

TEST_F(X11ForegroundAppsTest, FindsTheProcessThroughTheServerWhenTheWindowDoesNotSayIt)
{
    // This test's own window without _NET_WM_PID: the X-Resource extension knows the
    // client, and the application is this process.
    Window drawing = desktop.window("drawing", "Drawing");
    desktop.setGtkApplicationId(drawing, "org.example.Drawing");
    desktop.activate(drawing);
    ApplicationInfo app = front();
    EXPECT_EQ(app.pid, qint32(QCoreApplication::applicationPid()));
    EXPECT_TRUE(app.thisProcess);
    EXPECT_EQ(app.appID, "org.example.Drawing");
    EXPECT_EQ(app.name, "Drawing Board");
}

TEST_F(X11ForegroundAppsTest, WithoutADesktopFileTheClassNamesTheApplication)
{
    Window tool = desktop.window("sometool", "SomeTool");
    desktop.setPid(tool, other.processId());
    desktop.activate(tool);
    ApplicationInfo app = front();
    EXPECT_EQ(app.appID, "sometool");
    EXPECT_EQ(app.name, "SomeTool");
}

TEST_F(X11ForegroundAppsTest, AnApplicationWithoutATaskbarWindowIsNotRegular)
{
    Window panel = desktop.window("panel", "Panel");
    desktop.setPid(panel, other.processId());
    desktop.skipTaskbar(panel);
    desktop.activate(panel);
    EXPECT_FALSE(front().regular);

    // A second, ordinary window of the same process makes it regular.
    Window main = desktop.window("panel", "Panel");
    desktop.setPid(main, other.processId());
    EXPECT_TRUE(front().regular);
}

TEST_F(X11ForegroundAppsTest, ListsEachRunningApplicationOnce)
{
    Window first = desktop.window("examplenotes", "ExampleNotes");
    Window second = desktop.window("examplenotes", "ExampleNotes");
    Window hidden = desktop.window("tray", "Tray");
    desktop.setPid(first, other.processId());
    desktop.setPid(second, other.processId());
    desktop.skipTaskbar(hidden);

    QList<ApplicationInfo> running = apps.runningApplications();
    ASSERT_EQ(running.size(), 2);
    EXPECT_EQ(running[0].name, "Example Notes");
    EXPECT_TRUE(running[0].regular);
    EXPECT_EQ(running[1].name, "Tray");
    EXPECT_FALSE(running[1].regular);
    EXPECT_TRUE(running[1].thisProcess);
}

TEST(ForegroundAppsWithoutDisplayTest, ReportsNoApplications)
{
    QByteArray saved = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    {
        X11ForegroundApps apps(DesktopEntries(QStringList {}));
        EXPECT_FALSE(apps.available());
        EXPECT_FALSE(apps.frontApplication().has_value());
        EXPECT_TRUE(apps.runningApplications().isEmpty());
    }
    if (!saved.isNull())
        qputenv("DISPLAY", saved);
}

} // namespace
} // namespace plomvex
