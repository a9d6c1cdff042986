#pragma once

#include "model/home_preferences.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>

#include <array>
#include <optional>

class QPainter;

namespace plomvex {

// The ember's flame-like body in a rectangle (y down): a rounded base at the bottom
// centre, a small left tip, a notch and the main tip up right. Scales with the rectangle.
QPainterPath emberOutline(const QRectF& rect);

// The drawn ember pet in a square of edge `side` centred on `centre`. `phase` is the
// animation time in seconds; `still` draws it without motion (no bob, sway or blink).
void paintEmberPet(QPainter& painter, const QPointF& centre, double side, double phase, bool still, bool attentive);

// The picture of a pet design, drawn by the program the first time it is asked for and
// kept for the process; none for the ember, which is always drawn.
const QImage* petImage(PetDesign design);

// The figure's motion at one instant, snapped to what the display shows: the sway in
// eighths of its swing to either side, the bob in whole device pixels. Between two poses
// that compare equal nothing visible moves.
struct PetPose {
    static constexpr int kSwaySteps = 8;
    int sway = 0;       // -kSwaySteps ... kSwaySteps
    double bob = 0;     // points
    double look = 0;    // the ember's eyes, sideways, in points
    bool blink = false; // the ember's eyes are shut
    bool operator==(const PetPose&) const = default;
};
// The pose of the ember (no picture) or of a pictured design at animation time `t`.
PetPose petPose(bool ember, double t, bool still, double devicePixelRatio);

// The resting pet's timeline runs at 4 frames a second: fewer, and the two-second bob
// (4 pt up and down) visibly jumps between poses on a figure that is always in sight. A
// frame costs the program mostly the toolkit's wake, repaint and flush, the same however
// little of the figure changed; the figure itself is copied from kept images, and at this
// rate the resting pet stays near a quarter of a percent of a core.
inline constexpr int kRestFramesPerTick = 4;
// The program's tick, which wakes it once a second whatever else runs.
inline constexpr int kProgramTickMs = 1000;
inline constexpr int kRestFrameIntervalMs = kProgramTickMs / kRestFramesPerTick;
// How long the resting timeline waits after a frame at animation time `t`, and whether
// the wake must keep its time. A plain frame waits on to the next quarter of the tick's
// second when the program's last tick was `sinceTickMs` ago, so that every fourth frame
// falls on the tick and is drawn in the tick's own wake rather than in one of its own (that
// frame's wait runs a little past the tick, for a tick that comes late); with no tick heard
// within the second, the frame interval. Plain frames may come a little early or late. A
// frame that lands just inside the ember's next blink, and another as it ends, keeps its
// time: a blink is shorter than the interval and would often fall between frames.
struct RestFrameWait {
    int ms = kRestFrameIntervalMs;
    bool precise = false;
    bool operator==(const RestFrameWait&) const = default;
};
RestFrameWait restFrameWait(bool ember, double t, std::optional<qint64> sinceTickMs);

// Draws the swaying figure from images kept per sway step: each step is drawn once and
// then only copied, so a frame of the gliding pet costs a few small copies instead of
// gradients and antialiased curves over the whole panel. The ember's eyes move on their
// own and are drawn over the kept body. A change of size, picture, attention mark or
// pixel ratio drops what was kept.
class PetFigureCache {
public:
    // The whole figure of the pet view in an area w x h: the design's picture (fit into
    // 0.82 w x 0.64 h, swaying and bobbing) or, without one, the ember pet of edge
    // 0.68 min(w, h).
    void paint(QPainter& painter, const QRectF& area, const QImage* picture, const PetPose& pose, bool attentive);
    // The rectangle the figure covers with that pose, in the painter's coordinates.
    QRectF bounds(const QRectF& area, const QImage* picture, const PetPose& pose, bool attentive,
                  double devicePixelRatio);
    // The kept image of the pose's sway step, drawn on first use.
    const QImage& swayImage(const QRectF& area, const QImage* picture, const PetPose& pose, bool attentive,
                            double devicePixelRatio);
    int keptImages() const;
    // The device pixels of the figure with that pose that a window cut to its drawing
    // shows (`paintedShape`), from the kept images: each sway step's shape is taken once,
    // and a pose only moves it, so a window that follows the figure's every pose is cut
    // without drawing anything. The ember's eyes lie inside its body and play no part.
    // The kept images' pixels inside the cut turn to full strength, as the window's cut
    // shows them (`cutToPaintedShape`), so the figure is to be cut before it is painted.
    QRegion shape(const QRectF& area, const QImage* picture, const PetPose& pose, bool attentive,
                  double devicePixelRatio);
    int keptShapes() const;
    // The ember's eyes kept so far: one small image per quarter-pixel place, shut or open.
    int keptEyes() const;

private:
    struct Key {
        const QImage* picture = nullptr;
        QSizeF size;
        bool attentive = false;
        double devicePixelRatio = 0;
        bool operator==(const Key&) const = default;
    };
    void use(const Key& key);
    QPoint bodyOrigin(const QRectF& area, const QImage& image, const PetPose& pose, double devicePixelRatio) const;
    // Called after the body's image, which settles the key.
    const QImage& groundImage(const QRectF& area, double devicePixelRatio);
    QPoint groundOrigin(const QRectF& area, const QImage& image, double devicePixelRatio) const;

    // One of the ember's eyes with its centre `quarterX`, `quarterY` quarter device pixels
    // into its pixel, shut or open. Drawing both eyes afresh took a third of a resting
    // frame's drawing; copies of these few small images cost next to nothing.
    const QImage& eyeImage(double side, int quarterX, int quarterY, bool blink, double devicePixelRatio);

    Key key_;
    std::array<QImage, 2 * PetPose::kSwaySteps + 1> sway_;
    QImage ground_; // the ember's shadow on the ground, which neither sways nor bobs
    std::array<std::optional<QRegion>, 2 * PetPose::kSwaySteps + 1> swayShapes_;
    std::optional<QRegion> groundShape_;
    std::array<QImage, 32> eyes_; // by blink, then quarter pixel down and across
};

// The figure at animation time `t` (`still` stops every motion), drawn without keeping
// anything.
void paintPetFigure(QPainter& painter, const QRectF& area, const QImage* picture, double t, bool still, bool attentive);

} // namespace plomvex
