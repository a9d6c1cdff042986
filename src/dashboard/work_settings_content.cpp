#include "dashboard/work_settings_content.h"
#include "model/linux_wording.h"

#include "engine/tracker.h"
#include "model/home_preferences.h"
#include "model/text.h"

namespace plomvex {

WorkSettingsContent workSettingsContent(const TrackingData& data, const QString& nameDraft,
                                        const QString& greetingName)
{
    WorkSettingsContent content;
    content.saveNameEnabled = nameDraft != greetingName;
    content.accent = accentChoiceFromStoredText(data.accentName);

    const AccountabilityPreferences preferences = effectiveAccountabilityPreferences(data.preferences);
    content.rules = {
        {SessionRule::pauseOnSystemEvents,
         shown(wording::kPauseOnSystemEvents),
         preferences.pauseOnSystemEvents.value_or(true)},
        {SessionRule::stopAtBlockEnd, QStringLiteral("Clock out at the end of a matching scheduled block"),
         preferences.stopAtBlockEnd.value_or(false)},
        {SessionRule::contextPrompts, QStringLiteral("Suggest another work item when screen context matches"),
         data.contextPromptsEnabled.value_or(true)},
        {SessionRule::switchAutomatically, QStringLiteral("Switch automatically after repeated screen matches"),
         preferences.switchAutomatically.value_or(false)},
    };
    return content;
}

std::optional<QString> saveGreetingName(Tracker& tracker, const QString& nameDraft, const QString& fullUserName)
{
    const QString name = firstGraphemes(nameDraft.trimmed(), kGreetingNameLimit);
    if (!tracker.updateHomeDisplayName(name))
        return std::nullopt;
    return homeDisplayName(tracker.data().homeDisplayName, fullUserName);
}

void setAccountabilityFlag(Tracker& tracker, std::optional<bool> AccountabilityPreferences::*flag, bool value)
{
    AccountabilityPreferences preferences = effectiveAccountabilityPreferences(tracker.data().preferences);
    preferences.*flag = value;
    tracker.applyPreferences(preferences);
}

bool setContextPromptsEnabled(Tracker& tracker, bool enabled, const std::function<void()>& closeContextQuestion)
{
    if (!tracker.updateContextPromptsEnabled(enabled))
        return false;
    if (!enabled && closeContextQuestion)
        closeContextQuestion();
    return true;
}

void setSessionRule(Tracker& tracker, SessionRule rule, bool on, const std::function<void()>& closeContextQuestion)
{
    switch (rule) {
    case SessionRule::pauseOnSystemEvents:
        setAccountabilityFlag(tracker, &AccountabilityPreferences::pauseOnSystemEvents, on);
        return;
    case SessionRule::stopAtBlockEnd:
        setAccountabilityFlag(tracker, &AccountabilityPreferences::stopAtBlockEnd, on);
        return;
    case SessionRule::contextPrompts:
        setContextPromptsEnabled(tracker, on, closeContextQuestion);
        return;
    case SessionRule::switchAutomatically:
        setAccountabilityFlag(tracker, &AccountabilityPreferences::switchAutomatically, on);
        return;
    }
}

} // namespace plomvex
