#include "platform/linux/dbus/geoclue_location_provider.h"
#include "platform/fake/manual_clock.h"
#include "platform/x11_test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

using test::waitUntil;

const QString kService = QStringLiteral("org.freedesktop.GeoClue2");
const QString kMockTemplate = QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/geoclue2_mock.py");

// A private bus with a scripted GeoClue2 on it (or none), so no test reaches the
// machine's real location service.
class PrivateBus {
public:
    PrivateBus()
    {
        daemon_.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(test::kSettleTimeoutMs))
            return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        name_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(name_);
        for (QProcess* process : {&mock_, &daemon_}) {
            process->kill();
            process->waitForFinished();
        }
    }
    bool ok() const { return !address_.isEmpty(); }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(address_, name_); }

    // Starts the mock GeoClue2 with the template's parameters; true once it is on the bus.
    bool startGeoClue(const QJsonObject& parameters)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        mock_.setProcessEnvironment(environment);
        mock_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mock_.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"), QStringLiteral("-t"),
                kMockTemplate, QStringLiteral("-p"),
                QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))});
        QDBusConnection bus = connection();
        return waitUntil([&] { return bus.interface()->isServiceRegistered(kService).value(); });
    }

    QVariant clientProperty(const QString& name) const
    {
        QDBusMessage get = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/GeoClue2/Client/1"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.GeoClue2.Client") << name;
        QDBusReply<QDBusVariant> reply = connection().call(get);
        return reply.isValid() ? reply.value().variant() : QVariant();
    }

private:
    QProcess daemon_;
    QProcess mock_;
    QString address_;
    QString name_;
};

class GeoClueLocationProviderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.ok()); }

    PrivateBus bus;
    ManualClock clock {700000000, 1000};
};

TEST_F(GeoClueLocationProviderTest, AStartedClientIsAuthorisedAndReportsFixes)
{
    // 2023-01-01 00:00:00 UTC, half a second in.
    const quint64 unixSeconds = 1672531200;
    ASSERT_TRUE(bus.startGeoClue({{"fix",
        QJsonObject {{"latitude", 51.5}, {"longitude", -0.12}, {"accuracy", 65.0},
            {"seconds", double(unixSeconds)}}}}));
    GeoClueLocationProvider provider(bus.connection(), clock);
    provider.configure(100, 100);
    QList<LocationFix> received;
    QObject::connect(&provider, &LocationProvider::locationsUpdated,
        [&](const QList<LocationFix>& fixes) { received += fixes; });
    int authorizationChanges = 0;
    QObject::connect(&provider, &LocationProvider::authorizationChanged, [&] {
        ++authorizationChanges;
        provider.startUpdating(); // as a location user does once authorised
    });

    EXPECT_TRUE(provider.servicesEnabled());
    EXPECT_EQ(provider.authorization(), LocationAuthorization::notDetermined);
    provider.requestAuthorization();
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));

    EXPECT_EQ(provider.authorization(), LocationAuthorization::authorized);
    EXPECT_EQ(authorizationChanges, 1);
    EXPECT_DOUBLE_EQ(received.last().latitude, 51.5);
    EXPECT_DOUBLE_EQ(received.last().longitude, -0.12);
    EXPECT_DOUBLE_EQ(received.last().horizontalAccuracy, 65.0);
    EXPECT_DOUBLE_EQ(received.last().timestamp, double(unixSeconds) + 0.5 - kReferenceDateOffset);
    EXPECT_EQ(bus.clientProperty("DesktopId").toString(), "plomvex");
    EXPECT_EQ(bus.clientProperty("DistanceThreshold").toUInt(), 100u);
    EXPECT_EQ(bus.clientProperty("RequestedAccuracyLevel").toUInt(), 8u); // better than street level

    provider.stopUpdating();
    EXPECT_TRUE(waitUntil([&] { return !bus.clientProperty("Active").toBool(); }));
}

TEST_F(GeoClueLocationProviderTest, AnAuthorisationRequestAloneLeavesTheClientStopped)
{
    ASSERT_TRUE(bus.startGeoClue({}));
    GeoClueLocationProvider provider(bus.connection(), clock);
    provider.requestAuthorization();
    ASSERT_TRUE(waitUntil([&] { return provider.authorization() == LocationAuthorization::authorized; }));
    EXPECT_TRUE(waitUntil([&] { return !bus.clientProperty("Active").toBool(); }));
}

TEST_F(GeoClueLocationProviderTest, ARefusalByTheAgentIsADenial)
{
    ASSERT_TRUE(bus.startGeoClue({{"deny", true}}));
    GeoClueLocationProvider provider(bus.connection(), clock);
    int failures = 0;
    QObject::connect(&provider, &LocationProvider::failed, [&] { ++failures; });
    provider.requestAuthorization();
    ASSERT_TRUE(waitUntil([&] { return provider.authorization() == LocationAuthorization::denied; }));
    EXPECT_EQ(failures, 0);
}

TEST_F(GeoClueLocationProviderTest, WithoutGeoClueLocationServicesAreOff)
{
    GeoClueLocationProvider provider(bus.connection(), clock);
    EXPECT_FALSE(provider.servicesEnabled());
    provider.requestAuthorization();
    provider.startUpdating();
    EXPECT_EQ(provider.authorization(), LocationAuthorization::notDetermined);
}

TEST(GeoClueWithoutBusTest, ADisconnectedBusMeansLocationServicesAreOff)
{
    ManualClock clock;
    GeoClueLocationProvider provider(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                         QStringLiteral("plomvex-no-bus")),
        clock);
    EXPECT_FALSE(provider.servicesEnabled());
    provider.requestAuthorization();
}

TEST(LocationFixTest, DistanceIsTheGreatCircleDistanceInMetres)
{
    LocationFix fix {0, 0, 10, 0};
    EXPECT_NEAR(fix.distanceTo(1, 0), 111195.1, 0.5); // one degree of a meridian
    EXPECT_DOUBLE_EQ(fix.distanceTo(0, 0), 0);
    LocationFix site {48.8584, 2.2945, 10, 0};
    EXPECT_NEAR(site.distanceTo(48.8584, 2.2945 + 0.0027), 197.6, 1.0); // ~200 m east
}

} // namespace
} // namespace plomvex
