#pragma once

#include "model/outcome.h"

#include <QString>

#include <functional>

namespace plomvex {

// The on-device language model that can title a task from what the screen shows.
// Each request is a fresh conversation: the instructions, then one prompt.
class TaskTitleModel {
public:
    using Answer = std::function<void(Outcome<QString> response)>;

    virtual ~TaskTitleModel() = default;
    // Whether a model can be asked now. Nothing is asked when it cannot.
    virtual bool isAvailable() const = 0;
    // Asks once; the answer comes later on the calling thread, or an error.
    virtual void respond(const QString& instructions, const QString& prompt, Answer answer) = 0;
};

} // namespace plomvex
