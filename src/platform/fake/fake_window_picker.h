#pragma once

#include "platform/window_picker.h"

namespace plomvex {

// A picker the test answers: `answer()` delivers a result to the pick in progress.
class FakeWindowPicker final : public WindowPicker {
public:
    int picks = 0;
    int stops = 0;

    void pickWindow(Completion done) override
    {
        ++picks;
        done_ = std::move(done);
    }
    void stop() override
    {
        ++stops;
        done_ = nullptr;
    }
    bool isPicking() const override { return bool(done_); }

    // Returns false when no pick was in progress (the answer is dropped).
    bool answer(WindowPickResult result)
    {
        if (auto done = std::exchange(done_, nullptr)) {
            done(std::move(result));
            return true;
        }
        return false;
    }

private:
    Completion done_;
};

} // namespace plomvex
