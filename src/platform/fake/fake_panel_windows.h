#pragma once

#include "platform/panel_windows.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <utility>

namespace plomvex {

// Records the windows marked (above and below) and the input shapes set; `compositor` answers `compositing`, and
// `setCompositor` changes it as a compositing manager starting or stopping would. With
// `bareMoves` on, it takes moves itself (recording them; the window stays where the toolkit
// put it) and keeps the toolkit from hearing of them when asked.
class FakePanelWindows final : public PanelWindows {
    Q_OBJECT
public:
    void keepAboveEverywhere(quintptr window) override { marked.append(window); }
    void keepBelowEverywhere(quintptr window) override { markedBelow.append(window); }
    bool compositing() const override { return compositor; }
    bool setInputShape(quintptr window, const QRegion& region) override
    {
        inputShapes[window] = region;
        return true;
    }
    bool moveWindow(quintptr window, const QPoint& position) override
    {
        if (!bareMoves)
            return false;
        moves.append({window, position});
        return true;
    }
    bool ignoreMoves(quintptr window) override
    {
        if (!bareMoves)
            return false;
        unheard.insert(window);
        return true;
    }
    void heedMoves(quintptr window) override { unheard.remove(window); }
    void setCompositor(bool on)
    {
        if (on == compositor)
            return;
        compositor = on;
        emit compositingChanged();
    }

    QList<quintptr> marked;
    QList<quintptr> markedBelow;
    QHash<quintptr, QRegion> inputShapes; // the last one set on each window
    bool compositor = true;
    bool bareMoves = false;
    QList<std::pair<quintptr, QPoint>> moves;
    QSet<quintptr> unheard;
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
