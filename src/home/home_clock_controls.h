#pragma once

#include "dashboard/dashboard_window.h"
#include "ui/render_coalescer.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace plomvex {

class ActionButton;
class Tracker;

// The one button under the clock settings: "Show clock" while the enabled clock gives
// way to the work selection, "End preview" / "Preview clock" while it is off.
std::optional<QString> homeClockControlsButton(bool enabled, bool showingWork, bool preview);
// A slider's value text: the whole number (cut) and "%".
QString homeClockPercentText(double value);

// The Home clock's settings popover. Every control writes its change at once through
// the Tracker; the popover shows the stored values again whenever the record changes.
class HomeClockControls : public QWidget {
public:
    struct Slider {
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
    };

    // `state` holds the dashboard's preview and work-selection flags; `refresh` tells
    // the dashboard they changed.
    HomeClockControls(Tracker& tracker, Dashboard::State& state, std::function<void()> refresh,
                      QWidget* parent = nullptr);

    static QWidget* make(const Dashboard::PageContext& context);

    void render();

    QCheckBox* displayTime() const { return displayTime_; }
    const Slider& shade() const { return shade_; }
    const Slider& clockSize() const { return clockSize_; }
    const Slider& quoteSize() const { return quoteSize_; }
    QComboBox* mood() const { return mood_; }
    QComboBox* method() const { return method_; }
    QLabel* focusNote() const { return focusNote_; }
    QCheckBox* showGoal() const { return showGoal_; }
    QComboBox* goal() const { return goal_; }
    QComboBox* goalStyle() const { return goalStyle_; }
    QCheckBox* music() const { return music_; }
    ActionButton* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void change(const std::function<void(HomeClockPreferences&)>& edit);

    Tracker& tracker_;
    Dashboard::State& state_;
    std::function<void()> refresh_;
    RenderCoalescer rendering_;
    QCheckBox* displayTime_;
    Slider shade_;
    Slider clockSize_;
    Slider quoteSize_;
    QComboBox* mood_;
    QComboBox* method_;
    QLabel* focusNote_;
    QCheckBox* showGoal_;
    QWidget* goalPickers_;
    QComboBox* goal_;
    QComboBox* goalStyle_;
    QCheckBox* music_;
    ActionButton* button_;
};

} // namespace plomvex
