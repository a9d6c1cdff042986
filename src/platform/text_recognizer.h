#pragma once

#include "model/outcome.h"

#include <QImage>
#include <QStringList>

#include <atomic>
#include <memory>

namespace plomvex {

// Shared between the check that asked for a recognition and the worker running
// it: once cancelled, the engine stops at its next progress step.
class RecognitionCancel {
public:
    RecognitionCancel() : flag_(std::make_shared<std::atomic_bool>(false)) {}
    void cancel() const { flag_->store(true); }
    bool isCancelled() const { return flag_->load(); }

private:
    std::shared_ptr<std::atomic_bool> flag_;
};

class RecognitionMemory; // what was read from the last frame of one window (banded_recognition.h)

// On-device text recognition. Blocking and slow: call it off the main thread.
// Thread-safe: each worker thread uses an engine of its own.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // The text lines in reading order (an image without text gives none), or the
    // engine's error; a cancelled recognition fails too. A memory of the same window's
    // last frame, used by one thread only, lets the engine skip what did not change.
    virtual Outcome<QStringList> recognizeText(const QImage& image, const RecognitionCancel& cancel,
                                               RecognitionMemory* memory) = 0;
    Outcome<QStringList> recognizeText(const QImage& image, const RecognitionCancel& cancel)
    {
        return recognizeText(image, cancel, nullptr);
    }
};

} // namespace plomvex
