#pragma once

#include "panels/pet_content.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace plomvex {

class ActionButton;
class CheckInNotice;
class PetButton;
class QuietWorkMenu;
class RefreshWhileShown;
class RingDial;
class ScaledRing;
class StateDot;
class Tracker;
class WorkChoiceList;

// "What are you working on?": the companion panel's work section. A header with the item
// and a close button, the ring of likely items around a button to all work, the Time and
// Options tabs, the Tracker's failure text and the chosen tab's content. Built once; a
// change of the Tracker updates only what it shows, and only while it is on screen.
class PetWorkPicker : public QWidget {
public:
    enum class Tab { time, options };
    struct Actions {
        std::function<void()> onClose;
        std::function<void()> openDashboard;
        std::function<void()> remindMe; // a reminder draft titled from the front window
    };

    PetWorkPicker(Tracker& tracker, Actions actions, QWidget* parent = nullptr);

    // The host opens the picker afresh: Time tab, ring shown.
    void reset();
    void refresh();
    void choose(const WorkItem& item);
    void setTab(Tab tab);
    void setShowingAllWork(bool showing);
    // The floating size moves the ring area's height.
    void setFloatingSize(double size);

    Tab tab() const { return tab_; }
    bool showingAllWork() const { return showingAllWork_; }
    ScaledRing* ring() const { return ring_; }
    WorkChoiceList* allWork() const { return allWork_; }
    const PetPickerTime& timeContent() const { return time_; }
    QLabel* title() const { return title_; }
    CheckInNotice* checkInNotice() const { return notice_; }
    QWidget* ringArea() const { return ringArea_; }
    ActionButton* optionsButton(const QString& text) const;
    QCheckBox* timeAboveToggle() const { return timeAbove_; }
    const std::vector<ActionButton*>& heldResumeButtons() const { return heldResume_; }

private:
    QWidget* buildTimeTab();
    QWidget* buildOptionsTab();
    // Shows the tab stack's page `page`, the scrolling area sized to it.
    void showTabPage(int page);
    void refreshTime();
    void refreshOptions();

    Tracker& tracker_;
    Actions actions_;
    RefreshWhileShown* changes_;
    RefreshWhileShown* ticks_;
    RefreshWhileShown* reminder_;
    Tab tab_ = Tab::time;
    bool showingAllWork_ = false;
    PetPickerTime time_;

    StateDot* dot_;
    QLabel* title_;
    QWidget* ringArea_;
    QStackedLayout* ringStack_;
    RingDial* dial_;
    ScaledRing* ring_;
    WorkChoiceList* allWork_;
    PetButton* timeTab_;
    PetButton* optionsTab_;
    QLabel* failure_;
    CheckInNotice* notice_;
    QWidget* noticeDivider_;
    QStackedLayout* tabs_;
    bool tabPagesSized_ = false; // the pages' size policies follow the page shown

    // Time tab
    QWidget* mergedRow_;
    QLabel* mergedLine_;
    QLabel* mergedSymbol_;
    QLabel* mergedTimer_;
    QLabel* taskTitle_;
    QLabel* taskTimer_;
    QWidget* pausedActions_;
    QWidget* totals_;
    QVBoxLayout* totalsLayout_;
    std::vector<PetGroupTotal> totalsShown_;
    QWidget* held_;
    QVBoxLayout* heldLayout_;
    std::vector<PetHeldRow> heldShown_;
    std::vector<ActionButton*> heldResume_;

    // Options tab
    ActionButton* pause_;
    ActionButton* break_;
    ActionButton* clockOut_;
    ActionButton* dashboard_;
    QCheckBox* timeAbove_;
    ActionButton* remind_;
    QuietWorkMenu* quietMenu_;
    QWidget* verification_ = nullptr;
    QWidget* verificationHost_;
};

} // namespace plomvex
