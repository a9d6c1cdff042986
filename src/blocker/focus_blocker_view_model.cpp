#include "blocker/focus_blocker_view_model.h"
#include "model/linux_wording.h"

#include "blocker/blocked_domains.h"

#include <QStringList>

namespace plomvex {

namespace {
const QString kDomainsSeparator = QStringLiteral(", ");

bool& flagField(FocusBlockerPreferences& preferences, FocusBlockerFlag flag)
{
    switch (flag) {
    case FocusBlockerFlag::enabled: return preferences.enabled;
    case FocusBlockerFlag::adult: return preferences.adult;
    case FocusBlockerFlag::youtube: return preferences.youtube;
    case FocusBlockerFlag::tiktok: return preferences.tiktok;
    case FocusBlockerFlag::social: return preferences.social;
    }
    return preferences.enabled;
}

QString joinedDomains(const std::vector<QString>& domains)
{
    return QStringList(domains.begin(), domains.end()).join(kDomainsSeparator);
}

FocusBlockerToggle toggle(const FocusBlockerPreferences& effective, FocusBlockerFlag flag,
                          const QString& title)
{
    FocusBlockerPreferences copy = effective;
    return {flag, title, flagField(copy, flag)};
}
} // namespace

bool readFlag(const std::optional<FocusBlockerPreferences>& stored, FocusBlockerFlag flag)
{
    FocusBlockerPreferences effective = effectiveFocusBlockerPreferences(stored);
    return flagField(effective, flag);
}

void writeFlag(const std::optional<FocusBlockerPreferences>& stored, FocusBlockerFlag flag,
               bool on, const StoreFocusBlocker& store)
{
    FocusBlockerPreferences changed = effectiveFocusBlockerPreferences(stored);
    flagField(changed, flag) = on;
    store(changed); // a refusal reaches the user through the Tracker's failure text
}

FocusBlockerViewContent focusBlockerViewContent(const std::optional<FocusBlockerPreferences>& stored,
                                                bool sessionRunning,
                                                const FocusBlockerViewState& state,
                                                const std::optional<QString>& leaseError)
{
    const FocusBlockerPreferences effective = effectiveFocusBlockerPreferences(stored);
    FocusBlockerViewContent content;
    content.title = QStringLiteral("Focus blockers");
    content.master = toggle(effective, FocusBlockerFlag::enabled,
                            QStringLiteral("Block distractions while clocked in"));
    content.showsDetails = stored && stored->enabled;
    content.categories = {
        toggle(effective, FocusBlockerFlag::adult, QStringLiteral("Adult sites")),
        toggle(effective, FocusBlockerFlag::youtube, QStringLiteral("YouTube")),
        toggle(effective, FocusBlockerFlag::tiktok, QStringLiteral("TikTok")),
        toggle(effective, FocusBlockerFlag::social, QStringLiteral("Social feeds and streaming")),
    };
    content.sessionCaption = sessionRunning
        ? QStringLiteral("Clocked in · blocking requested in connected browsers.")
        : QStringLiteral("Blocking resumes when you clock in.");
    content.domainsTitle = QStringLiteral("Additional domains");
    content.domainsPlaceholder = QStringLiteral("example.com, news.example.org");
    content.saveDomainsTitle = QStringLiteral("Save domains");
    content.requirementCaption = shown(wording::kExtensionRequirement);
    content.setUpTitle = QStringLiteral("Set up browser extension");
    content.setupStatus = state.setupStatus;
    content.leaseError = leaseError;
    return content;
}

void showStoredDomains(FocusBlockerViewState& state,
                       const std::optional<FocusBlockerPreferences>& stored)
{
    state.domains = stored ? joinedDomains(stored->customDomains) : QString();
}

void saveDomains(FocusBlockerViewState& state, const std::optional<FocusBlockerPreferences>& stored,
                 const StoreFocusBlocker& store)
{
    const auto parsed = parseBlockedDomains(state.domains);
    if (!parsed) {
        state.setupStatus =
            QStringLiteral("Enter up to 300 valid domains or HTTP links, separated by spaces or commas.");
        return;
    }
    FocusBlockerPreferences changed = effectiveFocusBlockerPreferences(stored);
    changed.customDomains.assign(parsed->begin(), parsed->end());
    if (!store(changed))
        return; // the Tracker's failure text says why; the field keeps what was typed
    state.domains = parsed->join(kDomainsSeparator);
    state.setupStatus = QStringLiteral("Additional domains saved.");
}

bool installBrowserExtension(FocusBlockerViewState& state, const NativeHostLocations& locations)
{
    state.hostBrowsers.clear();
    const Status installed = installNativeMessagingHost(locations, &state.hostBrowsers);
    if (!installed) {
        state.setupStatus = QStringLiteral("Browser setup couldn’t finish. ") + installed.error();
        return false;
    }
    state.setupStatus.clear();
    return true;
}

void extensionFolderShown(FocusBlockerViewState& state, bool opened)
{
    state.setupStatus = opened ? shown(wording::kExtensionSetUp)
                              : QStringLiteral("No file manager opened the BrowserBlocker folder. Open "
                                               "chrome://extensions in Chromium or Chrome, turn on Developer mode, "
                                               "choose Load unpacked, then select the folder at the path below.");
    // Which browsers now find the host: the one the user means may not be among them.
    if (!state.hostBrowsers.isEmpty())
        state.setupStatus += QStringLiteral(" Set up for %1.").arg(state.hostBrowsers.join(QStringLiteral(" and ")));
}

} // namespace plomvex
