#pragma once

#include "platform/dbus_mock_bus.h"

namespace plomvex::test {

// The keyring's prompter (gcr's system prompter, which GNOME Keyring asks to show its
// unlock dialog) played by python3-dbusmock on the test's bus. Open: every prompt stays
// open, as while the user has not typed yet; otherwise every prompt is refused at once,
// as a prompter that cannot show itself.
class MockPrompter {
public:
    inline static const QString kName = QStringLiteral("org.gnome.keyring.SystemPrompter");
    inline static const QString kPath = QStringLiteral("/org/gnome/keyring/Prompter");
    inline static const QString kInterface = QStringLiteral("org.gnome.keyring.internal.Prompter");

    static bool start(MockBus& bus, bool open)
    {
        if (!bus.startMock(kName, {kName, kPath, kInterface}))
            return false;
        const QString begin = open ? QString()
                                   : QStringLiteral("raise dbus.exceptions.DBusException('no screen', "
                                                    "name='org.freedesktop.DBus.Error.Failed')");
        const QString mock = QStringLiteral("org.freedesktop.DBus.Mock");
        return bus.call(kName, kPath, mock, QStringLiteral("AddMethod"),
                        {kInterface, QStringLiteral("BeginPrompting"), QStringLiteral("o"), QString(), begin})
            && bus.call(kName, kPath, mock, QStringLiteral("AddMethod"),
                        {kInterface, QStringLiteral("PerformPrompt"), QStringLiteral("osa{sv}s"), QString(), QString()})
            && bus.call(kName, kPath, mock, QStringLiteral("AddMethod"),
                        {kInterface, QStringLiteral("StopPrompting"), QStringLiteral("o"), QString(), QString()});
    }

    // Prompts the keyring has begun.
    static int prompts(const MockBus& bus)
    {
        return int(bus.methodCalls(kName, kPath, QStringLiteral("BeginPrompting")).size());
    }
};

} // namespace plomvex::test
