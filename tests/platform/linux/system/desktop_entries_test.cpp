#include "platform/linux/system/desktop_entries.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray entry(const char* name, const char* extra = "")
{
    return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\n" + extra;
}

TEST(DesktopEntriesTest, MatchesAWindowToItsApplication)
{
    test::TempDir user;
    test::TempDir system;
    write(user.file("org.gnome.Terminal.desktop"), entry("Terminal"));
    write(system.file("org.gnome.Terminal.desktop"), entry("Old Terminal"));
    write(system.file("code.desktop"), entry("Visual Studio Code", "StartupWMClass=Code\n"));
    write(system.file("firefox-esr.desktop"), entry("Firefox ESR"));
    write(system.file("org.kde.konsole.desktop"), entry("Konsole"));
    write(system.file("kde/okular.desktop"), entry("Okular"));
    write(system.file("hidden.desktop"), entry("Hidden", "Hidden=true\n"));
    write(system.file("link.desktop"), "[Desktop Entry]\nType=Link\nName=Link\n");
    write(system.file("actions.desktop"),
        "[Desktop Entry]\nType=Application\nName=Main\n[Desktop Action new]\nName=Not this\n");
    DesktopEntries entries({user.path(), system.path()});

    struct Case {
        const char* name;
        QString gtkId, instance, wmClass;
        QString id, title;
    };
    const Case cases[] = {
        {"GTK application id, earlier folder wins", "org.gnome.Terminal", "gnome-terminal-server",
            "Gnome-terminal-server", "org.gnome.Terminal", "Terminal"},
        {"StartupWMClass", "", "code", "Code", "code", "Visual Studio Code"},
        {"class equal to the id", "", "Navigator", "Firefox-esr", "firefox-esr", "Firefox ESR"},
        {"reverse-domain id ending in the class", "", "konsole", "konsole", "org.kde.konsole", "Konsole"},
        {"id from a subfolder", "", "kde-okular", "kde-okular", "kde-okular", "Okular"},
        {"a hidden entry is deleted", "", "hidden", "Hidden", "", ""},
        {"only applications", "", "link", "Link", "", ""},
        {"the name of the main group only", "", "actions", "Actions", "actions", "Main"},
        {"unknown", "org.example.None", "none", "None", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DesktopEntry> found = entries.match(c.gtkId, c.instance, c.wmClass);
        EXPECT_EQ(found ? found->id : QString(), c.id);
        EXPECT_EQ(found ? found->name : QString(), c.title);
    }
}

} // namespace
} // namespace plomvex
