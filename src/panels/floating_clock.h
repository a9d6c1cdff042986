#pragma once

#include "model/home_preferences.h"
#include "panels/companion_pointer.h"
#include "panels/panel_geometry.h"
#include "panels/panel_window.h"
#include "panels/pet_motion.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QTimer;

namespace plomvex {

class DesktopPetView;
class FloatingClockView;
class PetWorkPicker;
class QuickPetView;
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
// toolbar and its quick controls, built once at launch. The tick's refresh shows, sizes
// and places them by the floating settings; the handles' drags move them and store the
// dragged centre. In the companion style the clock panel is the expanded companion
// panel beside the pet.
class FloatingClock final : public QObject {
public:
    FloatingClock(Tracker& tracker, std::function<void()> openDashboard, PanelWindows* windows,
                  QObject* parent = nullptr);
    ~FloatingClock() override;

    // The remind button's action (the reminder draft lives outside the Tracker).
    void setRemindMe(std::function<void()> remindMe) { remindMe_ = std::move(remindMe); }

    // The per-tick step; also run after every control action that changes a presentation.
    void refresh();
    void setExpanded(bool expanded);
    // Only while the pet is on screen: opens the expanded companion panel at the section.
    void showPetSection(PetSection section);
    void closeQuick();
    void hideToolbar();
    // Opens a quick section from the toolbar (only while the pet is on screen).
    void showQuickSection(PetSection section);
    // The pet was clicked: collapses an open work section, else opens it.
    void petClicked();

    // Drags of the clock panel (timer styles) or the pet (companion style).
    void handlePointer(const CompanionPointer& event);

    // The pet's motion and hover (started and stopped by the pet's placement).
    void startMotion();
    void stopMotion();
    void hoverTick(const QPointF& pointer, double uptime);
    void glideStep();

    void placePet(const FloatingPreferences& preferences, bool attention);
    void placeExpandedPanel(size_t screen);
    void placeQuickPanel(size_t screen);
    // Closes the pet's popup that is open: the quick controls or the companion panel.
    void closePopup();

    PanelWindow* clockPanel() const { return panel_; }
    PanelWindow* petWindow() const { return petWindow_; }
    PanelWindow* toolbarWindow() const { return toolbarWindow_; }
    PanelWindow* quickWindow() const { return quickWindow_; }
    FloatingClockView* clockView() const { return view_; }
    DesktopPetView* petView() const { return petView_; }
    QuickPetView* quickView() const { return quickView_; }
    PetWorkPicker* picker() const { return picker_; }
    const CompanionPresentation& presentation() const { return presentation_; }
    const QuickPetPresentation& quick() const { return quick_; }
    bool toolbarVisible() const { return toolbarVisible_; }
    bool dragging() const { return dragStart_.has_value(); }
    bool moving() const { return petMotion_ != nullptr; }
    // The hover step runs while the toolbar shows (or the pointer came over the pet).
    bool hovering() const { return hoverTimer_ != nullptr; }
    const std::optional<CompanionGlide>& glide() const { return glide_; }
    int routeStep() const { return routeStep_; }
    double nextGlide() const { return nextGlide_; }

    // Tests lay out their own desktop (screens and pointer).
    void setDesktopLayout(std::function<DesktopLayout()> layout)
    {
        layout_ = std::move(layout);
        pointer_ = [this] { return layout_().pointer; };
    }

    // The toolbar's rectangle under a pet frame: 116 x 36, 3 pt below it, kept in `visibleFrame`.
    static QRectF toolbarFrame(const QRectF& pet, const QRectF& visibleFrame);

protected:
    // Escape closes the pet's open popup whichever of the pet's windows has the keyboard.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DragStart {
        QPointF pointer;
        QPointF origin;
        PanelWindow* target;
    };
    struct PetPlacement {
        FloatingAnchor anchor;
        std::optional<QPointF> point;
        bool operator==(const PetPlacement&) const = default;
    };

    void watchHover();
    // Opens a quick section in place of the companion panel: one popup of the pet at a time.
    void openQuick(PetSection section);
    // Hears the keyboard only while one of the pet's popups is open.
    void followKeys();
    void placeClockPanel(const FloatingPreferences& preferences, const DesktopLayout& layout);
    std::optional<size_t> screenOf(const PanelWindow* window, const DesktopLayout& layout) const;
    QRectF sideAnchor(size_t screen, const DesktopLayout& layout) const;
    void orderOut(PanelWindow* window);
    double uptime() const;

    Tracker& tracker_;
    std::function<void()> openDashboard_;
    std::function<void()> remindMe_;
    std::function<DesktopLayout()> layout_ = currentDesktopLayout;
    // The pointer alone, read 15 times a second while the pet is placed: no screen list.
    std::function<QPointF()> pointer_ = currentPointer;
    PanelWindow* panel_;
    PanelWindow* petWindow_;
    PanelWindow* toolbarWindow_;
    PanelWindow* quickWindow_;
    FloatingClockView* view_;
    DesktopPetView* petView_;
    QuickPetView* quickView_;
    PetWorkPicker* picker_;
    CompanionPresentation presentation_;
    QuickPetPresentation quick_;
    std::optional<FloatingStyle> lastStyle_;
    bool lastAttention_ = false;
    std::optional<DragStart> dragStart_;
    std::optional<PetPlacement> petPlacement_;
    QTimer* petMotion_ = nullptr;
    std::optional<CompanionGlide> glide_;
    // The screens as the glide in progress found them at its first step.
    std::optional<DesktopLayout> glideLayout_;
    int routeStep_ = -1;
    double nextGlide_ = 0;
    bool toolbarVisible_ = false;
    QTimer* hoverTimer_ = nullptr;
    std::optional<double> hoverLeftAt_;
    std::optional<double> quickLeftAt_;
    std::optional<PetSection> hoveredShortcut_;
    bool hearingKeys_ = false;
};

} // namespace plomvex
