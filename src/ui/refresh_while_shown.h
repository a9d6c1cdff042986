#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>

namespace plomvex {

// Keeps a view that follows the Tracker free while nobody sees it. Panels are made once
// at launch and mostly stay off screen; a refresh on every tick there would cost the idle
// program for nothing. `follow()` refreshes at once while the view is on screen; while it
// is not (never shown yet, hidden, or in a closed window) it only notes that the view is
// behind, and the view refreshes once when it is shown again, before it is painted.
// Lives as a child of the view.
class RefreshWhileShown : public QObject {
public:
    RefreshWhileShown(QWidget* view, std::function<void()> refresh)
        : QObject(view), view_(view), refresh_(std::move(refresh))
    {
        view_->installEventFilter(this);
    }

    // The view's source changed.
    void follow()
    {
        if (view_->isVisible()) {
            behind_ = false;
            refresh_();
        } else {
            behind_ = true;
        }
    }

    bool behind() const { return behind_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == view_ && event->type() == QEvent::Show && behind_) {
            behind_ = false;
            refresh_();
        }
        return false;
    }

private:
    QWidget* view_;
    std::function<void()> refresh_;
    bool behind_ = false;
};

} // namespace plomvex
