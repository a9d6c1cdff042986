#pragma once

#include "model/work_records.h"
#include "ui/status_clock_content.h"
#include "platform/global_hot_key.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QVBoxLayout;

class QScrollArea;

namespace plomvex {

class ActionButton;
class CheckInNotice;
class PanelWindow;
class PanelWindows;
class PointerPressMonitor;
class QuietWorkMenu;
class TextButton;
class Tracker;

// The status clock's content: the session time and state, the clock actions, the
// group tabs with their work list and new-work entry, and the footer. Built once with
// its panel; it follows the Tracker in place while on screen.
class StatusClockView : public QWidget {
public:
    struct Actions {
        std::function<void()> close;
        std::function<void()> openDashboard;
        std::function<void()> newWork;
        std::function<void()> beginTextEntry;
        std::function<void()> remindMe; // empty: "Remind me" stays disabled
    };

    StatusClockView(Tracker& tracker, Actions actions, QWidget* parent = nullptr);

    // Called each time the panel comes on screen.
    void selectCurrentGroup();
    // The body scrolled back to its top: the group tabs and the clock's own controls.
    void scrollToTop();
    void refresh();
    // The verification controls' row, shown while checks apply to the active item.
    void setVerificationControls(QWidget* controls);
    void setRemindMe(std::function<void()> remindMe);

    WorkGroup group() const { return group_; }
    bool namingWork() const { return namingWork_; }
    QLineEdit* nameField() const { return nameField_; }
    const StatusClockContent& content() const { return content_; }

    void chooseGroup(WorkGroup group);
    void beginNaming();
    void cancelNaming();
    void addAndStart();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* scroll_ = nullptr;
    QWidget* buildHeader();
    QWidget* buildFooter();
    void refreshWorkList();
    void refreshNaming();

    Tracker& tracker_;
    Actions actions_;
    WorkGroup group_ = WorkGroup::quarnel;
    bool namingWork_ = false;
    StatusClockContent content_;

    QLabel* time_ = nullptr;
    QLabel* statusLine_ = nullptr;
    std::vector<ActionButton*> tabs_;
    ActionButton* clockOut_ = nullptr;
    ActionButton* break_ = nullptr;
    ActionButton* endBreak_ = nullptr;
    CheckInNotice* notice_ = nullptr;
    QWidget* confirmRow_ = nullptr;
    TextButton* scheduled_ = nullptr;
    QuietWorkMenu* quietMenu_ = nullptr;
    QWidget* listBox_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<WorkListRow> shownRows_;
    bool rowsBuilt_ = false;
    TextButton* newItem_ = nullptr;
    QWidget* namingRows_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    ActionButton* addAndStart_ = nullptr;
    QWidget* verification_ = nullptr;
    QLabel* failure_ = nullptr;
    ActionButton* remind_ = nullptr;
};

// The owner of the status clock panel: opens it under an anchor and closes it on
// Escape, on a press outside it and its anchor, or from its own buttons.
class StatusClock final : public QObject {
public:
    StatusClock(Tracker& tracker, std::function<void()> openDashboard, std::function<void()> newWork,
                PanelWindows* windows, PointerPressMonitor* presses, QObject* parent = nullptr);
    ~StatusClock() override;

    // Toggles: closes an open panel, else opens it under `anchor` (Qt screen coordinates).
    // A null anchor (no status item) opens it at a fixed corner of the primary screen clear
    // of the `taken` frames (Qt screen coordinates), the floating clock's. Opened by the hot
    // key (`hotKey` given), the panel takes the keyboard, so Tab and Escape work in it
    // whatever program was in front, and closing it hands the keyboard back.
    void show(const QRect& anchor, const std::vector<QRect>& taken = {}, GlobalHotKey* hotKey = nullptr);
    void hide();

    PanelWindow* panel() const { return panel_; }
    StatusClockView* view() const { return view_; }
    void setRemindMe(std::function<void()> remindMe);
    bool monitoring() const { return monitoring_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The press test: the pointer lies outside the panel and the anchor.
    bool pointerOutside() const;

    Tracker& tracker_;
    PanelWindow* panel_;
    StatusClockView* view_;
    PointerPressMonitor* presses_;
    QRectF anchor_; // desktop coordinates; null until first shown
    bool monitoring_ = false;
    QPointer<GlobalHotKey> keyboardFrom_; // the hot key that gave the open panel the keyboard
};

} // namespace plomvex
