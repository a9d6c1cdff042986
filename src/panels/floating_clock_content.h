#pragma once

#include "model/home_preferences.h"
#include "model/work_records.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace plomvex {

struct TrackingData;

// The floating sizes' scale: size / 100 kept within 0.82...1.2 (not a number: 0.82).
double floatingScale(double size);
// The clock panel: expanded 332n x 382n; collapsed glass timer 248n x 62n; collapsed
// compact timer max(177n, 165) x 48n.
QSizeF floatingClockSize(FloatingStyle style, bool expanded, double size);
// The pet panel: 106n x 101n within the scale's bounds, 30 pt taller with the time above it.
QSizeF petPanelSize(double size, bool timeAbovePet);
// The glass behind the clock: opacity / 100 kept within 0.35...1 (not a number: 0.35).
double floatingGlassOpacity(double opacity);

// Whether the floating layer is on screen: with an item on the clock `overlayEnabled`
// (absent: on), without one the style's idle flag; a pending check-in or a reminder
// being prepared shows it regardless.
bool floatingLayerShown(const FloatingPreferences& preferences, const TrackingData& data, bool itemOnClock,
                        bool preparingReminder);

// The floating clock's row.
struct FloatingClockRow {
    enum class Marker { muted, accent, attention };
    Marker marker = Marker::muted;
    QString mainLine;
    std::optional<QString> subtitle;
    double rowHeight = 0;
    double mainPointSize = 0;
    bool attentive = false; // the companion's face looks around

    bool operator==(const FloatingClockRow&) const = default;
};
struct FloatingClockState {
    bool preparingReminder = false;
    bool checkInPending = false;
    std::optional<WorkItem> active;
    std::optional<WorkItem> paused;
    double timerSeconds = 0;
};
FloatingClockRow floatingClockRow(const FloatingPreferences& preferences, bool expanded,
                                  const FloatingClockState& state);

// The pointer targets' title.
QString companionControlsTitle(bool expanded);

} // namespace plomvex
