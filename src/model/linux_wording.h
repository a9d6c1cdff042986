#pragma once

#include <QString>

#include <array>

namespace plomvex {

// The texts whose first wording named another desktop system's computer, file manager,
// key store, settings, file sharing, permissions or browser, each beside the wording this
// program shows for what it really uses on Linux. All of them are kept here so they are
// read together.
//
// A text that is only shown uses `shown` directly. A text that is stored in the data file
// or sent to the phone keeps its first wording (`original`) byte for byte there, and is
// passed through `shownText` where it reaches the screen.
struct Wording {
    const char* original;                 // UTF-8, the first wording
    const char* shown;                    // UTF-8, what the user reads here (in an X11 session)
    const char* shownOnWayland = nullptr; // UTF-8, where a Wayland session words it otherwise
};

namespace wording {

// Stored: the end reason of a session paused by sleep or the screen lock.
inline constexpr Wording kPausedAfterSleep{"Paused \u00b7 Mac slept or locked",
                                           "Paused \u00b7 computer slept or locked"};

inline constexpr Wording kPauseOnSystemEvents{"Save and pause when this Mac locks, sleeps, or PLOMVEX quits",
                                              "Save and pause when this computer locks, sleeps, or PLOMVEX quits"};
inline constexpr Wording kHideProgram{"Hide PLOMVEX", "Hide Windows"};

// The phone link.
inline constexpr Wording kPairingSaveFailed{"Couldn\u2019t save the pairing code in Keychain.",
                                            "Couldn\u2019t save the pairing code in your keyring (Secret Service)."};
inline constexpr Wording kLinkAccessDenied{
    "Allow Local Network access in Settings",
    "Allow PLOMVEX to publish on the local network in Avahi\u2019s D-Bus policy"};
inline constexpr Wording kLinkExplanation{
    "Pair your iPhone on the same Wi-Fi to see and control this Mac\u2019s clock and mirror its wellness log. "
    "The Mac keeps the authoritative timer.",
    "Pair your iPhone on the same Wi-Fi to see and control this computer\u2019s clock and mirror its wellness log. "
    "This computer keeps the authoritative timer."};
inline constexpr Wording kShareExplanation{
    "Send the 30-day work summary to your phone via AirDrop or Files. "
    "Import the wellness export when you want those logs on this Mac.",
    "Send the 30-day work summary to your phone through a shared folder or Files. "
    "Import the wellness export when you want those logs on this computer."};

// Reminder notifications go to the desktop's notification service.
inline constexpr Wording kSchedulingFailed{
    "Saved in Reminders. macOS couldn\u2019t schedule the notification.",
    "Saved in Reminders. The desktop\u2019s notification service couldn\u2019t take the notification."};
inline constexpr Wording kNotificationsOff{
    "Saved. Enable PLOMVEX notifications in System Settings for a Mac alert.",
    "Saved. Enable PLOMVEX notifications in the desktop\u2019s notification settings for a desktop alert."};

// The camera: the device's group (`video`) or the desktop's camera permission.
inline constexpr Wording kCameraWaiting{"Camera check \u00b7 waiting for macOS permission",
                                        "Camera check \u00b7 waiting for camera permission"};
inline constexpr Wording kMissedCheckInCameraRefused{
    "Allow PLOMVEX camera access in macOS Privacy & Security to enable missed check-in analysis.",
    "Allow PLOMVEX camera access (the video group or the desktop\u2019s camera permission) to enable missed "
    "check-in analysis."};
inline constexpr Wording kRecurringCameraRefused{
    "Allow PLOMVEX camera access in macOS Privacy & Security to enable recurring camera checks.",
    "Allow PLOMVEX camera access (the video group or the desktop\u2019s camera permission) to enable recurring "
    "camera checks."};
// Where the computer has no camera at all, instead of "Camera access available".
inline constexpr Wording kNoCamera{"Camera access available", "No camera found"};
inline constexpr Wording kPaperPreview{"Live preview \u00b7 video stays on this Mac",
                                       "Live preview \u00b7 video stays on this computer"};

// Location comes from GeoClue.
inline constexpr Wording kUseLocation{"Use macOS Location Services", "Use GeoClue location"};
inline constexpr Wording kNoLocationFix{
    "A location within 250 metres of accuracy is needed. Enable location and try again when your Mac has a fix.",
    "A location within 250 metres of accuracy is needed. Enable location and try again when this computer has "
    "a fix."};

// What stays on this computer.
inline constexpr Wording kActivityPrivacy{
    "App names and input timings stay on this Mac. Session totals include activity measured while PLOMVEX is "
    "running.",
    "App names and input timings stay on this computer. Session totals include activity measured while PLOMVEX "
    "is running."};
inline constexpr Wording kChecksPrivacy{
    "Checks use window titles and text read on your Mac. Capture storage is optional under Captures.",
    "Checks use window titles and text read on this computer. Capture storage is optional under Captures."};
inline constexpr Wording kThumbnailsPrivacy{
    "Saved thumbnails stay on this Mac. PLOMVEX keeps up to 500 images and clears older samples automatically. "
    "Thumbnails are off by default.",
    "Saved thumbnails stay on this computer. PLOMVEX keeps up to 500 images and clears older samples "
    "automatically. Thumbnails are off by default."};

// Folders open in the desktop's file manager.
inline constexpr Wording kRevealCapture{"Reveal in Finder", "Show in the file manager"};
inline constexpr Wording kShowSessionLog{"Show session log in Finder", "Show session log in the file manager"};

// The browser blocker's extension loads in Chromium or Google Chrome.
inline constexpr Wording kExtensionSetUp{
    "Open arc://extensions or chrome://extensions. Turn on Developer mode, choose Load unpacked, then select the "
    "BrowserBlocker folder just revealed in Finder.",
    "Open chrome://extensions in Chromium or Chrome. Turn on Developer mode, choose Load unpacked, then select "
    "the BrowserBlocker folder just shown in the file manager."};
inline constexpr Wording kExtensionRequirement{
    "Requires the PLOMVEX extension in each Arc or Chrome profile you use. Blocked sites are matched on-device.",
    "Requires the PLOMVEX extension in each Chromium or Chrome profile you use. Blocked sites are matched "
    "on-device."};

// The music card steers Spotify over MPRIS, which asks for no permission.
inline constexpr Wording kSpotifyRefused{"Allow PLOMVEX to control Spotify in Privacy & Security \u2192 Automation.",
                                         "Spotify refused PLOMVEX\u2019s control over MPRIS."};

// Reading the screen: an X11 session's server lets every client of the session read its
// windows, so there is nothing to grant, only a server that allows it; on Wayland the
// desktop portal asks the user to share the screen.
inline constexpr Wording kReminderScreenAccess{
    "Allow PLOMVEX in Screen & System Audio Recording to read a work window.",
    "PLOMVEX couldn\u2019t read the screen: it needs an X server that lets it read a work window.",
    "Share your screen with PLOMVEX in the desktop portal\u2019s dialog to read a work window."};
inline constexpr Wording kScreenAccessRefused{
    "Allow PLOMVEX in Screen & System Audio Recording, then reopen it.",
    "The X server doesn\u2019t let PLOMVEX read the screen. Sign in to an X11 (Xorg) session that allows it, then "
    "reopen PLOMVEX.",
    "Screen sharing was not granted. Share your screen with PLOMVEX in the desktop portal\u2019s dialog."};
inline constexpr Wording kScreenAccessAvailable{"Screen Recording available", "Screen reading available",
                                                "Screen sharing granted"};
inline constexpr Wording kScreenAccessNeeded{"Screen Recording permission needed",
                                             "Screen reading needs an X server that lets PLOMVEX read windows",
                                             "Screen sharing needed"};
inline constexpr Wording kSetUpScreenAccess{"Set up Screen Recording permission", "Check screen reading",
                                            "Set up screen sharing"};
inline constexpr Wording kSetUpScreenAccessFirst{"Set up Screen Recording permission first.",
                                                 "Check screen reading first.", "Set up screen sharing first."};
inline constexpr Wording kAutomaticScreenAccess{"Automatic screen recording access available",
                                                "Automatic screen reading available",
                                                "Automatic screen sharing granted"};
inline constexpr Wording kAutomaticScreenAccessNeeded{
    "Automatic screen recording needs permission",
    "Automatic screen reading needs an X server that lets PLOMVEX read windows",
    "Automatic screen checks need screen sharing"};
inline constexpr Wording kOpenScreenAccessSettings{"Open Screen Recording settings", "Check screen reading again",
                                                   "Set up screen sharing"};

inline constexpr std::array kAll{
    kPausedAfterSleep,   kPauseOnSystemEvents,     kHideProgram,           kPairingSaveFailed,
    kLinkAccessDenied,   kLinkExplanation,         kShareExplanation,      kSchedulingFailed,
    kNotificationsOff,   kCameraWaiting,           kMissedCheckInCameraRefused, kRecurringCameraRefused,
    kNoCamera,           kPaperPreview,            kUseLocation,           kNoLocationFix,
    kActivityPrivacy,    kChecksPrivacy,           kThumbnailsPrivacy,     kRevealCapture,
    kShowSessionLog,     kExtensionSetUp,          kExtensionRequirement,  kSpotifyRefused,
    kReminderScreenAccess, kScreenAccessRefused,   kScreenAccessAvailable, kScreenAccessNeeded,
    kSetUpScreenAccess,  kSetUpScreenAccessFirst,  kAutomaticScreenAccess, kAutomaticScreenAccessNeeded,
    kOpenScreenAccessSettings,
};

// The entries whose first wording is stored in the data file or sent to the phone.
inline constexpr std::array kStored{kPausedAfterSleep};

} // namespace wording

// The shown wording of one entry.
inline QString shown(const Wording& entry) { return QString::fromUtf8(entry.shown); }
// Whether the session the program runs in (as the service sources name it: "X11",
// "Wayland (GNOME)", empty when undecided) is a Wayland one.
inline bool waylandSession(const QString& session) { return session.startsWith(QLatin1String("Wayland")); }
// The shown wording of one entry in `session`.
inline QString shown(const Wording& entry, const QString& session)
{
    return QString::fromUtf8(entry.shownOnWayland && waylandSession(session) ? entry.shownOnWayland : entry.shown);
}

// A stored or received text as it is shown: a stored first wording from the table becomes
// the Linux one; every other text is returned as it is.
QString shownText(const QString& text);

} // namespace plomvex
