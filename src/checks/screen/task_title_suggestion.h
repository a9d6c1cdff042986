#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace plomvex {

class TaskTitleModel;

// The standing instructions of every title request (four lines, no final line feed).
QString taskTitleInstructions();

// "Window: " + the first 120 characters of the title + "\nScreen excerpt:\n" +
// the first 1800 characters of the excerpt.
QString taskTitlePrompt(const QString& screenExcerpt, const QString& windowTitle);

// The model's answer cut to one clean line of at most 90 characters; none when nothing is left.
std::optional<QString> cleanTaskTitle(const QString& answer);

// Asks the model for a task title; `done` gets none when the model is unavailable,
// the excerpt is blank, the call fails or the answer cleans down to nothing.
void suggestTaskTitle(TaskTitleModel& model, const QString& screenExcerpt, const QString& windowTitle,
                      std::function<void(std::optional<QString>)> done);

} // namespace plomvex
