#pragma once

#include "panels/companion_pointer.h"
#include "panels/floating_clock_content.h"
#include "panels/panel_geometry.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace plomvex {

class ActionButton;
class ActivityDetails;
class CheckInNotice;
class CompanionFace;
class QuietWorkMenu;
class RemindBellButton;
class StateDot;
class SwitchWorkMenu;
class Tracker;
struct CompanionPresentation;

// The floating clock panel's content. In the timer styles: the row (marker, time and
// subtitle, remind button, grip), and while expanded the control sheet under it. In the
// companion style, expanded: the section the presentation names, beside the pet.
class FloatingClockView : public QWidget {
public:
    struct Actions {
        std::function<void(bool)> onExpand;
        std::function<void(const CompanionPointer&)> onPointer;
        std::function<void()> openDashboard;
        std::function<void()> remindMe; // starts a reminder draft from the front window
    };

    FloatingClockView(Tracker& tracker, const CompanionPresentation& presentation, Actions actions,
                      QWidget* parent = nullptr);

    // Brings the view up to date with the Tracker and the presentation, in place.
    void refresh();
    // The companion's work and time sections are made by the pet's own code.
    void setCompanionSection(PetSection section, QWidget* content);
    QWidget* companionSection(PetSection section) const { return sections_[size_t(section)]; }

    const FloatingClockRow& row() const { return row_; }
    bool showingCompanionSection() const;
    CompanionPointerTarget* grip() const { return grip_; }
    CompanionPointerTarget* infoHandle() const { return info_; }
    RemindBellButton* remindButton() const { return remind_; }
    QWidget* sheet() const { return sheet_; }
    ActivityDetails* activityDetails() const { return activity_; }
    QLabel* mainLine() const { return mainLine_; }
    QLabel* subtitle() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildTimerLayout();
    QWidget* buildSheet();
    QWidget* buildSettingsSection();
    void refreshTimer(const FloatingPreferences& preferences);
    void refreshSheet();

    Tracker& tracker_;
    const CompanionPresentation& presentation_;
    Actions actions_;
    FloatingClockRow row_;
    double glassOpacity_ = 0.9;
    bool expandedLook_ = false;

    QStackedLayout* pages_;
    QWidget* timer_;
    std::array<QWidget*, 3> sections_ {};
    QWidget* rowBox_;
    CompanionPointerTarget* info_;
    StateDot* dot_;
    CompanionFace* face_;
    QLabel* mainLine_;
    QLabel* subtitle_;
    RemindBellButton* remind_;
    CompanionPointerTarget* grip_;
    QWidget* sheet_;
    CheckInNotice* notice_ = nullptr;
    SwitchWorkMenu* switchMenu_ = nullptr;
    QuietWorkMenu* quietMenu_ = nullptr;
    ActivityDetails* activity_ = nullptr;
    QWidget* verification_ = nullptr;
    ActionButton* break_ = nullptr;
    ActionButton* pause_ = nullptr;
};

} // namespace plomvex
