#include "engine/tracker.h"

#include "checks/camera/frame_analysis.h"
#include "platform/threads/analysis_worker.h"

namespace plomvex {

Camera& Tracker::camera()
{
    if (environment_.camera)
        return *environment_.camera;
    if (!ownCamera_)
        ownCamera_ = std::make_unique<NoCamera>();
    return *ownCamera_;
}

FrameAnalyzer& Tracker::frameAnalyzer()
{
    if (!frameAnalyzer_) {
        FrameDetectors* detectors = environment_.frameDetectors;
        if (!detectors) {
            ownFrameDetectors_ = std::make_unique<NoFrameDetectors>();
            detectors = ownFrameDetectors_.get();
        }
        frameAnalyzer_ = std::make_unique<DetectorFrameAnalyzer>(*detectors);
    }
    return *frameAnalyzer_;
}

AnalysisWorker& Tracker::analysisWorker()
{
    if (environment_.analysisWorker)
        return *environment_.analysisWorker;
    if (!ownAnalysisWorker_)
        ownAnalysisWorker_ = std::make_unique<ThreadAnalysisWorker>();
    return *ownAnalysisWorker_;
}

void Tracker::setCameraAccessAvailable(bool available)
{
    if (cameraAccessAvailable_ == available)
        return;
    cameraAccessAvailable_ = available;
    emit cameraAccessAvailableChanged();
}

void Tracker::setCameraPresent(bool present)
{
    if (cameraPresent_ == present)
        return;
    cameraPresent_ = present;
    emit cameraAccessAvailableChanged();
}

void Tracker::changeCameraMeter(const std::function<void(CaptureMeter&)>& change)
{
    change(cameraMeter_);
    emit cameraMeterChanged();
}

} // namespace plomvex
