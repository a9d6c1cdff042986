#pragma once

#include "panels/panel_geometry.h"

#include <QObject>

#include <functional>
#include <optional>

namespace plomvex {

class PanelWindow;
class PanelWindows;
class Tracker;

// What the floating clock shows expanded, and which quick section is open.
struct CompanionPresentation {
    bool expanded = false;
    PetSection petSection = PetSection::work;
};
struct QuickPetPresentation {
    std::optional<PetSection> section;
};

// The owner of the floating clock and the desktop pet: the clock panel, the pet, its
// toolbar and its quick controls, built once at launch and hidden until placed.
class FloatingClock final : public QObject {
public:
    FloatingClock(Tracker& tracker, std::function<void()> openDashboard, PanelWindows* windows,
                  QObject* parent = nullptr);
    ~FloatingClock() override;

    // The per-tick step; the panels stay hidden until their placement and views exist.
    void refresh();

    PanelWindow* clockPanel() const { return panel_; }
    PanelWindow* petWindow() const { return petWindow_; }
    PanelWindow* toolbarWindow() const { return toolbarWindow_; }
    PanelWindow* quickWindow() const { return quickWindow_; }
    const CompanionPresentation& presentation() const { return presentation_; }
    const QuickPetPresentation& quick() const { return quick_; }

private:
    Tracker& tracker_;
    std::function<void()> openDashboard_;
    CompanionPresentation presentation_;
    QuickPetPresentation quick_;
    PanelWindow* panel_;
    PanelWindow* petWindow_;
    PanelWindow* toolbarWindow_;
    PanelWindow* quickWindow_;
};

} // namespace plomvex
