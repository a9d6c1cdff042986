#pragma once

#include "panels/pet_content.h"
#include "panels/pet_figure.h"

#include <QElapsedTimer>
#include <QRegion>
#include <QSizeF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QImage;
class QPainter;
class QTimer;

namespace plomvex {

class RemindBellButton;
class Tracker;

inline constexpr QSizeF kDesktopPetSize {106, 101};

// What the pet panel shows: the merged work time above the pet when asked for, the
// figure of the chosen design, and the bell while the pointer is over the pet. The
// pointer target (which takes clicks and drags) is the owner's, placed over the upper
// right 0.88 x 0.81 of the figure's area. The figure bobs, sways and blinks on its
// timeline while the view is on screen, unless motion is reduced (then it stands still).
// While the pet glides its owner advances the figure with each step of the glide; at
// rest the view runs the timeline itself at a low frame rate, and not at all while it is
// hidden or still.
class DesktopPetView : public QWidget {
public:
    static constexpr int kCapsuleFrame = 30;

    DesktopPetView(Tracker& tracker, std::function<void()> remindMe, QWidget* parent = nullptr);

    void setPointerTarget(QWidget* target);
    // The pet glides: its owner advances the figure with each step (the resting timeline
    // waits meanwhile).
    void setGliding(bool gliding);
    bool gliding() const { return gliding_; }
    // Moves the figure to its pose of the moment, at most every 0.05 s, redrawing only the
    // part of the view it covers and nothing when no pixel would change.
    void advanceFigure();
    // The figure follows its timeline (motion is not reduced).
    bool moving() const { return !reduceMotion_; }
    // The view runs the timeline itself: on screen, moving and not gliding.
    bool restingTimelineRunning() const;
    // How the timeline's timer keeps time (for tests).
    Qt::TimerType restingTimerType() const;
    const PetPose& pose() const { return pose_; }
    // The timeline's time in seconds (the wall clock unless given).
    void setPhaseSource(std::function<double()> seconds) { phaseSource_ = std::move(seconds); }
    // The pointer came over the pet.
    void setOnEnter(std::function<void()> onEnter) { onEnter_ = std::move(onEnter); }
    void setReduceMotion(bool reduce);
    void refresh();

    bool hovering() const { return hovering_; }
    RemindBellButton* remindButton() const { return remind_; }
    const PetCapsuleContent& capsule() const { return capsule_; }
    PetDesign design() const { return design_; }
    // The figure's area inside the view (under the capsule when it shows).
    QRectF figureArea() const;
    // How often the capsule's drawing was made (its text, size or glass changed), for tests.
    int capsuleDrawings() const { return capsuleDrawings_; }
protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void layoutChildren();
    void setHovering(bool hovering);
    // Where the window is cut to what it paints, the cut follows the drawing: what the
    // view shows besides the figure is read again from its drawing.
    void shapeMayHaveChanged();
    // Gives the window the cut of the view as it stands (on screen and cut only).
    void followPoseWithCut();
    // The cut of the view as it stands, in the view's coordinates: the figure's from the
    // images it is copied from, the rest (the time's capsule, the bell) as last drawn.
    // Nothing is drawn for a new pose. None on a scaled screen, where the window's own cut
    // from the drawing serves.
    std::optional<QRegion> cutShape();
    QRectF capsuleRect() const;
    void paintCapsule(QPainter& painter);
    // The capsule from its kept drawing, made again only when its text, size or glass changed:
    // the figure's frames that reach its edge and the tick's new second only copy it.
    void drawCapsule(QPainter& painter);
    // Takes the capsule's content; repaints it only when its text changed.
    void setCapsule(const PetCapsuleContent& capsule);
    double phase() const;
    // Redraws what the figure covered and what it will cover with `pose`; `now` paints at
    // once instead of on the next turn of the event loop.
    void showPose(const PetPose& pose, bool now = false);
    // Starts or stops the resting timeline as the view's state asks.
    void followTimeline();
    void restFrame();

    Tracker& tracker_;
    PetCapsuleContent capsule_;
    PetDesign design_ = PetDesign::ember;
    bool attentive_ = false;
    bool reduceMotion_ = false;
    bool hovering_ = false;
    QWidget* target_ = nullptr;
    bool gliding_ = false;
    QTimer* restTimer_;
    std::function<double()> phaseSource_;
    PetFigureCache figure_;
    PetPose pose_;          // the pose on screen
    // What the window cut to the drawing shows of the view besides the figure (the time's
    // capsule, the bell); taken again when they or the layout change, never for a pose.
    std::optional<QRegion> steadyShape_;
    QImage capsuleImage_;
    struct CapsuleLook {
        PetCapsuleContent content;
        QSize size;
        double devicePixelRatio = 0;
        bool solidGlass = false;
        bool operator==(const CapsuleLook&) const = default;
    };
    std::optional<CapsuleLook> capsuleLook_; // what capsuleImage_ shows
    int capsuleDrawings_ = 0;
    bool refreshed_ = false;
    QElapsedTimer lastFrame_;
    QElapsedTimer lastTick_; // since the program's last tick
    RemindBellButton* remind_;
    std::function<void()> onEnter_;
};

} // namespace plomvex
