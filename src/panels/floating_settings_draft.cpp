#include "panels/floating_settings_draft.h"

#include <cmath>

namespace plomvex {

FloatingPreferences FloatingSettingsDraft::initialPreferences()
{
    return FloatingPreferences {};
}

void FloatingSettingsDraft::load(const FloatingPreferences& effective)
{
    preferences_ = effective;
    loaded_ = true;
    edited_ = false;
}

void FloatingSettingsDraft::edit(const FloatingPreferences& preferences)
{
    if (preferences == preferences_)
        return;
    preferences_ = preferences;
    edited_ = true;
}

bool FloatingSettingsDraft::followDraggedCentre(const FloatingPreferences& effective)
{
    if (effective.customX == preferences_.customX && effective.customY == preferences_.customY)
        return false;
    preferences_.customX = effective.customX;
    preferences_.customY = effective.customY;
    return true;
}

std::optional<FloatingPreferences> FloatingSettingsDraft::takeSave(const FloatingPreferences& effective)
{
    if (!loaded_ || !edited_)
        return std::nullopt;
    edited_ = false;
    if (preferences_ == effective)
        return std::nullopt;
    return preferences_;
}

QString timeDisplayTitle(FloatingStyle style)
{
    return style == FloatingStyle::companion ? QStringLiteral("Display time above pet")
                                             : QStringLiteral("Display time while working");
}

QString floatingStyleTitle(FloatingStyle style)
{
    switch (style) {
    case FloatingStyle::timer:
        return QStringLiteral("Glass timer");
    case FloatingStyle::timerOnly:
        return QStringLiteral("Compact timer");
    case FloatingStyle::companion:
        return QStringLiteral("Floating companion");
    }
    return {};
}

QString floatingAnchorTitle(FloatingAnchor anchor)
{
    switch (anchor) {
    case FloatingAnchor::bottomRight:
        return QStringLiteral("Bottom right");
    case FloatingAnchor::bottomLeft:
        return QStringLiteral("Bottom left");
    case FloatingAnchor::topRight:
        return QStringLiteral("Top right");
    case FloatingAnchor::topLeft:
        return QStringLiteral("Top left");
    }
    return {};
}

QString petDesignTitle(PetDesign design)
{
    switch (design) {
    case PetDesign::ember:
        return QStringLiteral("Ember");
    case PetDesign::graphiteGT:
        return QStringLiteral("Graphite GT");
    case PetDesign::silverCoupe:
        return QStringLiteral("Silver Coupé");
    case PetDesign::forestTurbo:
        return QStringLiteral("Forest Turbo");
    }
    return {};
}

QString floatingSliderValueText(double value, int minimum, int maximum)
{
    double shown = std::trunc(value);
    if (std::isnan(value))
        shown = minimum;
    else if (!(std::abs(shown) < 1e15))
        shown = value < 0 ? minimum : maximum;
    return QString::number(qint64(shown)) + QLatin1Char('%');
}

} // namespace plomvex
