#pragma once

#include "engine/tracker.h"
#include "platform/fake/fake_foreground_apps.h"
#include "platform/fake/fake_input_event_source.h"
#include "platform/fake/fake_location_provider.h"
#include "platform/fake/manual_clock.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace plomvex::bench {

// A Tracker on a saved five-year history in a temporary folder, with scripted desktop
// services (someone at work in a code editor) and a session running on the first item.
// `error` is set when the history could not be saved or did not load.
struct RunningTracker {
    RunningTracker();

    QTemporaryDir folder;
    QString file;
    ManualClock clock;
    FakeForegroundApps apps;
    FakeInputEventSource input;
    FakeLocationProvider location;
    std::unique_ptr<Tracker> tracker;
    QString error;
};

} // namespace plomvex::bench
