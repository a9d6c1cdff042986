#pragma once

#include "engine/activity_snapshot.h"
#include "platform/foreground_apps.h"
#include "platform/input_event_source.h"

#include <QStringList>

#include <optional>

namespace plomvex {

// The names of the running regular applications other than this program, without
// duplicates, sorted by Unicode scalar values.
QStringList runningAppNames(ForegroundApps& apps);

// One sample of the front application; absent when there is none. The click and scroll
// ages seen by the input monitor are combined with the system's own ages.
std::optional<ActivitySnapshot> captureActivitySnapshot(ForegroundApps& apps,
                                                        const InputEventSource& input,
                                                        const QStringList& runningApps,
                                                        double clickAge, double scrollAge);

} // namespace plomvex
