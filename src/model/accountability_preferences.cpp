#include "model/accountability_preferences.h"

#include "model/bounds.h"
#include "model/stored_text_table.h"

namespace plomvex {

namespace {

constexpr StoredTextTable<AutomaticScreenScope, 3> kScopeTexts{{{
    {AutomaticScreenScope::off, "Off"},
    {AutomaticScreenScope::foreground, "Follow foreground app"},
    {AutomaticScreenScope::all, "All displays and on-screen windows"},
}}};

constexpr std::int64_t kMinIdleMinutes = 1;
constexpr std::int64_t kMaxIdleMinutes = 30;
constexpr std::int64_t kMinReplySeconds = 60;
constexpr std::int64_t kMaxReplySeconds = 180;
constexpr std::int64_t kMinGraceSeconds = 15;
constexpr std::int64_t kMaxGraceSeconds = 180;
constexpr std::int64_t kDefaultScreenSeconds = 15;
constexpr std::int64_t kMinScreenSeconds = 5;
constexpr std::int64_t kMaxScreenSeconds = 120;
constexpr std::int64_t kDefaultVisualWindowSeconds = 45;
constexpr std::int64_t kMinVisualWindowSeconds = 45;
constexpr std::int64_t kMaxVisualWindowSeconds = 240;
constexpr std::int64_t kDefaultCameraSeconds = 30;
constexpr std::int64_t kMinCameraSeconds = 15;
constexpr std::int64_t kMaxCameraSeconds = 180;
constexpr std::int64_t kDefaultCaptureDays = 7;
constexpr std::int64_t kMinCaptureDays = 1;
constexpr std::int64_t kMaxCaptureDays = 30;

} // namespace

QString storedText(AutomaticScreenScope scope) { return kScopeTexts.text(scope); }
std::optional<AutomaticScreenScope> automaticScreenScopeFromStoredText(const QString& text)
{
    return kScopeTexts.find(text);
}
std::array<AutomaticScreenScope, 3> allAutomaticScreenScopes() { return kScopeTexts.cases(); }

AccountabilityPreferences effectiveAccountabilityPreferences(
    const std::optional<AccountabilityPreferences>& stored)
{
    // The default-constructed record is the default record.
    return stored.value_or(AccountabilityPreferences{});
}

std::int64_t idleLimitMinutes(const AccountabilityPreferences& p)
{
    return keptWithin(p.idleMinutes, kMinIdleMinutes, kMaxIdleMinutes);
}

std::int64_t replyWindowSeconds(const AccountabilityPreferences& p)
{
    if (p.checkInGraceSeconds)
        return keptWithin(*p.checkInGraceSeconds, kMinGraceSeconds, kMaxGraceSeconds);
    return keptWithin(p.replySeconds, kMinReplySeconds, kMaxReplySeconds);
}

std::int64_t screenCheckSeconds(const AccountabilityPreferences& p)
{
    if (!p.screenSeconds)
        return kDefaultScreenSeconds;
    return keptWithin(*p.screenSeconds, kMinScreenSeconds, kMaxScreenSeconds);
}

std::int64_t checkInVisualWindowSeconds(const AccountabilityPreferences& p)
{
    if (!p.screenSeconds)
        return kDefaultVisualWindowSeconds;
    // The stored value is taken as at least 5 s but not yet capped at 120 s; the
    // doubled value is capped by the window's own range, so no overflow is possible.
    const std::int64_t interval = keptWithin(*p.screenSeconds, kMinScreenSeconds, kMaxVisualWindowSeconds);
    return keptWithin(interval * 2, kMinVisualWindowSeconds, kMaxVisualWindowSeconds);
}

std::int64_t cameraCheckSeconds(const AccountabilityPreferences& p)
{
    if (!p.cameraSeconds)
        return kDefaultCameraSeconds;
    return keptWithin(*p.cameraSeconds, kMinCameraSeconds, kMaxCameraSeconds);
}

std::int64_t captureRetentionDays(const AccountabilityPreferences& p)
{
    if (!p.captureDays)
        return kDefaultCaptureDays;
    return keptWithin(*p.captureDays, kMinCaptureDays, kMaxCaptureDays);
}

AutomaticScreenScope effectiveScreenScope(const AccountabilityPreferences& p)
{
    return p.automaticScreenScope.value_or(AutomaticScreenScope::off);
}

bool automaticScreenChecksOn(const AccountabilityPreferences& p)
{
    return p.screenChecks && effectiveScreenScope(p) != AutomaticScreenScope::off;
}

bool pausesOnSystemEvents(const AccountabilityPreferences& p) { return p.pauseOnSystemEvents.value_or(true); }
bool inactivityCameraOn(const AccountabilityPreferences& p) { return p.inactivityCamera.value_or(false); }
bool periodicCameraOn(const AccountabilityPreferences& p) { return p.periodicCamera.value_or(false); }
bool switchesAutomatically(const AccountabilityPreferences& p) { return p.switchAutomatically.value_or(false); }
bool quietCheckInsOn(const AccountabilityPreferences& p) { return p.quietCheckIns.value_or(false); }
bool savesScreenSamples(const AccountabilityPreferences& p) { return p.saveScreenSamples.value_or(false); }
bool savesCameraSamples(const AccountabilityPreferences& p) { return p.saveCameraSamples.value_or(false); }

bool stopsAtBlockEnd(const std::optional<AccountabilityPreferences>& stored)
{
    return stored && stored->stopAtBlockEnd.value_or(false);
}

} // namespace plomvex
