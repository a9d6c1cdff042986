#pragma once

#include "panels/task_prompt_content.h"

#include <QObject>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace plomvex {

class PanelWindow;
class PanelWindows;
class Tracker;
class WorkChoiceList;

// The circle stage: up to three Work and three School choices around a centre button
// that opens all work items.
class QuickSwitchRing : public QWidget {
public:
    struct Actions {
        std::function<void(const WorkItem&)> choose;
        std::function<void()> openAll;
    };
    QuickSwitchRing(Tracker& tracker, Actions actions, QWidget* parent = nullptr);
    void refresh();
    const std::vector<WorkItem>& workChoices() const { return work_; }
    const std::vector<WorkItem>& schoolChoices() const { return school_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tracker& tracker_;
    Actions actions_;
    std::vector<WorkItem> work_;
    std::vector<WorkItem> school_;
    QWidget* workColumn_;
    QWidget* schoolColumn_;
};

// "Is this the right task?": the offered item with Yes and No, then the ring, then the
// whole work list. Every answer goes through `Tracker::answerContextQuestion`.
class TaskPromptView : public QWidget {
public:
    struct Actions {
        std::function<void(PromptStage, const ContextQuestion&)> changeStage;
        std::function<void()> didFinish;
    };
    TaskPromptView(Tracker& tracker, Actions actions, QWidget* parent = nullptr);

    void setStage(PromptStage stage);
    PromptStage stage() const { return stage_; }
    void refresh();
    // Answers the open question with the item; false when the Tracker refused.
    bool answer(const WorkItem& item);
    std::optional<WorkItem> offered() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tracker& tracker_;
    Actions actions_;
    PromptStage stage_ = PromptStage::confirm;
    QStackedLayout* stages_;
    QLabel* offeredLine_;
    QuickSwitchRing* ring_;
    WorkChoiceList* list_;
};

// The owner of the task prompt: shows it centred while the open context question yields
// an item, sized by its stage.
class TaskPrompt final : public QObject {
public:
    TaskPrompt(Tracker& tracker, PanelWindows* windows, QObject* parent = nullptr);
    ~TaskPrompt() override;

    void update(std::optional<bool> inactive);
    void setStage(PromptStage stage, const ContextQuestion& question);

    PanelWindow* panel() const { return panel_; }
    TaskPromptView* view() const { return view_; }
    const PromptState& state() const { return state_; }

private:
    Tracker& tracker_;
    PanelWindow* panel_;
    TaskPromptView* view_;
    PromptState state_;
};

} // namespace plomvex
