#pragma once

#include "platform/task_title_model.h"

#include <QList>

namespace plomvex {

// A scripted model: available or not, answering with a set text or error at once
// (or holding the answer until told), and recording what it was asked.
class FakeTaskTitleModel final : public TaskTitleModel {
public:
    struct Request {
        QString instructions;
        QString prompt;
    };

    bool available = true;
    bool answerImmediately = true;
    Outcome<QString> response = QString();
    QList<Request> requests;

    bool isAvailable() const override { return available; }
    void respond(const QString& instructions, const QString& prompt, Answer answer) override
    {
        requests.append({instructions, prompt});
        if (answerImmediately)
            answer(response);
        else
            pending_ = std::move(answer);
    }
    // Delivers a held answer.
    void answerPending()
    {
        if (auto answer = std::exchange(pending_, nullptr))
            answer(response);
    }

private:
    Answer pending_;
};

} // namespace plomvex
