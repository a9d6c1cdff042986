#pragma once

#include "checks/camera/camera_probe.h"
#include "platform/frame_detectors.h"

namespace plomvex {

// Reads camera frames with the frame detectors: faces and a phone for presence checks;
// pages, hands and the luma grid for paper work.
class DetectorFrameAnalyzer final : public FrameAnalyzer {
public:
    explicit DetectorFrameAnalyzer(FrameDetectors& detectors) : detectors_(detectors) {}

    Outcome<PresenceFindings> presence(const CameraFrame& frame, bool checkPhone) override;
    Outcome<PaperWorkFrame> readPaperFrame(const CameraFrame& frame) override;

    static constexpr int maximumHands = 2;
    static constexpr float jointConfidence = 0.36f;
    static constexpr float phoneConfidence = 0.55f;
    // Below this area no page counts as large, and the document search is tried too.
    static constexpr double largePageArea = 0.1;

private:
    FrameDetectors& detectors_;
};

// Whether the classifier's labels name a phone with enough confidence.
bool labelsShowPhone(const std::vector<ImageLabel>& labels);
// The hand as its knuckles' centre, or else its thumb and index tips; none when neither
// can be read with confidence.
std::optional<PaperWorkFrame::Hand> handFromJoints(const DetectedHand& hand);
// The luma at each cell centre of the 48 x 36 grid, straight from the luma plane; none
// when the frame carries no luma plane.
std::optional<PaperLumaGrid> sampleLumaGrid(const CameraFrame& frame);

} // namespace plomvex
