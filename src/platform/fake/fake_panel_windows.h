#pragma once

#include "platform/panel_windows.h"

#include <QList>

namespace plomvex {

// Records the windows marked; `compositor` answers `compositing`.
class FakePanelWindows final : public PanelWindows {
public:
    void keepAboveEverywhere(quintptr window) override { marked.append(window); }
    bool compositing() const override { return compositor; }

    QList<quintptr> marked;
    bool compositor = true;
};

// A press monitor tests press; presses reach listeners only while started.
class FakePointerPressMonitor final : public PointerPressMonitor {
    Q_OBJECT
public:
    using PointerPressMonitor::PointerPressMonitor;

    bool start() override
    {
        running_ = true;
        ++starts;
        return true;
    }
    void stop() override { running_ = false; }
    bool running() const override { return running_; }

    void press()
    {
        if (running_)
            emit pressed();
    }

    int starts = 0;

private:
    bool running_ = false;
};

} // namespace plomvex
