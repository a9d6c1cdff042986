#include "checks/camera/captures_content.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

CaptureFile capture(int n, CaptureKind kind, std::optional<ScreenFrameRole> role = std::nullopt)
{
    return CaptureFile{QStringLiteral("/c/%1.jpg").arg(n), 800000000.0 - n, kind, role};
}

TEST(CapturesContentTest, FilterByKindAndCheckedWindowsKeepsOrderAndAtMostSixty)
{
    std::vector<CaptureFile> many;
    for (int n = 0; n < 70; ++n)
        many.push_back(capture(n, CaptureKind::screen, ScreenFrameRole::checked));
    const std::vector<CaptureFile> shown = filteredCaptures(many, std::nullopt, false);
    ASSERT_EQ(shown.size(), 60u);
    EXPECT_EQ(shown.front(), many.front());
    EXPECT_EQ(shown.back(), many[59]);

    const std::vector<CaptureFile> mixed = {
        capture(0, CaptureKind::camera),
        capture(1, CaptureKind::screen, ScreenFrameRole::checked),
        capture(2, CaptureKind::screen, ScreenFrameRole::snapshot),
        capture(3, CaptureKind::screen),
        capture(4, CaptureKind::camera),
        capture(5, CaptureKind::camera),
    };
    EXPECT_EQ(filteredCaptures(mixed, CaptureKind::camera, false),
              (std::vector<CaptureFile>{mixed[0], mixed[4], mixed[5]}));
    EXPECT_EQ(filteredCaptures(mixed, CaptureKind::screen, false).size(), 3u);
    EXPECT_EQ(filteredCaptures(mixed, CaptureKind::screen, true), (std::vector<CaptureFile>{mixed[1]}));
    EXPECT_EQ(filteredCaptures(mixed, std::nullopt, true).size(), 6u) << "the toggle counts only with Screen";
}

TEST(CapturesContentTest, Texts)
{
    EXPECT_EQ(captureTitle(capture(0, CaptureKind::screen, ScreenFrameRole::checked)), "Checked window");
    EXPECT_EQ(captureTitle(capture(0, CaptureKind::screen, ScreenFrameRole::snapshot)), "Display snapshot");
    EXPECT_EQ(captureTitle(capture(0, CaptureKind::screen)), "Screen");
    EXPECT_EQ(captureTitle(capture(0, CaptureKind::camera)), "Camera");

    EXPECT_EQ(emptyCapturesTitle(std::nullopt), "No saved captures");
    EXPECT_EQ(emptyCapturesTitle(CaptureKind::screen), "No saved screen captures");
    EXPECT_EQ(emptyCapturesTitle(CaptureKind::camera), "No saved camera captures");
    EXPECT_EQ(emptyCapturesHint(CaptureKind::screen, true), "New checked windows appear here after screen analysis.");
    EXPECT_EQ(emptyCapturesHint(CaptureKind::camera, true),
              "Turn on thumbnail storage above. New samples appear here as checks run.");

    EXPECT_EQ(dayCountText(1, "1 day", " days"), "1 day");
    EXPECT_EQ(dayCountText(7, "1 day", " days"), "7 days");
    EXPECT_EQ(dayCountText(0, "1 day", " days"), "0 days");
}

TEST(CapturesContentTest, KeepForSelectsOnlyItsOptions)
{
    const std::vector<std::pair<std::optional<std::int64_t>, std::optional<int>>> cases = {
        {std::nullopt, 7}, {1, 1}, {14, 14}, {3, std::nullopt}, {45, 30}, {0, 1}, {-5, 1}};
    for (const auto& [stored, shown] : cases) {
        AccountabilityPreferences preferences;
        preferences.captureDays = stored;
        EXPECT_EQ(keepForDays(preferences), shown) << stored.value_or(-99);
    }
}

} // namespace
} // namespace plomvex
