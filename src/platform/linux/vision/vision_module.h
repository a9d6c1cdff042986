#pragma once

#include "platform/camera.h"
#include "platform/frame_detectors.h"
#include "platform/text_recognizer.h"

// The camera and frame-detection engines built as one module, and the text-recognition
// engine as another, which the program loads when a check first needs one: OpenCV and
// Tesseract bring some two hundred shared libraries that an idle program has no use for,
// and text recognition (a reminder read from the screen) needs only Tesseract's few.
// Each entry point makes a new engine, owned by the caller.
extern "C" {
plomvex::Camera* plomvexCreateCamera(const QString* imageSequence);
plomvex::FrameDetectors* plomvexCreateFrameDetectors();
plomvex::TextRecognizer* plomvexCreateTextRecognizer();
}

namespace plomvex {
// The modules' files, found as the program's other helpers are (helper_files.h).
inline constexpr char kVisionModuleName[] = "plomvex-vision.so";
inline constexpr char kTextModuleName[] = "plomvex-text.so";
} // namespace plomvex
