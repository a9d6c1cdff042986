#pragma once

#include "model/tracking_data.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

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

// Where the status clock opens: under the icon where the tray reports the icon's rectangle
// and it meets a screen; else, for a click on the icon (`clickPointer`), a 1 x 1 rectangle at
// the pointer, since a StatusNotifier panel never tells where its icons are; else (the hot
// key) a null rectangle, which opens the clock at its own fixed place.
QRect statusClockAnchor(const QRect& icon, const std::vector<QRect>& screens, std::optional<QPoint> clickPointer);

} // namespace plomvex
