#include "platform/linux/vision/vision_module.h"

#include "platform/linux/vision/opencv_camera.h"
#include "platform/linux/vision/opencv_frame_detectors.h"

extern "C" {

plomvex::Camera* plomvexCreateCamera(const QString* imageSequence)
{
    return new plomvex::OpenCvCamera(imageSequence ? *imageSequence : QString());
}

plomvex::FrameDetectors* plomvexCreateFrameDetectors()
{
    return new plomvex::OpenCvFrameDetectors();
}
}
