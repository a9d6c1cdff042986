#include "engine/presence.h"
#include "engine/school_location.h"
#include "platform/fake/fake_location_provider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plomvex {
namespace {

constexpr double kSiteLat = 48.2;
constexpr double kSiteLon = 16.37;

// A fix `metres` north of the site.
LocationFix fixNorth(double metres, double accuracy, Date at)
{
    const double degrees = metres / 6371008.8 * 180 / 3.14159265358979323846;
    return LocationFix{kSiteLat + degrees, kSiteLon, accuracy, at};
}

TEST(SchoolPresence, FirstMatchWins)
{
    const Date now = 50'000;
    struct Case {
        const char* name;
        PresenceInputs in;
        Presence expected;
    };
    const SchoolCoordinate site{kSiteLat, kSiteLon};
    const std::vector<Case> cases = {
        {"off", {false, true, site, fixNorth(0, 5, now), false}, Presence::disabled},
        {"services off", {true, false, site, fixNorth(0, 5, now), false}, Presence::unavailable},
        {"no site, even before a fix", {true, true, std::nullopt, std::nullopt, false}, Presence::noSchool},
        {"100 m with 150 m accuracy", {true, true, site, fixNorth(100, 150, now), false}, Presence::nearSchool},
        {"300 m with 40 m accuracy", {true, true, site, fixNorth(300, 40, now), false}, Presence::away},
        {"260 m with 20 m accuracy", {true, true, site, fixNorth(260, 20, now), false}, Presence::uncertain},
        {"invalid accuracy is ignored", {true, true, site, fixNorth(0, -1, now), false}, Presence::pending},
        {"599 s old", {true, true, site, fixNorth(0, 5, now - 599), false}, Presence::nearSchool},
        {"600 s old", {true, true, site, fixNorth(0, 5, now - 600), false}, Presence::pending},
        {"600 s ahead", {true, true, site, fixNorth(0, 5, now + 600), false}, Presence::pending},
        {"stale after a failure", {true, true, site, fixNorth(0, 5, now - 900), true}, Presence::unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(schoolPresence(c.in, now), c.expected);
    }
}

TEST(SchoolPresence, Texts)
{
    EXPECT_EQ(displayText(Presence::disabled), "Location off");
    EXPECT_EQ(displayText(Presence::noSchool), "School location needed");
    EXPECT_EQ(displayText(Presence::uncertain), "School proximity uncertain");
}

TEST(SchoolPresence, CoordinateValidation)
{
    EXPECT_TRUE(isValidSchoolCoordinate(90, -180));
    EXPECT_FALSE(isValidSchoolCoordinate(90.0001, 0));
    EXPECT_FALSE(isValidSchoolCoordinate(0, 180.5));
    EXPECT_FALSE(isValidSchoolCoordinate(std::numeric_limits<double>::infinity(), 0));
    EXPECT_FALSE(isValidSchoolCoordinate(0, std::nan("")));
}

TEST(SchoolLocation, FollowsTheSwitchTheAuthorisationAndTheFixes)
{
    FakeLocationProvider provider;
    SchoolLocation location(provider);
    EXPECT_EQ(provider.desiredAccuracy(), 100);
    EXPECT_EQ(provider.distanceFilter(), 100);
    const SchoolCoordinate site{kSiteLat, kSiteLon};
    const Date now = 1000;

    location.setEnabled(true);
    EXPECT_EQ(provider.authorizationRequests(), 1);
    EXPECT_FALSE(provider.updating());
    EXPECT_EQ(location.presence(std::nullopt, now), Presence::noSchool);
    provider.setAuthorization(LocationAuthorization::authorized);
    EXPECT_TRUE(provider.updating());

    provider.deliver({fixNorth(300, 40, now)});
    EXPECT_EQ(location.presence(site, now), Presence::away);

    // Off and on again drops the fix.
    location.setEnabled(false);
    EXPECT_FALSE(provider.updating());
    EXPECT_EQ(location.presence(site, now), Presence::disabled);
    location.setEnabled(true);
    EXPECT_EQ(location.presence(site, now), Presence::pending);

    provider.fail();
    EXPECT_EQ(location.presence(site, now), Presence::unavailable);
    provider.deliver({fixNorth(10, 5, now)});
    EXPECT_EQ(location.presence(site, now), Presence::nearSchool);

    provider.setAuthorization(LocationAuthorization::denied);
    EXPECT_FALSE(provider.updating());
    EXPECT_EQ(location.presence(site, now), Presence::unavailable);
}

} // namespace
} // namespace plomvex
