#pragma once

#include "engine/reminder_draft.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace plomvex {

class ActionButton;
class Reminders;
class Tracker;

// The sheet in which a prepared reminder is edited and saved. It edits its own copy of
// the draft and stores nothing itself: "Set reminder" goes through Reminders::addReminder.
// `close` dismisses the sheet (the dashboard then clears the Tracker's draft).
class ReminderComposer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 470;

    ReminderComposer(Tracker& tracker, Reminders& reminders, ReminderDraft draft, std::function<void()> close,
                     QWidget* parent = nullptr);

    const ReminderDraft& draft() const { return draft_; }
    bool saving() const { return saving_; }

    void save();
    void cancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Sets the controls from the draft and the Tracker; touches only what differs.
    void render();
    void showDate();

    Tracker& tracker_;
    Reminders& reminders_;
    ReminderDraft draft_;
    std::function<void()> close_;
    bool saving_ = false;
    bool focusedOnce_ = false;

    QLineEdit* title_ = nullptr;
    QLabel* note_ = nullptr;
    ActionButton* settings_ = nullptr;
    QComboBox* work_ = nullptr;
    QDateTimeEdit* date_ = nullptr;
    QLabel* suggestion_ = nullptr;
    QLabel* failure_ = nullptr;
    QLabel* busy_ = nullptr;
    ActionButton* cancel_ = nullptr;
    ActionButton* set_ = nullptr;
};

} // namespace plomvex
