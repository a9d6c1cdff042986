#include "engine/data_file.h"
#include "tracker_fixture.h"

namespace plomvex {
namespace {

class HomeQuoteTest : public test::TrackerTest {
protected:
    std::unique_ptr<Tracker> tracker;
    int quoteChanges = 0;

    void launch(std::optional<HomeClockPreferences> homeClock)
    {
        TrackingData stored;
        stored.homeClock = homeClock;
        ASSERT_TRUE(saveTrackingData(stored, dataFile).ok());
        tracker = makeTracker();
        QObject::connect(tracker.get(), &Tracker::homeQuoteChanged, [this] { ++quoteChanges; });
    }

    static HomeClockPreferences clockWith(QuoteMood mood)
    {
        HomeClockPreferences p;
        p.enabled = true;
        p.mood = mood;
        return p;
    }
};

TEST_F(HomeQuoteTest, PublishesOnlyWhenTheShownQuoteChanges)
{
    launch(std::nullopt); // the default home clock: all moods
    EXPECT_FALSE(tracker->homeQuote());
    tracker->refreshHomeQuote(1000);
    EXPECT_EQ(tracker->homeQuote(), DesktopQuote::defaultQuote());
    EXPECT_EQ(quoteChanges, 1);

    for (double t : {1001.0, 1300.0, 1599.0})
        tracker->refreshHomeQuote(t);
    EXPECT_EQ(tracker->homeQuote(), DesktopQuote::defaultQuote());
    EXPECT_EQ(quoteChanges, 1);

    tracker->refreshHomeQuote(1600);
    ASSERT_TRUE(tracker->homeQuote());
    EXPECT_NE(tracker->homeQuote(), DesktopQuote::defaultQuote());
    EXPECT_EQ(tracker->homeQuote(), tracker->homeQuotes().current);
    EXPECT_EQ(quoteChanges, 2);
}

TEST_F(HomeQuoteTest, FollowsTheStoredMood)
{
    launch(clockWith(QuoteMood::innovation));
    clock.setUptime(2000);
    tracker->refreshHomeQuote(2000);
    ASSERT_TRUE(tracker->homeQuote());
    EXPECT_EQ(tracker->homeQuote()->mood, QuoteMood::innovation);

    // Storing a new mood refreshes at once: off clears the quote, all brings back the default.
    clock.setUptime(2010);
    tracker->changeHomeClock(clockWith(QuoteMood::off), kStart);
    EXPECT_FALSE(tracker->homeQuote());
    EXPECT_EQ(quoteChanges, 2);
    tracker->changeHomeClock(clockWith(QuoteMood::all), kStart);
    EXPECT_EQ(tracker->homeQuote(), DesktopQuote::defaultQuote());
    EXPECT_EQ(quoteChanges, 3);
}

} // namespace
} // namespace plomvex
