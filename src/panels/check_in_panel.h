#pragma once

#include <QObject>
#include <QWidget>

namespace plomvex {

class CheckInNotice;
class PanelWindow;
class PanelWindows;
class Tracker;

// The check-in panel's content: "PLOMVEX check-in" with the quiet-work menu, then the
// check-in notice, on the canvas card.
class CenteredCheckIn : public QWidget {
public:
    explicit CenteredCheckIn(Tracker& tracker, QWidget* parent = nullptr);
    CheckInNotice* notice() const { return notice_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CheckInNotice* notice_;
};

// The owner of the check-in panel: shown centred while a check-in waits for an answer.
class InactivityPanel final : public QObject {
public:
    InactivityPanel(Tracker& tracker, PanelWindows* windows, QObject* parent = nullptr);
    ~InactivityPanel() override;

    // The tick's step: shows, keeps or hides the panel.
    void update();
    PanelWindow* panel() const { return panel_; }

private:
    Tracker& tracker_;
    PanelWindow* panel_;
};

} // namespace plomvex
