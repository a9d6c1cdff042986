#pragma once

#include "platform/text_recognizer.h"

#include <QObject>
#include <QThreadPool>
#include <QUuid>

#include <functional>

namespace plomvex {

// Runs the recognitions of one kind of check on a worker thread of its own.
// Starting a recognition cancels the slot's previous one, so a slow engine
// cannot pile up work: at most one recognition runs per slot, and the result
// of a replaced or cancelled recognition is never delivered.
class RecognitionSlot final : public QObject {
public:
    using Done = std::function<void(QUuid token, Outcome<QStringList> lines)>;

    explicit RecognitionSlot(TextRecognizer& recognizer, QObject* parent = nullptr);
    ~RecognitionSlot() override;

    // Recognises the image off the main thread; `done` runs on this object's thread
    // unless the recognition was replaced or cancelled meanwhile.
    void start(QUuid token, QImage image, Done done);
    // Cancels the recognition of this token when it is the slot's current one.
    void cancel(QUuid token);
    // Cancels whatever the slot runs.
    void cancelAll();
    // Blocks until the worker is idle (for shutdown and tests).
    void waitForIdle();

private:
    TextRecognizer& recognizer_;
    QThreadPool worker_;
    QUuid currentToken_;
    RecognitionCancel currentCancel_;
};

} // namespace plomvex
