#pragma once

#include "engine/accent_choice.h"
#include "model/tracking_data.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace plomvex {

class Tracker;

inline constexpr qsizetype kGreetingNameLimit = 35;
inline constexpr const char* kSessionRulesCaption =
    "Automatic switching uses repeated, unambiguous matches in the front window. "
    "Set recognition phrases under Work items.";

enum class SessionRule { pauseOnSystemEvents, stopAtBlockEnd, contextPrompts, switchAutomatically };

struct SessionRuleToggle {
    SessionRule rule = SessionRule::pauseOnSystemEvents;
    QString text;
    bool on = false;
};

struct WorkSettingsContent {
    bool saveNameEnabled = false; // the draft differs from the effective greeting name
    AccentChoice accent = AccentChoice::ember;
    std::vector<SessionRuleToggle> rules; // in listing order
};

// `greetingName` is the effective greeting name (homeDisplayName of the stored name and
// the account's full name); `nameDraft` is the text in the greeting field.
WorkSettingsContent workSettingsContent(const TrackingData& data, const QString& nameDraft,
                                        const QString& greetingName);

// Stores the draft, trimmed and cut to 35 characters (an empty name removes the stored
// one). On success gives the text the field shows next: the effective greeting name.
std::optional<QString> saveGreetingName(Tracker& tracker, const QString& nameDraft, const QString& fullUserName);

// Sets one flag on the effective preferences and stores the whole record.
void setAccountabilityFlag(Tracker& tracker, std::optional<bool> AccountabilityPreferences::*flag, bool value);

// Stores the context-suggestion setting; turning it off closes an open task question
// through `closeContextQuestion` once the change is stored.
bool setContextPromptsEnabled(Tracker& tracker, bool enabled, const std::function<void()>& closeContextQuestion);

// The toggle of `rule` changed to `on`.
void setSessionRule(Tracker& tracker, SessionRule rule, bool on, const std::function<void()>& closeContextQuestion);

} // namespace plomvex
