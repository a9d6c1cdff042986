#pragma once

#include "model/tracking_data.h"

#include <QString>

namespace plomvex {

// What the tray icon shows for the published record.
struct StatusItemContent {
    QString toolTip;
    bool activeDot = false;
};

inline constexpr const char* kStatusItemName = "PLOMVEX";
inline constexpr const char* kStatusItemAccessibleName = "PLOMVEX time tracker";

// "PLOMVEX · <item>" with the dot while an item is clocked in, else "PLOMVEX · Clock".
StatusItemContent statusItemContent(const TrackingData& data);

} // namespace plomvex
