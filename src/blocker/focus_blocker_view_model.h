#pragma once

#include "blocker/native_host_installer.h"
#include "model/focus_blocker_preferences.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace plomvex {


// The five switches of the blocker settings.
enum class FocusBlockerFlag { enabled, adult, youtube, tiktok, social };

struct FocusBlockerToggle {
    FocusBlockerFlag flag;
    QString title;
    bool on = false;
};

// What the blocker settings show, worked out from the stored record and the view state.
struct FocusBlockerViewContent {
    QString title;
    FocusBlockerToggle master;
    // The categories, domain field, save button and session caption are shown only
    // while the stored blocker is switched on; their values stay meanwhile.
    bool showsDetails = false;
    std::vector<FocusBlockerToggle> categories;
    QString domainsTitle;
    QString domainsPlaceholder;
    QString saveDomainsTitle;
    QString sessionCaption;
    QString requirementCaption;
    QString setUpTitle;
    QString setupStatus;                // shown when not empty
    std::optional<QString> leaseError;  // the lease writer's last failure
};

// The view-local state: the domain field's text and the last result message.
struct FocusBlockerViewState {
    QString domains;
    QString setupStatus;
    QStringList hostBrowsers; // the browsers the last set-up wrote the host file for
};

// Stores a whole blocker record through the Tracker; true when saved.
using StoreFocusBlocker = std::function<bool(const FocusBlockerPreferences&)>;

FocusBlockerViewContent focusBlockerViewContent(const std::optional<FocusBlockerPreferences>& stored,
                                                bool sessionRunning,
                                                const FocusBlockerViewState& state,
                                                const std::optional<QString>& leaseError);

// One switch of the effective preferences.
bool readFlag(const std::optional<FocusBlockerPreferences>& stored, FocusBlockerFlag flag);
// Stores the effective preferences with one switch changed.
void writeFlag(const std::optional<FocusBlockerPreferences>& stored, FocusBlockerFlag flag,
               bool on, const StoreFocusBlocker& store);

// Puts the stored domains, joined by ", ", into the field.
void showStoredDomains(FocusBlockerViewState& state,
                       const std::optional<FocusBlockerPreferences>& stored);
// Parses the field and stores the domains with the stored switches.
void saveDomains(FocusBlockerViewState& state, const std::optional<FocusBlockerPreferences>& stored,
                 const StoreFocusBlocker& store);
// Installs the host manifest; true when it worked and the extension folder is to be shown.
bool installBrowserExtension(FocusBlockerViewState& state, const NativeHostLocations& locations);
// The status once the file manager showed the extension folder, or nothing did.
void extensionFolderShown(FocusBlockerViewState& state, bool opened);

} // namespace plomvex
