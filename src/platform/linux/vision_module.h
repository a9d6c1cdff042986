#pragma once

#include "platform/camera.h"
#include "platform/frame_detectors.h"
#include "platform/text_recognizer.h"

// The camera, frame-detection and text-recognition engines built as a module of their own,
// which the program loads when a check first needs one: OpenCV and Tesseract bring some
// two hundred shared libraries that an idle program has no use for. Each entry point
// makes a new engine, owned by the caller.
extern "C" {
plomvex::Camera* plomvexCreateCamera(const QString* imageSequence);
plomvex::FrameDetectors* plomvexCreateFrameDetectors();
plomvex::TextRecognizer* plomvexCreateTextRecognizer();
}

namespace plomvex {
// The module's file, looked for beside the program and then in its private folder.
inline constexpr char kVisionModuleName[] = "plomvex-vision.so";
inline constexpr char kInstalledVisionFolder[] = "../libexec/plomvex";
} // namespace plomvex
