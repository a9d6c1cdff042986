#pragma once

#include "platform/frame_detectors.h"

#include <memory>
#include <mutex>

namespace plomvex {

// Frame detectors over OpenCV: faces with a Haar cascade, pages as convex
// quadrilaterals among the frame's edges, documents as the largest bright region, and
// hands from skin colour (the largest skin blobs, their convex hull and its defects).
// No image classifier is available, so `classify` finds no labels.
class OpenCvFrameDetectors final : public FrameDetectors {
public:
    // The frontal-face cascade Debian's opencv-data installs.
    static QString defaultFaceCascade();

    explicit OpenCvFrameDetectors(QString faceCascade = defaultFaceCascade());
    ~OpenCvFrameDetectors() override;

    Outcome<int> faceCount(const CameraFrame& frame) override;
    Outcome<std::vector<ImageLabel>> classify(const CameraFrame& frame) override;
    Outcome<std::vector<QRectF>> rectangles(const CameraFrame& frame, const RectangleSearch& search) override;
    Outcome<std::vector<QRectF>> documents(const CameraFrame& frame) override;
    Outcome<std::vector<DetectedHand>> hands(const CameraFrame& frame, int maximumHands) override;

private:
    struct Cascade;
    QString faceCascade_;
    // The cascade keeps working state between detections: one probe's analysis at a
    // time loads and uses it. The other detectors keep nothing and run side by side.
    std::mutex cascadeMutex_;
    std::unique_ptr<Cascade> cascade_; // loaded on first use
};

} // namespace plomvex
