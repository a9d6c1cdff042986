#pragma once

#include "ui/check_in_content.h"

#include <QWidget>

class QLabel;

namespace plomvex {

class ActionButton;
class Tracker;

// The question of a pending check-in ("Keep tracking", "Pause now") or the paused state
// ("Resume work", "Clock out"); empty otherwise. Built once, it follows the Tracker in place.
class CheckInNotice : public QWidget {
public:
    CheckInNotice(Tracker& tracker, bool compact, QWidget* parent = nullptr);
    void refresh();
    // Lays the wrapped lines out for `width` before the notice is shown at it.
    void layOutFor(int width);
    const CheckInNoticeContent& content() const { return content_; }

private:
    Tracker& tracker_;
    bool compact_;
    CheckInNoticeContent content_;
    QWidget* checkInForm_;
    QLabel* question_;
    QLabel* countdown_;
    QLabel* phone_;
    QWidget* pausedForm_;
    QLabel* pausedTitle_;
    QLabel* reason_;
    ActionButton* resume_;
};

} // namespace plomvex
