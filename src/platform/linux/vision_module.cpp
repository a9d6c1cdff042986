#include "platform/linux/vision_module.h"

#include "platform/linux/opencv_camera.h"
#include "platform/linux/opencv_frame_detectors.h"
#include "platform/linux/tesseract_text_recognizer.h"

extern "C" {

__attribute__((visibility("default"))) plomvex::Camera* plomvexCreateCamera(const QString* imageSequence)
{
    return new plomvex::OpenCvCamera(imageSequence ? *imageSequence : QString());
}

__attribute__((visibility("default"))) plomvex::FrameDetectors* plomvexCreateFrameDetectors()
{
    return new plomvex::OpenCvFrameDetectors();
}

__attribute__((visibility("default"))) plomvex::TextRecognizer* plomvexCreateTextRecognizer()
{
    return new plomvex::TesseractTextRecognizer();
}
}
