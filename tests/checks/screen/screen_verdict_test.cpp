#include "checks/screen/screen_verdict.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

// The texts are shown to the user and stored, so each one is fixed to the character.
TEST(ScreenVerdictText, EachVerdictHasItsOwnText)
{
    const struct {
        ScreenVerdict verdict;
        const char* text;
    } texts[] = {
        {ScreenVerdict::matches, "Matches selected work"},
        {ScreenVerdict::matchingMedia, "Video title matches selected work"},
        {ScreenVerdict::different, "Possible work switch"},
        {ScreenVerdict::media, "Video or entertainment \u00B7 review context"},
        {ScreenVerdict::meeting, "Meeting controls visible"},
        {ScreenVerdict::voice, "Voice controls visible"},
        {ScreenVerdict::uncertain, "No matching work context"},
        {ScreenVerdict::unreadable, "No readable screen text"},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(displayText(t.verdict), QString::fromUtf8(t.text));
        EXPECT_EQ(screenVerdictFromText(QString::fromUtf8(t.text)), t.verdict) << t.text;
    }
}

} // namespace
} // namespace plomvex
