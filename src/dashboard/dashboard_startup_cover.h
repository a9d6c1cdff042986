#pragma once

#include "platform/threads/qt_delayed_calls.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace plomvex::Dashboard {

// The cover over the window while the program's mark arrives at start-up.
class StartupCover : public QWidget {
public:
    explicit StartupCover(QWidget* parent = nullptr);

    // Shows the cover, lets the mark arrive and fades out after 0.68 s; `finished`
    // runs when it is gone.
    void play(std::function<void()> finished);
    // Removes the cover at once, without fading.
    void cancel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double arrived_ = 0; // 0 while arriving, 1 once there
    double fade_ = 1;    // whole cover opacity
    QVariantAnimation* arrival_;
    QVariantAnimation* fadeOut_;
    std::function<void()> finished_;
    QtDelayedCalls delays_;
    DelayedCalls::CallID hold_ = 0; // the fade waiting for the mark to be seen
};

} // namespace plomvex::Dashboard
