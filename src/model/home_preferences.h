#pragma once

#include "model/outcome.h"

#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>

namespace plomvex {

// Which quotes the home clock shows.
enum class QuoteMood { all, ambition, discipline, strategy, innovation, off };
QString storedText(QuoteMood mood); // "All moods", "Ambition", ..., "Off"
std::optional<QuoteMood> quoteMoodFromStoredText(const QString& text);
std::array<QuoteMood, 6> allQuoteMoods();

// The focus method of the home timer. The middle dot is U+00B7.
enum class FocusMethod { off, pomodoro, deepFocus };
// "None", "Pomodoro · 25 / 5 min", "Deep focus · 50 / 10 min"
QString storedText(FocusMethod method);
std::optional<FocusMethod> focusMethodFromStoredText(const QString& text);
std::array<FocusMethod, 3> allFocusMethods();

enum class HomeGoalStyle { bar, ring, numbers };
QString storedText(HomeGoalStyle style); // "Bar", "Ring", "Numbers"
std::optional<HomeGoalStyle> homeGoalStyleFromStoredText(const QString& text);
std::array<HomeGoalStyle, 3> allHomeGoalStyles();

// The home clock and its companions.
struct HomeClockPreferences {
    bool enabled = false;
    double shade = 48; // percent, kept within 28..72
    QuoteMood mood = QuoteMood::all;
    FocusMethod method = FocusMethod::off;
    std::optional<double> clockSize; // percent, 60..125 when present; absent reads as 100
    std::optional<double> quoteSize; // percent, 70..150 when present; absent reads as 100
    std::optional<bool> showGoal;    // absent counts as true
    std::optional<QUuid> goalID;     // absent or naming no goal: the first weekly goal
    std::optional<HomeGoalStyle> goalStyle; // absent counts as bar

    // The same record with its sizes kept inside their ranges; absent sizes stay absent.
    HomeClockPreferences normalized() const;

    bool operator==(const HomeClockPreferences&) const = default;
};

// The stored home clock, or the default record, normalized.
HomeClockPreferences effectiveHomeClockPreferences(const std::optional<HomeClockPreferences>& stored);

enum class WallpaperSource { all, bundled, imported };
QString storedText(WallpaperSource source); // "All images", "Built-in", "My images"
std::optional<WallpaperSource> wallpaperSourceFromStoredText(const QString& text);
std::array<WallpaperSource, 3> allWallpaperSources();

// The home page's wallpaper rotation and text. All fields are required when stored.
struct HomeAppearance {
    bool autoRotate = true;
    std::int64_t rotationSeconds = 300; // one of 15, 30, 60, 300, 900, 1800, 3600; else 300
    WallpaperSource source = WallpaperSource::all;
    bool showDate = true;
    double dateSize = 12;      // 10..26
    double typeScale = 100;    // percent, 75..125
    bool showArrows = true;
    double arrowSize = 38;     // 28..60
    double arrowOpacity = 75;  // percent, 30..100

    HomeAppearance normalized() const;

    bool operator==(const HomeAppearance&) const = default;
};

// The stored home appearance, or the default record, normalized.
HomeAppearance effectiveHomeAppearance(const std::optional<HomeAppearance>& stored);

enum class FloatingStyle { timer, timerOnly, companion };
QString storedText(FloatingStyle style); // "Glass timer", "Compact timer", "Floating companion"
std::optional<FloatingStyle> floatingStyleFromStoredText(const QString& text);
std::array<FloatingStyle, 3> allFloatingStyles();

enum class FloatingAnchor { bottomRight, bottomLeft, topRight, topLeft };
QString storedText(FloatingAnchor anchor); // "Bottom right", ...
std::optional<FloatingAnchor> floatingAnchorFromStoredText(const QString& text);
std::array<FloatingAnchor, 4> allFloatingAnchors();

enum class PetDesign { ember, graphiteGT, silverCoupe, forestTurbo };
QString storedText(PetDesign design); // "ember", "graphite-gt", "silver-coupe", "forest-turbo"
std::optional<PetDesign> petDesignFromStoredText(const QString& text);
std::array<PetDesign, 4> allPetDesigns();

// The floating clock and desktop companion.
struct FloatingPreferences {
    FloatingStyle style = FloatingStyle::timer;
    FloatingAnchor anchor = FloatingAnchor::bottomRight;
    double opacity = 90; // percent
    double size = 100;   // percent
    bool showWhileIdle = false;
    std::optional<bool> petWhileIdle;     // absent counts as true
    std::optional<PetDesign> petDesign;   // absent counts as ember
    bool roam = false;
    std::optional<double> customX;        // dragged position, screen points
    std::optional<double> customY;

    // Whether the floating layer stays on screen while no item is clocked in.
    bool visibleWhileIdle() const;
    PetDesign effectivePetDesign() const { return petDesign.value_or(PetDesign::ember); }

    bool operator==(const FloatingPreferences&) const = default;
};

// The stored floating preferences unchanged, or the default record: style `timerOnly`
// when `timerOnlyDefault` (the user default "floatingClockTimerOnly") is true, else
// `timer`; bottom right; opacity 90; size 100; idle flags off; no roam; optionals absent.
FloatingPreferences effectiveFloatingPreferences(const std::optional<FloatingPreferences>& stored,
                                                 bool timerOnlyDefault);

// Where the focus method stands for the current work item.
struct FocusProgress {
    QUuid itemID;
    double baseline = 0; // the item's clocked seconds when the current focus block began
    std::optional<Date> breakUntil;

    bool operator==(const FocusProgress&) const = default;
};

// The greeting name: the stored name when present (even empty), else the first
// white-space separated word of the account's full name, else the empty text.
QString homeDisplayName(const std::optional<QString>& stored, const QString& fullUserName);

} // namespace plomvex
