#include "platform/dbus_mock_bus.h"
#include "platform/linux/dbus/avahi_service_advertiser.h"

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

// The daemon stops, starts again, starts after us, or its server leaves running: each
// time the advertiser tells what holds and puts the service in again when it can.
TEST(AvahiServiceAdvertiserTest, FollowsTheDaemonAndAdvertisesAgainWhenItReturns)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    AvahiServiceAdvertiser advertiser(bus.connection());
    QList<ServiceAdvertiser::Result> changes;
    advertiser.onChange = [&](ServiceAdvertiser::Result now) { changes << now; };

    // No daemon yet: unavailable, and advertised once it starts.
    ASSERT_EQ(advertiser.advertise(kType, 52731), ServiceAdvertiser::Result::unavailable);
    ASSERT_TRUE(startAvahi(bus, {}));
    ASSERT_TRUE(test::waitUntil([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes, QList {ServiceAdvertiser::Result::advertised});
    EXPECT_EQ(callCount(bus, "AddService"), 1);
    EXPECT_EQ(callCount(bus, "Commit"), 1);

    // The daemon goes (an upgrade restarts it): unavailable, then in again on the new one.
    ASSERT_TRUE(bus.stopMock(kAvahi));
    ASSERT_TRUE(test::waitUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes.back(), ServiceAdvertiser::Result::unavailable);
    ASSERT_TRUE(startAvahi(bus, {}));
    ASSERT_TRUE(test::waitUntil([&] { return changes.size() == 3; }));
    EXPECT_EQ(changes.back(), ServiceAdvertiser::Result::advertised);
    const QList<QVariantList> added = bus.methodCalls(kAvahi, kGroup, QStringLiteral("AddService"));
    ASSERT_EQ(added.size(), 1); // the new daemon's log
    EXPECT_EQ(added.first().at(7).toUInt(), 52731u);

    // The server leaves running (a host-name change resets every group) and comes back.
    ASSERT_TRUE(bus.emitFromService(kAvahi, QStringLiteral("/"), QStringLiteral("org.freedesktop.Avahi.Server"),
                                    QStringLiteral("StateChanged"), QStringLiteral("is"), {1, QString()}));
    ASSERT_TRUE(test::waitUntil([&] { return changes.size() == 4; }));
    EXPECT_EQ(changes.back(), ServiceAdvertiser::Result::unavailable);
    EXPECT_EQ(callCount(bus, "Free"), 1);
    ASSERT_TRUE(bus.emitFromService(kAvahi, QStringLiteral("/"), QStringLiteral("org.freedesktop.Avahi.Server"),
                                    QStringLiteral("StateChanged"), QStringLiteral("is"), {2, QString()}));
    ASSERT_TRUE(test::waitUntil([&] { return changes.size() == 5; }));
    EXPECT_EQ(changes.back(), ServiceAdvertiser::Result::advertised);
    EXPECT_EQ(callCount(bus, "AddService"), 2);

    // The entry collides with another host's: in again at once under Avahi's next name.
    ASSERT_TRUE(bus.emitFromService(kAvahi, kGroup, QStringLiteral("org.freedesktop.Avahi.EntryGroup"),
                                    QStringLiteral("StateChanged"), QStringLiteral("is"), {3, QString()}));
    ASSERT_TRUE(test::waitUntil([&] { return callCount(bus, "AddService") == 3; }));
    EXPECT_EQ(bus.methodCalls(kAvahi, kGroup, QStringLiteral("AddService")).back().at(3).toString(),
              QStringLiteral("deskhost #2"));
    EXPECT_EQ(callCount(bus, "Commit"), 3);
    EXPECT_EQ(changes.size(), 5); // advertised all along

    // Withdrawn, the daemon's comings and goings are none of our business.
    advertiser.withdraw();
    ASSERT_TRUE(bus.stopMock(kAvahi));
    ASSERT_TRUE(startAvahi(bus, {}));
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(changes.size(), 5);
    EXPECT_EQ(callCount(bus, "AddService"), 0);
}

// Another service of the type holds the machine's name: the service goes in under the
// names Avahi offers in turn, and a name every offer collides with is given up in time.
TEST(AvahiServiceAdvertiserTest, ANameClashTakesAvahisAlternativeNames)
{
    struct Case {
        const char* name;
        int collisions;
        ServiceAdvertiser::Result result;
        const char* advertisedAs;
    };
    const Case cases[] = {
        {"one clash", 1, ServiceAdvertiser::Result::advertised, "deskhost #2"},
        {"two clashes", 2, ServiceAdvertiser::Result::advertised, "deskhost #3"},
        {"every name taken", 1000, ServiceAdvertiser::Result::unavailable, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MockBus bus;
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(startAvahi(bus, {{QStringLiteral("collisions"), c.collisions}}));
        AvahiServiceAdvertiser advertiser(bus.connection());
        EXPECT_EQ(advertiser.advertise(kType, 52731), c.result);
        const QList<QVariantList> added = bus.methodCalls(kAvahi, kGroup, QStringLiteral("AddService"));
        ASSERT_FALSE(added.isEmpty());
        EXPECT_EQ(added.first().at(3).toString(), QStringLiteral("deskhost"));
        if (c.advertisedAs) {
            EXPECT_EQ(added.size(), c.collisions + 1);
            EXPECT_EQ(added.back().at(3).toString(), QString::fromLatin1(c.advertisedAs));
            EXPECT_EQ(callCount(bus, "Commit"), 1);
        } else {
            EXPECT_LT(added.size(), 100);
            EXPECT_EQ(callCount(bus, "Commit"), 0);
        }
        // Advertised anew, the machine's name is tried first again.
        advertiser.withdraw();
        advertiser.advertise(kType, 52731);
        const QList<QVariantList> again = bus.methodCalls(kAvahi, kGroup, QStringLiteral("AddService"));
        ASSERT_GT(again.size(), added.size());
        EXPECT_EQ(again.at(added.size()).at(3).toString(), QStringLiteral("deskhost"));
    }
}

// Names under which the service went in, in order.
QStringList addedNames(const test::MockBus& bus)
{
    QStringList names;
    for (const QVariantList& call : bus.methodCalls(kAvahi, kGroup, QStringLiteral("AddService")))
        names << call.value(3).toString();
    return names;
}

// Kept out by a host that claims every name (here on the machine, or on the network,
// where the group itself reports the clash), or by a daemon that hung at start and came
// back: the service is tried again, from the machine's name, at growing intervals, and
// advertised once it can be.
TEST(AvahiServiceAdvertiserTest, AServiceKeptOutIsTriedAgainWithABackoffUntilItIsAdvertised)
{
    constexpr AvahiServiceAdvertiser::Retry retry {100, 400};
    // Tries while kept out this long: at 100, 300, 700, 1100 and 1500 ms with the waits
    // growing, fifteen without.
    constexpr int kKeptOutMs = 1600;
    enum class Keeper { everyNameHere, everyNameOnTheNetwork, hungDaemon };
    const std::pair<const char*, Keeper> cases[] = {
        {"every name taken on the machine", Keeper::everyNameHere},
        {"every name taken on the network", Keeper::everyNameOnTheNetwork},
        {"the daemon hung at start", Keeper::hungDaemon},
    };
    for (const auto& [name, keeper] : cases) {
        SCOPED_TRACE(name);
        test::MockBus bus;
        ASSERT_TRUE(bus.ok());
        QJsonObject parameters;
        if (keeper == Keeper::everyNameHere)
            parameters.insert(QStringLiteral("collisions"), 100000);
        if (keeper == Keeper::hungDaemon)
            parameters.insert(QStringLiteral("hang_ms"), 3500);
        ASSERT_TRUE(startAvahi(bus, parameters));
        AvahiServiceAdvertiser advertiser(bus.connection(), retry);
        QList<ServiceAdvertiser::Result> changes;
        advertiser.onChange = [&](ServiceAdvertiser::Result now) { changes << now; };
        const ServiceAdvertiser::Result first = advertiser.advertise(kType, 52731);

        if (keeper == Keeper::everyNameOnTheNetwork) {
            ASSERT_EQ(first, ServiceAdvertiser::Result::advertised);
            // Each name the service moves to is claimed in turn, until the renames run out.
            for (int clash = 0; clash < 100 && changes.isEmpty(); ++clash) {
                const int before = int(addedNames(bus).size());
                ASSERT_TRUE(bus.emitFromService(kAvahi, kGroup, QStringLiteral("org.freedesktop.Avahi.EntryGroup"),
                                                QStringLiteral("StateChanged"), QStringLiteral("is"), {3, QString()}));
                test::waitUntil([&] { return !changes.isEmpty() || addedNames(bus).size() > before; }, 2000);
            }
            ASSERT_EQ(changes, QList {ServiceAdvertiser::Result::unavailable});
            changes.clear();
            // The host leaves: the next try holds.
            ASSERT_TRUE(test::waitUntil([&] { return !changes.isEmpty(); }, 3000));
            EXPECT_EQ(changes, QList {ServiceAdvertiser::Result::advertised});
            EXPECT_EQ(addedNames(bus).back(), QStringLiteral("deskhost"));
            continue;
        }
        ASSERT_EQ(first, ServiceAdvertiser::Result::unavailable);
        if (keeper == Keeper::everyNameHere) {
            const auto tries = [&] { return addedNames(bus).count(QStringLiteral("deskhost")); };
            test::waitUntil([] { return false; }, kKeptOutMs);
            EXPECT_TRUE(changes.isEmpty());
            EXPECT_GE(tries(), 1 + 3) << "tried again while kept out";
            EXPECT_LE(tries(), 1 + 7) << "the waits between tries grow";
            ASSERT_TRUE(bus.call(kAvahi, QStringLiteral("/"), QStringLiteral("org.plomvex.AvahiTest"),
                                 QStringLiteral("SetCollisions"), {0}));
        }
        ASSERT_TRUE(test::waitUntil([&] { return !changes.isEmpty(); }, 5000));
        EXPECT_EQ(changes, QList {ServiceAdvertiser::Result::advertised});
        EXPECT_EQ(addedNames(bus).back(), QStringLiteral("deskhost"));
        // In, it is not tried again.
        const qsizetype added = addedNames(bus).size();
        test::waitUntil([] { return false; }, 3 * retry.longestRetryMs);
        EXPECT_EQ(addedNames(bus).size(), added);
    }
}

TEST(AvahiServiceAdvertiserTest, AServerNotYetRunningIsUnavailableUntilItRuns)
{
    test::MockBus bus;
    ASSERT_TRUE(bus.ok());
    ASSERT_TRUE(startAvahi(bus, {{QStringLiteral("state"), 1}}));
    AvahiServiceAdvertiser advertiser(bus.connection());
    QList<ServiceAdvertiser::Result> changes;
    advertiser.onChange = [&](ServiceAdvertiser::Result now) { changes << now; };
    EXPECT_EQ(advertiser.advertise(kType, 52731), ServiceAdvertiser::Result::unavailable);
    EXPECT_EQ(callCount(bus, "AddService"), 0);
    // Signals from anyone but the daemon are not the daemon's word.
    ASSERT_TRUE(bus.forge(QStringLiteral("/"), QStringLiteral("org.freedesktop.Avahi.Server"),
                          QStringLiteral("StateChanged"), {2, QString()}));
    test::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(changes.isEmpty());
    ASSERT_TRUE(bus.emitFromService(kAvahi, QStringLiteral("/"), QStringLiteral("org.freedesktop.Avahi.Server"),
                                    QStringLiteral("StateChanged"), QStringLiteral("is"), {2, QString()}));
    ASSERT_TRUE(test::waitUntil([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes, QList {ServiceAdvertiser::Result::advertised});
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
