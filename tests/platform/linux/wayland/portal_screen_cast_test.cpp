#include "platform/linux/wayland/portal_screen_cast.h"

#include "platform/dbus_mock_bus.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace plomvex {
namespace {

using test::waitUntil;
using State = PortalScreenCast::State;

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kMockPortal = QStringLiteral("org.freedesktop.portal.Mock");
const QString kTemplate = QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/screen_cast_portal_mock.py");

unsigned fileMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The ScreenCast portal played by a dbusmock template on a private bus; the token file
// lies in a folder of its own, as beside a data file.
class PortalScreenCastTest : public ::testing::Test {
protected:
    void startPortal(const QJsonObject& parameters = {})
    {
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(bus.startMock(kPortal, {QStringLiteral("-t"), kTemplate, QStringLiteral("-p"),
                                            QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))}));
    }
    QString tokenFile() const { return PortalScreenCast::tokenFileFor(folder.filePath(QStringLiteral("tracking.json"))); }
    QList<QVariantMap> selectSourcesOptions() const
    {
        QList<QVariantMap> options;
        for (const QVariantList& arguments : bus.methodCalls(kPortal, kPath, QStringLiteral("SelectSources")))
            options.append(arguments.value(1).toMap());
        return options;
    }
    static bool settled(const PortalScreenCast& cast)
    {
        return waitUntil([&] { return cast.state() != State::starting; });
    }

    test::MockBus bus;
    QTemporaryDir folder;
};

TEST_F(PortalScreenCastTest, AGrantKeepsItsTokenOwnerOnlyAndTheNextStartRestoresWithIt)
{
    startPortal();
    PortalScreenCast cast(bus.connection(), tokenFile());
    EXPECT_FALSE(cast.hasRestoreToken());
    cast.start();
    ASSERT_TRUE(settled(cast));
    ASSERT_EQ(cast.state(), State::started);
    EXPECT_EQ(cast.streams(), (QList<PortalStream> {{42, QRect(0, 0, 1920, 1080)}}));
    EXPECT_TRUE(cast.pipeWireRemote().isValid());
    EXPECT_EQ(fileText(tokenFile()), QStringLiteral("token-1"));
    EXPECT_EQ(fileMode(tokenFile()), 0600u);

    QList<QVariantMap> options = selectSourcesOptions();
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options[0].value(QStringLiteral("types")).toUInt(), 1u) << "one monitor";
    EXPECT_EQ(options[0].value(QStringLiteral("persist_mode")).toUInt(), 2u) << "kept until the user revokes it";
    EXPECT_FALSE(options[0].contains(QStringLiteral("restore_token"))) << "no grant to restore yet";

    // The next run restores the grant with the kept token; the new token replaces it,
    // owner-only again even where the old file had been opened up.
    cast.close();
    EXPECT_EQ(cast.state(), State::idle);
    ASSERT_EQ(::chmod(QFile::encodeName(tokenFile()).constData(), 0644), 0);
    ASSERT_TRUE(bus.call(kPortal, kPath, kMockPortal, QStringLiteral("SetAnswer"), {0u, QStringLiteral("token-2")}));
    PortalScreenCast next(bus.connection(), tokenFile());
    EXPECT_TRUE(next.hasRestoreToken());
    next.start();
    ASSERT_TRUE(settled(next));
    EXPECT_EQ(next.state(), State::started);
    options = selectSourcesOptions();
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[1].value(QStringLiteral("restore_token")).toString(), QStringLiteral("token-1"));
    EXPECT_EQ(fileText(tokenFile()), QStringLiteral("token-2"));
    EXPECT_EQ(fileMode(tokenFile()), 0600u);
}

TEST_F(PortalScreenCastTest, ACancelledShareIsRefusedAndDropsTheKeptToken)
{
    startPortal({{QStringLiteral("answer"), 1}});
    {
        QFile file(tokenFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("stale-token");
    }
    PortalScreenCast cast(bus.connection(), tokenFile());
    QList<State> states;
    QObject::connect(&cast, &PortalScreenCast::stateChanged, [&](State state) { states.append(state); });
    cast.start();
    ASSERT_TRUE(settled(cast));
    EXPECT_EQ(states, (QList<State> {State::starting, State::refused}));
    EXPECT_TRUE(cast.streams().isEmpty());
    EXPECT_FALSE(cast.pipeWireRemote().isValid());
    EXPECT_FALSE(QFile::exists(tokenFile())) << "a refused grant is not restored at the next start";
    EXPECT_EQ(bus.methodCalls(kPortal, kPath, QStringLiteral("OpenPipeWireRemote")).size(), 0);
}

TEST_F(PortalScreenCastTest, WithoutThePortalTheShareIsUnavailable)
{
    ASSERT_TRUE(bus.ok());
    PortalScreenCast cast(bus.connection(), tokenFile());
    cast.start();
    ASSERT_TRUE(settled(cast));
    EXPECT_EQ(cast.state(), State::unavailable);
}

TEST_F(PortalScreenCastTest, AResponseFromAnotherConnectionIsIgnored)
{
    startPortal({{QStringLiteral("answer"), 1}, {QStringLiteral("hold_start"), true}});
    QDBusConnection connection = bus.connection();
    PortalScreenCast cast(connection, tokenFile());
    cast.start();
    QList<QVariantList> starts;
    ASSERT_TRUE(waitUntil([&] {
        starts = bus.methodCalls(kPortal, kPath, QStringLiteral("Start"));
        return !starts.isEmpty();
    }));
    QString sender = connection.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/')
        + starts[0].value(2).toMap().value(QStringLiteral("handle_token")).toString();

    // A forged grant on the very request path, from a client that is not the portal.
    QVariantMap results;
    results.insert(QStringLiteral("restore_token"), QStringLiteral("forged"));
    ASSERT_TRUE(bus.forge(requestPath, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                          {0u, results}));
    // A round trip from the same client: once it is answered the forged signal has arrived.
    const QDBusMessage ping = QDBusMessage::createMethodCall(connection.baseService(), QStringLiteral("/"),
                                                             QStringLiteral("org.freedesktop.DBus.Peer"),
                                                             QStringLiteral("Ping"));
    ASSERT_EQ(bus.otherConnection().call(ping).type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    EXPECT_EQ(cast.state(), State::starting);
    // The portal's own answer (a cancel) is the one that counts.
    ASSERT_TRUE(bus.call(kPortal, kPath, kMockPortal, QStringLiteral("Respond"), {}));
    ASSERT_TRUE(settled(cast));
    EXPECT_EQ(cast.state(), State::refused);
    EXPECT_FALSE(QFile::exists(tokenFile()));
}

} // namespace
} // namespace plomvex
