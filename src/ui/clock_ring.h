#pragma once

#include "model/work_records.h"

#include <QAbstractButton>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class QGraphicsOpacityEffect;
class QVariantAnimation;

class QComboBox;

namespace plomvex {

class ActionButton;
class Tracker;

namespace Dashboard {
class Popover;
}

// --- the quick clock ring and the clock-in dial ---

inline constexpr int kDialWidth = 542;
inline constexpr int kDialHeight = 230;
inline constexpr double kDiscSize = 103;
// The outer choices reach a little past the 542-point frame: the widgets keep a margin
// around it so nothing is cut.
inline constexpr int kDialMargin = 12;

// A choice's place on the ring: index i of n on side -1 (work, left) or +1 (school).
QPointF quickRingSlot(int index, int count, int side);
// The spoken text of a ring choice.
QString quickRingAccessibleText(const WorkItem& item, bool workSide, const std::optional<QUuid>& activeID,
                                const std::set<QUuid>& heldIDs, bool allowsCurrent);

// A choice flying in: bound for `destination` (its slot), at `progress` 0...1 it stands
// turned back along an ellipse and nearer the centre, fading in as p^1.5.
struct RingOrbitPlace {
    QPointF offset;
    double opacity = 1;
};
RingOrbitPlace ringOrbit(const QPointF& destination, double progress);
// Choice `index`'s progress `elapsedMs` after the ring came on screen: a 24 ms wait, then
// a 0.51 s ease-out starting 47 ms later for each index.
double ringRevealProgress(double elapsedMs, int index);
inline constexpr double kRingRevealWaitMs = 24;
inline constexpr double kRingOrbitMs = 510;
inline constexpr double kRingOrbitStaggerMs = 47;

class QuickClockRing : public QWidget {
public:
    QuickClockRing(std::function<void(const WorkItem&)> onSelect, QWidget* parent = nullptr);
    // With `orbits` the choices fly in each time the ring comes on screen, unless motion
    // is reduced; otherwise they stand in place from the first frame.
    void setOrbitsOnAppear(bool orbits) { orbitsOnAppear_ = orbits; }
    void setReduceMotion(bool reduce) { reduceMotion_ = reduce; }
    bool revealed() const { return revealed_; }
    bool revealing() const;
    void setChoices(const std::vector<WorkItem>& work, const std::vector<WorkItem>& school, double typeScale,
                    const std::optional<QUuid>& activeID, const std::set<QUuid>& heldIDs, bool allowsCurrent);
    QList<QAbstractButton*> choices() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Progress of choice i: 1 once revealed or without the fly-in.
    double progress(int index) const;
    void placeChoices();

    std::function<void(const WorkItem&)> onSelect_;
    bool orbitsOnAppear_ = false;
    bool reduceMotion_ = false;
    bool revealed_ = false;
    double elapsedMs_ = 0;
    QVariantAnimation* reveal_;
    std::vector<WorkItem> work_;
    std::vector<WorkItem> school_;
    double typeScale_ = 1;
    // One button per choice shown, first to last; buttons beyond them are hidden.
    std::vector<QAbstractButton*> buttons_;
    std::vector<WorkItem> offered_;
};

// The home page's clock-in control: a disc that fans out the quick ring on hover and
// opens the full work picker on click or Ctrl+K.
class ClockInDial : public QWidget {
public:
    // Fanning out and folding: the ring's fade, ease-out.
    static constexpr int kDialAnimationMs = 170;

    ClockInDial(Tracker& tracker, std::function<void()> addWork, QWidget* parent = nullptr);
    void setChoices(std::vector<WorkItem> work, std::vector<WorkItem> school, double typeScale);
    // Brings the title, the ring and an open picker up to date with the Tracker.
    void refresh();
    void setReduceMotion(bool reduce) { reduceMotion_ = reduce; }

    bool expanded() const { return expanded_; }
    double ringOpacity() const;
    bool pickerOpen() const;
    void setExpanded(bool expanded);
    void openPicker();
    void clockIn(const WorkItem& item);
    void confirmSelection();

    QAbstractButton* disc() const { return disc_; }
    QuickClockRing* ring() const { return ring_; }
    QComboBox* picker() const { return picker_; }
    ActionButton* confirmButton() const { return confirm_; }
    QAbstractButton* newWorkButton() const { return newWork_; }
    static QString title(bool hasActiveItem); // "Clock in" or "Switch work"

protected:
    void leaveEvent(QEvent* event) override;

private:
    void fillPicker();
    void syncConfirm();
    void syncRing();
    void setRingOpacity(double opacity);

    Tracker& tracker_;
    std::function<void()> addWork_;
    std::vector<WorkItem> work_;
    std::vector<WorkItem> school_;
    double typeScale_ = 1;
    bool expanded_ = false;
    bool reduceMotion_ = false;
    QuickClockRing* ring_;
    QGraphicsOpacityEffect* ringFade_;
    QVariantAnimation* ringAnimation_;
    QAbstractButton* disc_;
    Dashboard::Popover* popover_;
    QComboBox* picker_;
    QAbstractButton* newWork_;
    ActionButton* confirm_;
};

} // namespace plomvex
