#include "model/home_preferences.h"

#include "model/bounds.h"
#include "model/stored_text_table.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace plomvex {

namespace {

constexpr StoredTextTable<QuoteMood, 6> kQuoteMoodTexts{{{
    {QuoteMood::all, "All moods"},
    {QuoteMood::ambition, "Ambition"},
    {QuoteMood::discipline, "Discipline"},
    {QuoteMood::strategy, "Strategy"},
    {QuoteMood::innovation, "Innovation"},
    {QuoteMood::off, "Off"},
}}};

constexpr StoredTextTable<FocusMethod, 3> kFocusMethodTexts{{{
    {FocusMethod::off, "None"},
    {FocusMethod::pomodoro, "Pomodoro \u00b7 25 / 5 min"},
    {FocusMethod::deepFocus, "Deep focus \u00b7 50 / 10 min"},
}}};

constexpr StoredTextTable<HomeGoalStyle, 3> kGoalStyleTexts{{{
    {HomeGoalStyle::bar, "Bar"},
    {HomeGoalStyle::ring, "Ring"},
    {HomeGoalStyle::numbers, "Numbers"},
}}};

constexpr StoredTextTable<WallpaperSource, 3> kWallpaperSourceTexts{{{
    {WallpaperSource::all, "All images"},
    {WallpaperSource::bundled, "Built-in"},
    {WallpaperSource::imported, "My images"},
}}};

constexpr StoredTextTable<FloatingStyle, 3> kFloatingStyleTexts{{{
    {FloatingStyle::timer, "Glass timer"},
    {FloatingStyle::timerOnly, "Compact timer"},
    {FloatingStyle::companion, "Floating companion"},
}}};

constexpr StoredTextTable<FloatingAnchor, 4> kFloatingAnchorTexts{{{
    {FloatingAnchor::bottomRight, "Bottom right"},
    {FloatingAnchor::bottomLeft, "Bottom left"},
    {FloatingAnchor::topRight, "Top right"},
    {FloatingAnchor::topLeft, "Top left"},
}}};

constexpr StoredTextTable<PetDesign, 4> kPetDesignTexts{{{
    {PetDesign::ember, "ember"},
    {PetDesign::graphiteGT, "graphite-gt"},
    {PetDesign::silverCoupe, "silver-coupe"},
    {PetDesign::forestTurbo, "forest-turbo"},
}}};

constexpr double kMinShade = 28;
constexpr double kMaxShade = 72;
constexpr double kMinClockSize = 60;
constexpr double kMaxClockSize = 125;
constexpr double kMinQuoteSize = 70;
constexpr double kMaxQuoteSize = 150;

constexpr std::int64_t kRotationChoices[] = {15, 30, 60, 300, 900, 1800, 3600};
constexpr std::int64_t kDefaultRotationSeconds = 300;
constexpr double kMinDateSize = 10;
constexpr double kMaxDateSize = 26;
constexpr double kMinTypeScale = 75;
constexpr double kMaxTypeScale = 125;
constexpr double kMinArrowSize = 28;
constexpr double kMaxArrowSize = 60;
constexpr double kMinArrowOpacity = 30;
constexpr double kMaxArrowOpacity = 100;

} // namespace

QString storedText(QuoteMood mood) { return kQuoteMoodTexts.text(mood); }
std::optional<QuoteMood> quoteMoodFromStoredText(const QString& text) { return kQuoteMoodTexts.find(text); }
std::array<QuoteMood, 6> allQuoteMoods() { return kQuoteMoodTexts.cases(); }

QString storedText(FocusMethod method) { return kFocusMethodTexts.text(method); }
std::optional<FocusMethod> focusMethodFromStoredText(const QString& text) { return kFocusMethodTexts.find(text); }
std::array<FocusMethod, 3> allFocusMethods() { return kFocusMethodTexts.cases(); }

QString storedText(HomeGoalStyle style) { return kGoalStyleTexts.text(style); }
std::optional<HomeGoalStyle> homeGoalStyleFromStoredText(const QString& text) { return kGoalStyleTexts.find(text); }
std::array<HomeGoalStyle, 3> allHomeGoalStyles() { return kGoalStyleTexts.cases(); }

QString storedText(WallpaperSource source) { return kWallpaperSourceTexts.text(source); }
std::optional<WallpaperSource> wallpaperSourceFromStoredText(const QString& text)
{
    return kWallpaperSourceTexts.find(text);
}
std::array<WallpaperSource, 3> allWallpaperSources() { return kWallpaperSourceTexts.cases(); }

QString storedText(FloatingStyle style) { return kFloatingStyleTexts.text(style); }
std::optional<FloatingStyle> floatingStyleFromStoredText(const QString& text) { return kFloatingStyleTexts.find(text); }
std::array<FloatingStyle, 3> allFloatingStyles() { return kFloatingStyleTexts.cases(); }

QString storedText(FloatingAnchor anchor) { return kFloatingAnchorTexts.text(anchor); }
std::optional<FloatingAnchor> floatingAnchorFromStoredText(const QString& text)
{
    return kFloatingAnchorTexts.find(text);
}
std::array<FloatingAnchor, 4> allFloatingAnchors() { return kFloatingAnchorTexts.cases(); }

QString storedText(PetDesign design) { return kPetDesignTexts.text(design); }
std::optional<PetDesign> petDesignFromStoredText(const QString& text) { return kPetDesignTexts.find(text); }
std::array<PetDesign, 4> allPetDesigns() { return kPetDesignTexts.cases(); }

HomeClockPreferences HomeClockPreferences::normalized() const
{
    HomeClockPreferences out = *this;
    out.shade = keptWithin(shade, kMinShade, kMaxShade);
    if (clockSize)
        out.clockSize = keptWithin(*clockSize, kMinClockSize, kMaxClockSize);
    if (quoteSize)
        out.quoteSize = keptWithin(*quoteSize, kMinQuoteSize, kMaxQuoteSize);
    return out;
}

HomeClockPreferences effectiveHomeClockPreferences(const std::optional<HomeClockPreferences>& stored)
{
    return stored.value_or(HomeClockPreferences{}).normalized();
}

HomeAppearance HomeAppearance::normalized() const
{
    HomeAppearance out = *this;
    if (std::find(std::begin(kRotationChoices), std::end(kRotationChoices), rotationSeconds)
        == std::end(kRotationChoices))
        out.rotationSeconds = kDefaultRotationSeconds;
    out.dateSize = keptWithin(dateSize, kMinDateSize, kMaxDateSize);
    out.typeScale = keptWithin(typeScale, kMinTypeScale, kMaxTypeScale);
    out.arrowSize = keptWithin(arrowSize, kMinArrowSize, kMaxArrowSize);
    out.arrowOpacity = keptWithin(arrowOpacity, kMinArrowOpacity, kMaxArrowOpacity);
    return out;
}

HomeAppearance effectiveHomeAppearance(const std::optional<HomeAppearance>& stored)
{
    return stored.value_or(HomeAppearance{}).normalized();
}

bool FloatingPreferences::visibleWhileIdle() const
{
    if (style == FloatingStyle::companion)
        return petWhileIdle.value_or(true);
    return showWhileIdle;
}

FloatingPreferences effectiveFloatingPreferences(const std::optional<FloatingPreferences>& stored,
                                                 bool timerOnlyDefault)
{
    if (stored)
        return *stored;
    FloatingPreferences out;
    out.style = timerOnlyDefault ? FloatingStyle::timerOnly : FloatingStyle::timer;
    return out;
}

QString homeDisplayName(const std::optional<QString>& stored, const QString& fullUserName)
{
    if (stored)
        return *stored;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList words = fullUserName.split(whiteSpace, Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

} // namespace plomvex
