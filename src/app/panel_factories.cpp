#include "app/panel_factories.h"

#include "panels/check_in_panel.h"
#include "panels/desktop_clock.h"
#include "panels/floating_clock.h"
#include "panels/panel_window.h"
#include "panels/paper_guide_window.h"
#include "panels/status_clock.h"
#include "panels/task_prompt.h"

namespace plomvex {

namespace {

class StatusClockOwner final : public StatusClockPanel {
public:
    StatusClockOwner(Tracker& tracker, Action openDashboard, Action newWork, Action remindMe, PanelWindows* windows,
                     PointerPressMonitor* presses)
        : clock_(tracker, std::move(openDashboard), std::move(newWork), windows, presses)
    {
        clock_.setRemindMe(std::move(remindMe));
    }
    void show(const QRect& anchor, const std::vector<QRect>& taken, GlobalHotKey* hotKey) override
    {
        clock_.show(anchor, taken, hotKey);
    }
    void hide() override { clock_.hide(); }

private:
    StatusClock clock_;
};

class InactivityPanelOwner final : public InactivityCheckPanel {
public:
    InactivityPanelOwner(Tracker& tracker, PanelWindows* windows) : panel_(tracker, windows) {}
    void update() override { panel_.update(); }

private:
    InactivityPanel panel_;
};

class TaskPromptOwner final : public TaskPromptPanel {
public:
    TaskPromptOwner(Tracker& tracker, PanelWindows* windows) : prompt_(tracker, windows) {}
    void update(std::optional<bool> inactive) override { prompt_.update(inactive); }

private:
    TaskPrompt prompt_;
};

class FloatingClockOwner final : public FloatingClockPanel {
public:
    FloatingClockOwner(Tracker& tracker, Action openDashboard, Action remindMe, PanelWindows* windows)
        : clock_(tracker, std::move(openDashboard), windows)
    {
        clock_.setRemindMe(std::move(remindMe));
    }
    void refresh() override { clock_.refresh(); }
    std::vector<QRect> frames() const override
    {
        std::vector<QRect> frames;
        for (const QWidget* window :
             {static_cast<QWidget*>(clock_.clockPanel()), static_cast<QWidget*>(clock_.petWindow()),
              static_cast<QWidget*>(clock_.toolbarWindow()), static_cast<QWidget*>(clock_.quickWindow())}) {
            if (window && window->isVisible())
                frames.push_back(window->frameGeometry());
        }
        return frames;
    }

private:
    FloatingClock clock_;
};

class DesktopClockOwner final : public DesktopClockPanel {
public:
    DesktopClockOwner(Tracker& tracker, PanelWindows* windows) : clock_(tracker, windows) {}
    void update(bool inactive, double uptime) override { clock_.update(inactive, uptime); }

private:
    DesktopClock clock_;
};

} // namespace

FloatingLayerFactories makeFloatingLayerFactories(PanelWindows* windows, PointerPressMonitor* presses)
{
    FloatingLayerFactories factories;
    factories.statusClock = [windows, presses](Tracker& tracker, Action openDashboard, Action newWork,
                                               Action remindMe) {
        return std::make_unique<StatusClockOwner>(tracker, std::move(openDashboard), std::move(newWork),
                                                  std::move(remindMe), windows, presses);
    };
    factories.inactivityPanel = [windows](Tracker& tracker) {
        return std::make_unique<InactivityPanelOwner>(tracker, windows);
    };
    factories.taskPrompt = [windows](Tracker& tracker) { return std::make_unique<TaskPromptOwner>(tracker, windows); };
    factories.floatingClock = [windows](Tracker& tracker, Action openDashboard, Action remindMe) {
        return std::make_unique<FloatingClockOwner>(tracker, std::move(openDashboard), std::move(remindMe), windows);
    };
    factories.desktopClock = [windows](Tracker& tracker) { return std::make_unique<DesktopClockOwner>(tracker, windows); };
    return factories;
}

PaperGuideWindowMaker makePaperGuideWindows(PanelWindows* windows)
{
    return [windows](PaperFramingState& state, std::function<void()> close) {
        return std::unique_ptr<PaperGuideWindow>(std::make_unique<PaperGuidePanelWindow>(state, std::move(close), windows));
    };
}

} // namespace plomvex
