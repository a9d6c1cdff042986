#include "dbus_mock_bus.h"
#include "platform/linux/avahi_service_advertiser.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

const QString kAvahi = QStringLiteral("org.freedesktop.Avahi");
const QString kGroup = QStringLiteral("/Client1/EntryGroup1");
const QString kTemplate = QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/avahi_mock.py");
const QString kType = QStringLiteral("_plomvex-link._tcp");

bool startAvahi(test::MockBus& bus, const QJsonObject& parameters)
{
    return bus.startMock(kAvahi, {QStringLiteral("-t"), kTemplate, QStringLiteral("-p"),
                                  QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))});
}

int callCount(const test::MockBus& bus, const char* method)
{
    return int(bus.methodCalls(kAvahi, kGroup, QString::fromLatin1(method)).size());
}

TEST(AvahiServiceAdvertiserTest, AdvertisesUnderTheHostNameAndFreesTheGroupWhenWithdrawn)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    ASSERT_TRUE(startAvahi(bus, {}));
    {
        AvahiServiceAdvertiser advertiser(bus.connection());
        ASSERT_EQ(advertiser.advertise(kType, 52731), ServiceAdvertiser::Result::advertised);

        const QList<QVariantList> added = bus.methodCalls(kAvahi, kGroup, QStringLiteral("AddService"));
        ASSERT_EQ(added.size(), 1);
        ASSERT_EQ(added.first().size(), 9);
        EXPECT_EQ(added.first().at(3).toString(), QStringLiteral("deskhost"));
        EXPECT_EQ(added.first().at(4).toString(), kType);
        EXPECT_EQ(added.first().at(7).toUInt(), 52731u);
        EXPECT_EQ(callCount(bus, "Commit"), 1);
        EXPECT_EQ(callCount(bus, "Free"), 0);

        // Advertising again replaces the entry rather than adding a second one.
        ASSERT_EQ(advertiser.advertise(kType, 52732), ServiceAdvertiser::Result::advertised);
        EXPECT_EQ(callCount(bus, "Free"), 1);

        advertiser.withdraw();
        EXPECT_EQ(callCount(bus, "Free"), 2);
        advertiser.withdraw(); // nothing left to free
        EXPECT_EQ(callCount(bus, "Free"), 2);
        ASSERT_EQ(advertiser.advertise(kType, 52733), ServiceAdvertiser::Result::advertised);
    }
    EXPECT_EQ(callCount(bus, "Free"), 3); // going away withdraws
}

TEST(AvahiServiceAdvertiserTest, ARefusalIsDeniedAndLeavesNoGroupBehind)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    ASSERT_TRUE(startAvahi(bus, {{QStringLiteral("deny"), true}}));
    AvahiServiceAdvertiser advertiser(bus.connection());
    EXPECT_EQ(advertiser.advertise(kType, 52731), ServiceAdvertiser::Result::denied);
    EXPECT_EQ(callCount(bus, "Commit"), 0);
    EXPECT_EQ(callCount(bus, "Free"), 1);
}

TEST(AvahiServiceAdvertiserTest, NoDaemonIsUnavailable)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    AvahiServiceAdvertiser advertiser(bus.connection());
    EXPECT_EQ(advertiser.advertise(kType, 52731), ServiceAdvertiser::Result::unavailable);
    advertiser.withdraw();
}

} // namespace
} // namespace plomvex
