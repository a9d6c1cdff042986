#pragma once

#include "ui/home_content.h"

#include <QWidget>

namespace plomvex {

// --- the goal display ---

// Weekly-goal progress as a bar, a ring or numbers. `compact` only changes the ring.
class HomeGoalDisplay : public QWidget {
public:
    explicit HomeGoalDisplay(QWidget* parent = nullptr);
    void setProgress(const HomeGoalProgress& progress, HomeGoalStyle style, bool compact);
    const HomeGoalProgress& progress() const { return progress_; }
    HomeGoalStyle style() const { return style_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HomeGoalProgress progress_;
    HomeGoalStyle style_ = HomeGoalStyle::bar;
    bool compact_ = false;
};

} // namespace plomvex
