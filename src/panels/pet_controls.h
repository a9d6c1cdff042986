#pragma once

#include "ui/painted_control.h"

#include "model/tracking_data.h"
#include "panels/panel_geometry.h"
#include "panels/pet_content.h"

#include <QAbstractButton>
#include <QGraphicsView>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <set>

class QLabel;
class QGraphicsProxyWidget;
class QStackedLayout;

namespace plomvex {

class QuickClockRing;
class Tracker;

// A button drawn by its owner's look: the symbol and title are its label.
class PetButton : public PaintedControl {
public:
    enum class Look {
        shortcut, // the toolbar's 31 x 27 capsule with a symbol only
        row,      // a full-width borderless row: symbol, title, 26 pt high
        capsule,  // Pause / Clock out under the ring: dark capsule with a hairline
        tab,      // the picker's 100 x 25 tab
    };
    PetButton(Look look, const QString& symbol, const QString& title, QWidget* parent = nullptr);
    void setLabel(const QString& symbol, const QString& title);
    const QString& symbol() const { return symbol_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    std::optional<bool> selectedState() const override
    {
        return look_ == Look::tab ? std::optional<bool>(selected_) : std::nullopt;
    }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QString symbol_;
    bool selected_ = false;
};

// The three shortcuts under the pet: settings, switch work, time actions. They only
// report their section; the owner opens the panel.
class PetToolbar : public QWidget {
public:
    explicit PetToolbar(std::function<void(PetSection)> onShow, QWidget* parent = nullptr);
    PetButton* shortcut(PetSection section) const { return buttons_[size_t(section)]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<PetButton*, 3> buttons_ {};
};

// The time section: the merged group clock, the work-time-above-pet switch, Pause or
// Resume, and Clock out. It never closes its panel.
class PetTimeActions : public QWidget {
public:
    explicit PetTimeActions(Tracker& tracker, QWidget* parent = nullptr);
    void refresh();
    const PetTimeContent& content() const { return content_; }
    PetButton* timeAboveButton() const { return timeAbove_; }
    PetButton* pauseButton() const { return pause_; }
    PetButton* clockOutButton() const { return clockOut_; }
    void toggleTimeAbovePet();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tracker& tracker_;
    PetTimeContent content_;
    QWidget* groupRow_;
    QLabel* groupTitle_;
    QLabel* groupTimer_;
    PetButton* timeAbove_;
    PetButton* pause_;
    PetButton* clockOut_;
};

// "Pause" and "Clock out"; `didFinish` runs once the action left nothing to show.
class WorkTimerActions : public QWidget {
public:
    WorkTimerActions(Tracker& tracker, std::function<void()> didFinish, QWidget* parent = nullptr);
    void refresh();
    void pause();
    void clockOut();
    PetButton* pauseButton() const { return pause_; }
    PetButton* clockOutButton() const { return clockOut_; }

private:
    Tracker& tracker_;
    std::function<void()> didFinish_;
    PetButton* pause_;
    PetButton* clockOut_;
};

// The quick ring laid out at its 542 x 230 design size around a centre button, shrunk or
// grown as a whole to the space it is given. Its choices fly in each time it comes on
// screen, unless `reduceMotion` (asked at each showing) says motion is off.
class ScaledRing : public QGraphicsView {
public:
    ScaledRing(std::function<void(const WorkItem&)> onSelect, QAbstractButton* centre,
               std::function<bool()> reduceMotion, QWidget* parent = nullptr);
    QuickClockRing* ring() const { return ring_; }
    QAbstractButton* centre() const { return centre_; }
    // Only when the ring's items changed: the ring makes its choices anew.
    void setChoices(const std::vector<WorkItem>& work, const std::vector<WorkItem>& school,
                    const std::optional<QUuid>& activeID, const std::set<QUuid>& heldIDs, bool allowsCurrent);
    double scale() const { return scale_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QuickClockRing* ring_;
    QAbstractButton* centre_;
    std::function<bool()> reduceMotion_;
    QWidget* stage_;
    double scale_ = 1;
    struct Shown {
        std::vector<WorkItem> work, school;
        std::optional<QUuid> activeID;
        std::set<QUuid> heldIDs;
        bool allowsCurrent = false;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown_;
};

// The centre buttons of the rings: an accent disc with a symbol and a title.
class RingDial : public QAbstractButton {
public:
    RingDial(int diameter, bool shadow, QWidget* parent = nullptr);
    void setLabel(const QString& symbol, const QString& title, const QString& footnote = {});
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    int diameter_;
    bool shadow_;
    QString symbol_;
    QString footnote_;
};

// The switch-work circle: the likely next items on the quick ring, "Switch work" in the
// middle (it opens all work), Pause and Clock out under it. A chosen item is handed to
// `choose` when given (which also offers the current item), else clocked in here and the
// circle dismissed once it runs. In a window cut to what it paints (no compositor) the
// circle stands on a card of solid glass, so only the card's edge is cut and everything
// on it (the faint guide circle and connectors, the headings, the choices' ends) is drawn
// as it is with a compositor.
class PetQuickSwitch : public QWidget {
public:
    struct Actions {
        std::function<void()> onOpenAll;
        std::function<void()> dismiss;
        std::function<void(const WorkItem&)> choose; // optional
    };
    PetQuickSwitch(Tracker& tracker, Actions actions, QWidget* parent = nullptr);
    void refresh();
    void choose(const WorkItem& item);
    ScaledRing* ring() const { return ring_; }
    WorkTimerActions* timerActions() const { return timerActions_; }
    const std::vector<WorkItem>& workChoices() const { return work_; }
    const std::vector<WorkItem>& schoolChoices() const { return school_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tracker& tracker_;
    Actions actions_;
    ScaledRing* ring_;
    WorkTimerActions* timerActions_;
    std::vector<WorkItem> work_;
    std::vector<WorkItem> school_;
};

// The quick controls beside the pet: the switch circle for `work`, the time actions for
// `time`; nothing while no section is open.
class QuickPetView : public QWidget {
public:
    QuickPetView(Tracker& tracker, std::function<void()> openAll, std::function<void()> dismiss,
                 QWidget* parent = nullptr);
    void showSection(std::optional<PetSection> section);
    void refresh();
    PetQuickSwitch* quickSwitch() const { return switch_; }
    PetTimeActions* timeActions() const { return time_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> dismiss_;
    QStackedLayout* stack_;
    PetQuickSwitch* switch_;
    PetTimeActions* time_;
    std::optional<PetSection> section_;
};

} // namespace plomvex
