#pragma once

#include "platform/screen_content.h"

#include <QString>

#include <functional>
#include <optional>

namespace plomvex {

// The answer of one pick: a window, a cancellation, or a failure to start.
struct WindowPickResult {
    std::optional<ShareableWindow> window; // with its owning application when known
    bool cancelled = false;
    QString error;

    static WindowPickResult picked(ShareableWindow window) { return {std::move(window), false, {}}; }
    static WindowPickResult cancel() { return {std::nullopt, true, {}}; }
    static WindowPickResult failure(QString error) { return {std::nullopt, false, std::move(error)}; }
};

// The system's way for the user to point at one window, so the program never
// lists other applications' windows itself. This program's own windows cannot be picked.
class WindowPicker {
public:
    using Completion = std::function<void(WindowPickResult)>;

    virtual ~WindowPicker() = default;
    // Starts a pick; `done` runs at most once, on the main thread. A new pick
    // replaces one in progress (whose answer is then never delivered).
    virtual void pickWindow(Completion done) = 0;
    // Ends a pick in progress without an answer.
    virtual void stop() = 0;
    virtual bool isPicking() const = 0;
};

} // namespace plomvex
