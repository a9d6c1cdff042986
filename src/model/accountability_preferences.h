#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace plomvex {

// What automatic screen checks look at.
enum class AutomaticScreenScope { off, foreground, all };
// "Off", "Follow foreground app", "All displays and on-screen windows"
QString storedText(AutomaticScreenScope scope);
std::optional<AutomaticScreenScope> automaticScreenScopeFromStoredText(const QString& text);
std::array<AutomaticScreenScope, 3> allAutomaticScreenScopes();

// The user's check-in and verification settings, as stored. Numbers are kept as entered;
// the bounds apply where they are used (see the use-site helpers below).
struct AccountabilityPreferences {
    bool checkIns = false;
    std::int64_t idleMinutes = 5;
    std::int64_t replySeconds = 90;
    bool screenChecks = false;
    bool cameraChecks = false;
    std::optional<bool> inactivityCamera;
    std::optional<bool> periodicCamera;
    std::optional<AutomaticScreenScope> automaticScreenScope;
    std::optional<std::int64_t> screenSeconds;
    std::optional<std::int64_t> cameraSeconds;
    std::optional<bool> switchAutomatically;
    std::optional<bool> pauseOnSystemEvents;
    std::optional<bool> stopAtBlockEnd;
    std::optional<bool> quietCheckIns;
    std::optional<std::int64_t> checkInGraceSeconds;
    std::optional<bool> saveScreenSamples;
    std::optional<bool> saveCameraSamples;
    std::optional<std::int64_t> captureDays;

    bool operator==(const AccountabilityPreferences&) const = default;
};

// The effective record: the stored one unchanged, or the default record (check-ins off,
// 5 idle minutes, 90 reply seconds, screen and camera checks off, every optional field
// absent). Clamps nothing.
AccountabilityPreferences effectiveAccountabilityPreferences(
    const std::optional<AccountabilityPreferences>& stored);

// Use-site readings of the effective record: each applies the default for an absent
// value and keeps the value inside its inclusive bounds. Nothing is stored.
std::int64_t idleLimitMinutes(const AccountabilityPreferences& p);        // 1..30
std::int64_t replyWindowSeconds(const AccountabilityPreferences& p);      // grace 15..180, else reply 60..180
std::int64_t screenCheckSeconds(const AccountabilityPreferences& p);      // 5..120, absent 15
std::int64_t checkInVisualWindowSeconds(const AccountabilityPreferences& p); // 2*max(screen,5) in 45..240, absent 45
std::int64_t cameraCheckSeconds(const AccountabilityPreferences& p);      // 15..180, absent 30
std::int64_t captureRetentionDays(const AccountabilityPreferences& p);    // 1..30, absent 7
AutomaticScreenScope effectiveScreenScope(const AccountabilityPreferences& p); // absent: off
// Whether automatic screen checks may run at all: `screenChecks` on and a scope other than off.
bool automaticScreenChecksOn(const AccountabilityPreferences& p);
bool pausesOnSystemEvents(const AccountabilityPreferences& p); // absent counts as on
// Absent flags count as off.
bool inactivityCameraOn(const AccountabilityPreferences& p);
bool periodicCameraOn(const AccountabilityPreferences& p);
bool switchesAutomatically(const AccountabilityPreferences& p);
bool quietCheckInsOn(const AccountabilityPreferences& p);
bool savesScreenSamples(const AccountabilityPreferences& p);
bool savesCameraSamples(const AccountabilityPreferences& p);
// Read from the stored field: off when the whole record or the field is absent.
bool stopsAtBlockEnd(const std::optional<AccountabilityPreferences>& stored);

} // namespace plomvex
