#pragma once

#include "platform/text_recognizer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

namespace plomvex {

// A scripted recognizer: answers with set lines or an error. When held, each
// recognition waits until it is released or cancelled, like a slow engine.
class FakeTextRecognizer final : public TextRecognizer {
public:
    void setResult(Outcome<QStringList> result)
    {
        QMutexLocker lock(&mutex_);
        result_ = std::move(result);
    }
    void hold()
    {
        QMutexLocker lock(&mutex_);
        held_ = true;
    }
    void release()
    {
        QMutexLocker lock(&mutex_);
        held_ = false;
        changed_.wakeAll();
    }
    int started() const
    {
        QMutexLocker lock(&mutex_);
        return started_;
    }
    int running() const
    {
        QMutexLocker lock(&mutex_);
        return running_;
    }
    int maximumRunning() const
    {
        QMutexLocker lock(&mutex_);
        return maximumRunning_;
    }

    using TextRecognizer::recognizeText;
    Outcome<QStringList> recognizeText(const QImage&, const RecognitionCancel& cancel, RecognitionMemory*) override
    {
        QMutexLocker lock(&mutex_);
        ++started_;
        maximumRunning_ = std::max(maximumRunning_, ++running_);
        // Polls like an engine's progress monitor.
        while (held_ && !cancel.isCancelled())
            changed_.wait(&mutex_, 5);
        --running_;
        if (cancel.isCancelled())
            return Outcome<QStringList>::failure(QStringLiteral("Text recognition was cancelled."));
        return result_;
    }

private:
    mutable QMutex mutex_;
    QWaitCondition changed_;
    Outcome<QStringList> result_ = QStringList();
    bool held_ = false;
    int started_ = 0;
    int running_ = 0;
    int maximumRunning_ = 0;
};

} // namespace plomvex
