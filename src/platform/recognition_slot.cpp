#include "platform/recognition_slot.h"

#include <QMetaObject>

namespace plomvex {

RecognitionSlot::RecognitionSlot(TextRecognizer& recognizer, QObject* parent)
    : QObject(parent), recognizer_(recognizer)
{
    // One thread, kept for the life of the slot so its engine is loaded once.
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
}

RecognitionSlot::~RecognitionSlot()
{
    cancelAll();
    worker_.waitForDone();
}

void RecognitionSlot::start(QUuid token, QImage image, Done done)
{
    currentCancel_.cancel();
    currentToken_ = token;
    currentCancel_ = RecognitionCancel();

    const RecognitionCancel cancel = currentCancel_;
    TextRecognizer* recognizer = &recognizer_;
    // The destructor waits for the worker, so `this` outlives every job; a result
    // posted to a slot deleted meanwhile is discarded by Qt with the slot.
    worker_.start([this, cancel, token, recognizer, image = std::move(image), done = std::move(done)]() mutable {
        // A recognition replaced before it began is not run at all.
        Outcome<QStringList> lines = cancel.isCancelled()
            ? Outcome<QStringList>::failure(QStringLiteral("Text recognition was cancelled."))
            : recognizer->recognizeText(image, cancel);
        if (cancel.isCancelled())
            return;
        QMetaObject::invokeMethod(
            this,
            [cancel, token, done = std::move(done), lines = std::move(lines)]() mutable {
                if (!cancel.isCancelled())
                    done(token, std::move(lines));
            },
            Qt::QueuedConnection);
    });
}

void RecognitionSlot::cancel(QUuid token)
{
    if (token == currentToken_)
        currentCancel_.cancel();
}

void RecognitionSlot::cancelAll()
{
    currentCancel_.cancel();
}

void RecognitionSlot::waitForIdle()
{
    worker_.waitForDone();
}

} // namespace plomvex
