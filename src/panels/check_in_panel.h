#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

namespace plomvex {

class CheckInNotice;
struct DesktopLayout;
class PanelWindow;
class PanelWindows;
class Tracker;

// The check-in panel's content: "PLOMVEX check-in" with the quiet-work menu, then the
// check-in notice, on the canvas card.
class CenteredCheckIn : public QWidget {
public:
    explicit CenteredCheckIn(Tracker& tracker, QWidget* parent = nullptr);
    CheckInNotice* notice() const { return notice_; }
    // The height the card needs at `width` to show its text whole: the question and the
    // paused title wrap, and each line keeps its descenders.
    int neededHeight(int width) const;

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
    // Where the screens are read from (the real desktop unless a test gives its own).
    void setDesktopLayout(std::function<DesktopLayout()> layout) { layout_ = std::move(layout); }

private:
    Tracker& tracker_;
    PanelWindow* panel_;
    CenteredCheckIn* content_;
    std::function<DesktopLayout()> layout_;
};

} // namespace plomvex
