#pragma once

#include "model/outcome.h"
#include "platform/camera.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace plomvex {

// Positions are normalised to the frame: 0..1 on both axes, origin at the lower-left
// corner.

// One point of a hand with how sure the detector is of it (0..1).
struct DetectedJoint {
    QPointF point;
    float confidence = 0;
};

// The joints of one hand a detector could place; a joint it cannot place is absent.
struct DetectedHand {
    std::optional<DetectedJoint> indexKnuckle;
    std::optional<DetectedJoint> middleKnuckle;
    std::optional<DetectedJoint> ringKnuckle;
    std::optional<DetectedJoint> thumbTip;
    std::optional<DetectedJoint> indexTip;
};

// A label an image classifier gave the whole frame.
struct ImageLabel {
    QString identifier;
    float confidence = 0;
};

// Limits of the page (quadrilateral) search.
struct RectangleSearch {
    double minimumSize = 0.17;        // the shorter side, as a share of the frame's shorter side
    double minimumConfidence = 0.6;   // how well the outline fills its quadrilateral
    double minimumAspectRatio = 0.24; // shorter over longer side
    double quadratureTolerance = 36;  // degrees a corner may differ from a right angle
    int maximumObservations = 4;
};

// The image detectors the camera checks read frames with. Calls come from the analysis
// threads, several at once when two camera probes analyse side by side: what an
// implementation keeps between calls it guards itself. A failure is a short text.
class FrameDetectors {
public:
    virtual ~FrameDetectors() = default;
    virtual Outcome<int> faceCount(const CameraFrame& frame) = 0;
    virtual Outcome<std::vector<ImageLabel>> classify(const CameraFrame& frame) = 0;
    // Bounding boxes of page-like quadrilaterals, largest first.
    virtual Outcome<std::vector<QRectF>> rectangles(const CameraFrame& frame, const RectangleSearch& search) = 0;
    // Bounding boxes of document-like regions that need not be clean quadrilaterals.
    virtual Outcome<std::vector<QRectF>> documents(const CameraFrame& frame) = 0;
    virtual Outcome<std::vector<DetectedHand>> hands(const CameraFrame& frame, int maximumHands) = 0;
};

} // namespace plomvex
