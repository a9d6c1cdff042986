#include "engine/tracker.h"

#include "platform/motion_setting.h"

#include <QSettings>

namespace plomvex {

bool readFloatingTimerOnlyDefault()
{
    return QSettings().value(QStringLiteral("floatingClockTimerOnly"), false).toBool();
}

FloatingPreferences Tracker::floatingPreferences() const
{
    return effectiveFloatingPreferences(data_.floatingPreferences, environment_.floatingTimerOnlyDefault);
}

bool Tracker::reduceMotion() const
{
    return environment_.motionSetting && environment_.motionSetting->reduceMotion();
}

} // namespace plomvex
