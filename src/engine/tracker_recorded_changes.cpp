// The updates with one fixed change each; every one goes through Tracker::update.
#include "engine/preferences_change.h"
#include "engine/tracker.h"

namespace plomvex {

bool Tracker::updateClearingPause()
{
    return update([](TrackingData& data) {
        data.pausedItemID.reset();
        data.pausedReason.reset();
        data.breakStartedAt.reset();
        data.timerCarry.reset();
        data.groupClock.reset();
        data.focusProgress.reset();
    });
}

bool Tracker::updatePreferences(const AccountabilityPreferences& preferences)
{
    const Date date = clock().now();
    return update([&](TrackingData& data) { setPreferences(data, preferences, date); });
}

bool Tracker::updateOnboarded()
{
    return update([](TrackingData& data) { data.onboarded = true; });
}

bool Tracker::updateSchoolSite(double latitude, double longitude)
{
    return update([=](TrackingData& data) { data.schoolSite = SchoolSite{latitude, longitude}; });
}

bool Tracker::updateLinkedWellness(const std::vector<WellnessEntry>& entries)
{
    return update([&](TrackingData& data) { data.linkedWellness = entries; });
}

bool Tracker::updateFloatingPreferences(const FloatingPreferences& preferences)
{
    return update([&](TrackingData& data) { data.floatingPreferences = preferences; });
}

bool Tracker::updateFocusBlocker(const FocusBlockerPreferences& preferences)
{
    return update([&](TrackingData& data) { data.focusBlocker = preferences; });
}

bool Tracker::updateHomeMusicEnabled(bool enabled)
{
    return update([=](TrackingData& data) { data.homeMusicEnabled = enabled; });
}

bool Tracker::updateHomeAppearance(const HomeAppearance& appearance)
{
    return update([&](TrackingData& data) { data.homeAppearance = appearance; });
}

bool Tracker::updateClearingHomeWallpaperID()
{
    return update([](TrackingData& data) { data.homeWallpaperID.reset(); });
}

bool Tracker::updateWorkItemDetails(int index, const QString& name, std::optional<WorkGroup> group,
                                    const std::optional<QString>& contextTerms)
{
    // The caller looks the index up just before; a stale one must not edit another item.
    if (!readFailed() && (index < 0 || static_cast<size_t>(index) >= data().items.size()))
        return false;
    return update([&](TrackingData& data) {
        WorkItem& item = data.items[static_cast<size_t>(index)];
        item.name = name;
        item.group = group;
        if (contextTerms)
            item.contextTerms = contextTerms;
    });
}

bool Tracker::updateDesktopClockEnabled(bool enabled)
{
    return update([=](TrackingData& data) { data.desktopClockEnabled = enabled; });
}

bool Tracker::updateActivityEnabled(bool enabled)
{
    return update([=, this](TrackingData& data) {
        foldPendingEngagement(data);
        data.activityEnabled = enabled;
    });
}

bool Tracker::updateLocationEnabled(bool enabled)
{
    return update([=](TrackingData& data) { data.locationEnabled = enabled; });
}

bool Tracker::updateClearingSchoolSite()
{
    return update([](TrackingData& data) { data.schoolSite.reset(); });
}

bool Tracker::updateOverlayEnabled(bool enabled)
{
    return update([=](TrackingData& data) { data.overlayEnabled = enabled; });
}

bool Tracker::updateDesktopClockQuotes(bool enabled)
{
    return update([=](TrackingData& data) { data.desktopClockQuotes = enabled; });
}

bool Tracker::updateCheckInPhoneLikely(bool phoneLikely)
{
    return update([=](TrackingData& data) {
        if (data.checkIn)
            data.checkIn->phoneLikely = phoneLikely;
    });
}

bool Tracker::updateHomeDisplayName(const QString& name)
{
    return update([&](TrackingData& data) {
        if (name.isEmpty())
            data.homeDisplayName.reset();
        else
            data.homeDisplayName = name;
    });
}

bool Tracker::updateAccentName(AccentChoice accent)
{
    return update([=](TrackingData& data) { data.accentName = storedText(accent); });
}

bool Tracker::updateContextPromptsEnabled(bool enabled)
{
    return update([=](TrackingData& data) { data.contextPromptsEnabled = enabled; });
}

} // namespace plomvex
