#pragma once

#include <QRect>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plomvex {

class GlobalHotKey;
class Tracker;

// The always-on-top panels the delegate creates once at launch and drives from the
// tick. Each is built by the panels' own code; until a panel exists its factory is
// empty and the delegate goes without it.

class StatusClockPanel {
public:
    virtual ~StatusClockPanel() = default;
    // Toggles: closes a visible panel, else opens it under `anchor` (screen coordinates); a
    // null anchor opens it at its fixed place, clear of the `taken` frames. Opened by the
    // hot key (`hotKey` given), it takes the keyboard.
    virtual void show(const QRect& anchor, const std::vector<QRect>& taken, GlobalHotKey* hotKey = nullptr) = 0;
    virtual void hide() = 0;
};

class FloatingClockPanel {
public:
    virtual ~FloatingClockPanel() = default;
    virtual void refresh() = 0;
    // The frames of its windows on screen (screen coordinates).
    virtual std::vector<QRect> frames() const = 0;
};

class DesktopClockPanel {
public:
    virtual ~DesktopClockPanel() = default;
    virtual void update(bool inactive, double uptime) = 0;
};

class InactivityCheckPanel {
public:
    virtual ~InactivityCheckPanel() = default;
    virtual void update() = 0;
};

class TaskPromptPanel {
public:
    virtual ~TaskPromptPanel() = default;
    // `inactive` given: stored as the prompt's suspended flag first.
    virtual void update(std::optional<bool> inactive) = 0;
};

using Action = std::function<void()>;

struct FloatingLayerFactories {
    std::function<std::unique_ptr<StatusClockPanel>(Tracker&, Action openDashboard, Action newWork, Action remindMe)>
        statusClock;
    std::function<std::unique_ptr<FloatingClockPanel>(Tracker&, Action openDashboard, Action remindMe)> floatingClock;
    std::function<std::unique_ptr<DesktopClockPanel>(Tracker&)> desktopClock;
    std::function<std::unique_ptr<InactivityCheckPanel>(Tracker&)> inactivityPanel;
    std::function<std::unique_ptr<TaskPromptPanel>(Tracker&)> taskPrompt;
};

// Makes the dashboard window for the Tracker (once; it is kept and reused).
using DashboardFactory = std::function<QMainWindow*(Tracker&)>;

} // namespace plomvex
