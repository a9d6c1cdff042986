#include "platform/dbus_mock_bus.h"
#include "platform/linux/dbus/freedesktop_file_manager.h"
#include "support/hostile_images.h"
#include "support/temp_dir.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <optional>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::waitUntil;

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// Long enough for a wrongly started opener to have left its record.
constexpr int kQuietMs = 300;

// A stand-in for xdg-open that writes its arguments, NUL-separated, beside itself;
// written whole and then renamed so the test never reads half a record.
class RecordingOpener {
public:
    RecordingOpener()
    {
        QFile script(program());
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString program() const { return dir_.file(QStringLiteral("opener")); }
    bool ran() const { return QFile::exists(record()); }
    QStringList arguments() const
    {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(u'\0'));
        arguments.removeLast(); // after the last terminator
        return arguments;
    }

private:
    QString record() const { return program() + QStringLiteral(".args"); }
    test::TempDir dir_;
};

// The arguments of every ShowItems call the mock received, in order.
QList<QVariantList> showItemsCalls(const test::MockBus& bus)
{
    return bus.methodCalls(kService, kPath, QStringLiteral("ShowItems"));
}

// A mocked file manager whose ShowItems runs `code` (empty: answers without error).
bool startFileManager(test::MockBus& bus, const QString& code)
{
    return bus.startMock(kService, {kService, kPath, kService})
        && bus.call(kService, kPath, kMockInterface, QStringLiteral("AddMethod"),
                    {QString(), QStringLiteral("ShowItems"), QStringLiteral("ass"), QString(), code});
}

TEST(FreedesktopFileManagerTest, AsksTheFileManagerToShowTheFolderOnce)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    ASSERT_TRUE(startFileManager(bus, QString()));
    test::TempDir home;
    const QString folder = home.file(QStringLiteral("Work hours Ü"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The temporary folder's own path needs no escaping, so the URI can be spelled out.
    ASSERT_EQ(QUrl::toPercentEncoding(home.path(), "/"), home.path().toUtf8());
    RecordingOpener opener;

    FreedesktopFileManager fileManager(bus.connection(), opener.program());
    fileManager.revealFolder(folder);

    ASSERT_TRUE(waitUntil([&] { return !showItemsCalls(bus).isEmpty(); }));
    waitUntil([] { return false; }, kQuietMs);
    const QList<QVariantList> calls = showItemsCalls(bus);
    ASSERT_EQ(calls.size(), 1);
    const QString uri = QStringLiteral("file://") + home.path() + QStringLiteral("/Work%20hours%20%C3%9C");
    EXPECT_EQ(calls.first(), QVariantList({QStringList {uri}, QString()}));
    EXPECT_FALSE(opener.ran()); // the file manager answered, so nothing else opens
}

TEST(FreedesktopFileManagerTest, OpensTheFolderWithTheOpenerWhenNoFileManagerShowsIt)
{
    struct Case {
        const char* name;
        const char* fileManagerCode; // nullptr: no file manager on the bus
        bool relative;               // the folder given relative to the working folder
        bool file = false;           // a picture in the folder is revealed, not the folder
    };
    const Case cases[] = {
        {"no file manager", nullptr, false},
        {"relative path that starts with a dash", nullptr, true},
        {"file manager fails",
         "raise dbus.exceptions.DBusException('no window', name='org.freedesktop.DBus.Error.Failed')", false},
        {"a file, no file manager: its folder opens", nullptr, false, true},
        {"a file, the file manager fails: its folder opens",
         "raise dbus.exceptions.DBusException('no window', name='org.freedesktop.DBus.Error.Failed')", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MockBus bus;
        ASSERT_TRUE(bus.ok());
        if (c.fileManagerCode) {
            ASSERT_TRUE(startFileManager(bus, QString::fromUtf8(c.fileManagerCode)));
        }
        test::TempDir home;
        const QString name = QStringLiteral("-n work hours");
        const QString folder = home.file(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        RecordingOpener opener;

        FreedesktopFileManager fileManager(bus.connection(), opener.program());
        const QString previous = QDir::currentPath();
        if (c.relative) {
            ASSERT_TRUE(QDir::setCurrent(home.path()));
        }
        const QString picture = QDir(folder).filePath(QStringLiteral("capture.jpg"));
        if (c.file) {
            ASSERT_TRUE(test::writeBytes(picture, "jpeg"));
        }
        fileManager.revealFolder(c.file ? picture : c.relative ? name : folder);
        QDir::setCurrent(previous);

        ASSERT_TRUE(waitUntil([&] { return opener.ran(); }));
        // One argument, absolute, so xdg-open cannot take it for an option.
        EXPECT_EQ(opener.arguments(), QStringList {folder});
    }
}

TEST(FreedesktopFileManagerTest, OpensAFolderWithTheOpenerEvenWithAFileManagerOnTheBus)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    ASSERT_TRUE(startFileManager(bus, QString()));
    test::TempDir home;
    const QString name = QStringLiteral("-captures");
    ASSERT_TRUE(QDir().mkpath(home.file(name)));
    RecordingOpener opener;

    FreedesktopFileManager fileManager(bus.connection(), opener.program());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    fileManager.openFolder(name);
    QDir::setCurrent(previous);

    ASSERT_TRUE(waitUntil([&] { return opener.ran(); }));
    // The folder itself opens (ShowItems would open its parent), by its absolute path.
    EXPECT_EQ(opener.arguments(), QStringList {home.file(name)});
    EXPECT_TRUE(showItemsCalls(bus).isEmpty());
}

// An opener that behaves as `body` (a shell script's body) says.
QString writeOpener(const test::TempDir& dir, const QString& body)
{
    const QString program = dir.file(QStringLiteral("opener"));
    QFile script(program);
    script.open(QIODevice::WriteOnly);
    script.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return program;
}

TEST(FreedesktopFileManagerTest, SaysWhetherAnythingShowedTheFolder)
{
    struct Case {
        const char* name;
        const char* fileManagerCode; // nullptr: no file manager on the bus
        const char* opener;          // nullptr: no such program
        bool opened;
    };
    const Case cases[] = {
        {"the file manager shows it", "", "exit 1", true},
        {"no file manager, the opener hands it on", nullptr, "exit 0", true},
        {"no file manager, no handler for folders (xdg-open's code)", nullptr, "exit 3", false},
        {"the file manager fails, the opener fails",
         "raise dbus.exceptions.DBusException('no window', name='org.freedesktop.DBus.Error.Failed')", "exit 4", false},
        {"no opener program at all", nullptr, nullptr, false},
        {"the opener is the file manager, still open", nullptr, "exec sleep 6", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MockBus bus;
        ASSERT_TRUE(bus.ok());
        if (c.fileManagerCode) {
            ASSERT_TRUE(startFileManager(bus, QString::fromUtf8(c.fileManagerCode)));
        }
        test::TempDir home;
        const QString opener = c.opener ? writeOpener(home, QString::fromUtf8(c.opener)) : home.file("missing");
        std::optional<bool> told;
        int answers = 0;
        {
            FreedesktopFileManager fileManager(bus.connection(), opener);
            fileManager.revealFolder(home.path(), [&](bool opened) {
                told = opened;
                ++answers;
            });
            ASSERT_TRUE(waitUntil([&] { return told.has_value(); }, FreedesktopFileManager::kOpenerVerdictMs + 2000));
            waitUntil([] { return false; }, kQuietMs);
        } // a file manager still running outlives us
        EXPECT_EQ(*told, c.opened);
        EXPECT_EQ(answers, 1);
    }
}

} // namespace
} // namespace plomvex
