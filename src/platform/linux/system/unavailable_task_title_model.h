#pragma once

#include "platform/task_title_model.h"

namespace plomvex {

// This desktop offers no on-device language model, so titles are never suggested
// and callers fall back to their own.
class UnavailableTaskTitleModel final : public TaskTitleModel {
public:
    bool isAvailable() const override { return false; }
    void respond(const QString&, const QString&, Answer answer) override
    {
        answer(Outcome<QString>::failure(QStringLiteral("No on-device language model is available.")));
    }
};

} // namespace plomvex
